// The report's folder is resolved once: a folder link in the report path
// that another process flips between a folder of its own and the data file's
// folder never sends the report onto the data file.
//
// W/link is a link to W/real or to D, the data file's folder; the report path
// is W/link/data.csv, so while the link names D it names the data file.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "analysis/run.h"
#include "analysis/run_in_workspace.h"
#include "platform/replacing_file.h"
#include "support/worked_example.h"
#include "testing_data.h"

namespace mra {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;

constexpr const char* kDataFileMessage =
    "レポートファイルにデータファイル自身が指定されています。"
    "データファイルを上書きしないよう、別のファイル名を指定してください。";

class FlippedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(TempDir::ToPath(dir.File("W/real")));
    fs::create_directories(TempDir::ToPath(dir.File("D")));
    dataPath = dir.Write("D/data.csv", testing::Cp932Lines(testing::DataFileLines(testing::WorkedExampleNames(),
                                                                                  testing::WorkedExampleRows())));
    dataBytes = ReadBytes(dataPath);
    data = testing::Load(dataPath);
    testing::SetRoles(data, {VarRole::Dependent, VarRole::Explanatory});
    std::error_code ec;
    fs::create_directory_symlink(TempDir::ToPath(dir.File("W/real")), TempDir::ToPath(dir.File("W/link")), ec);
    linked = !ec;
  }

  // Points W/link at the folder in one atomic rename, as the attacker does.
  void PointLinkAt(const std::string& folder) const {
    const fs::path next = TempDir::ToPath(dir.File("W/link.next"));
    fs::remove(next);
    fs::create_directory_symlink(TempDir::ToPath(dir.File(folder)), next);
    fs::rename(next, TempDir::ToPath(dir.File("W/link")));
  }

  TempDir dir;
  std::string dataPath;
  std::string dataBytes;
  std::string reportPath = dir.File("W/link/data.csv");
  DataSet data;
  bool linked = false;
};

struct Flip {
  std::string name;
  const char* beforeOpen;     // where the link points before the report is opened, or nullptr
  const char* beforeReplace;  // where it points before the report replaces the previous one, or nullptr
  RunOutcome outcome;
  bool reportInReal;  // the report is W/real/data.csv
};

void PrintTo(const Flip& c, std::ostream* os) { *os << c.name; }

class FolderFlippedBetweenSteps : public FlippedFolder, public ::testing::WithParamInterface<Flip> {};

TEST_P(FolderFlippedBetweenSteps, NeverTouchesTheDataFile) {
  if (!linked) GTEST_SKIP() << "no folder links here";
  const Flip& c = GetParam();
  AnalysisWorkspace ws;
  testing::RecordingMessages messages;
  RunHooks hooks;
  if (c.beforeOpen != nullptr) hooks.beforeReportOpen = [&] { PointLinkAt(c.beforeOpen); };
  if (c.beforeReplace != nullptr) hooks.beforeReportReplace = [&] { PointLinkAt(c.beforeReplace); };
  EXPECT_EQ(RunAnalysisInWorkspace(reportPath, data, ws, messages, hooks).outcome, c.outcome);
  EXPECT_EQ(ReadBytes(dataPath), dataBytes);
  EXPECT_EQ(fs::exists(TempDir::ToPath(dir.File("W/real/data.csv"))), c.reportInReal);
  if (c.outcome == RunOutcome::None) {
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kDataFileMessage);
  }
  for (const char* folder : {"W/real", "D"}) {
    const std::string left = platform::ReplacingFile::TemporaryPath(dir.File(folder) + "/data.csv");
    EXPECT_FALSE(fs::exists(TempDir::ToPath(left))) << left;
  }
}

// The report goes where the folder was when the report was opened: once the
// folder is open, a flip no longer changes where the report lands.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderFlippedBetweenSteps,
    ::testing::Values(Flip{"to_the_data_folder_before_opening", "D", nullptr, RunOutcome::None, false},
                      Flip{"to_the_data_folder_before_replacing", nullptr, "D", RunOutcome::Complete, true},
                      Flip{"to_the_data_folder_and_back_before_replacing", "D", "W/real", RunOutcome::None, false},
                      Flip{"to_the_data_folder_while_open_and_away_again", "W/real", "D", RunOutcome::Complete, true}),
    [](const ::testing::TestParamInfo<Flip>& tested) { return tested.param.name; });

#ifndef _WIN32
// Another thread keeps flipping the link while runs write the report: the
// data file stays as it was through every run, and each run either writes
// the report into W/real or refuses with the data-file message. (On Windows,
// flipping a folder link by rename needs privileges the tests do not have.)
TEST_F(FlippedFolder, RacingFlipsNeverReplaceTheDataFile) {
  if (!linked) GTEST_SKIP() << "no folder links here";
  std::atomic<bool> done{false};
  std::thread flipper([&] {
    const fs::path link = TempDir::ToPath(dir.File("W/link"));
    const fs::path real = TempDir::ToPath(dir.File("W/real"));
    const fs::path dataFolder = TempDir::ToPath(dir.File("D"));
    const fs::path next = TempDir::ToPath(dir.File("W/link.next"));
    for (bool toData = true; !done.load(); toData = !toData) {
      std::error_code ec;
      fs::remove(next, ec);
      fs::create_directory_symlink(toData ? dataFolder : real, next, ec);
      fs::rename(next, link, ec);
    }
  });
  int complete = 0;
  int refused = 0;
  constexpr int kRuns = 300;
  for (int run = 0; run < kRuns; ++run) {
    AnalysisWorkspace ws;
    testing::RecordingMessages messages;
    const RunOutcome outcome = RunAnalysisInWorkspace(reportPath, data, ws, messages, {}, SummaryWanted::No).outcome;
    if (ReadBytes(dataPath) != dataBytes) {
      ADD_FAILURE() << "run " << run << " replaced the data file";
      break;
    }
    if (outcome == RunOutcome::Complete) {
      ++complete;
    } else {
      ++refused;
      ASSERT_EQ(messages.messages.size(), 1u);
      EXPECT_EQ(messages.messages[0].text, kDataFileMessage) << "run " << run;
    }
  }
  done = true;
  flipper.join();
  EXPECT_EQ(complete + refused, kRuns);
  RecordProperty("complete", complete);
  RecordProperty("refused", refused);
  std::printf("%d runs: %d complete in W/real, %d refused\n", kRuns, complete, refused);
}
#endif

}  // namespace
}  // namespace mra
