// Many analysis runs in one process, over different files and roles, must
// leave no file open and hold no more memory at the end than after the first
// rounds. Leaks of any kind are also caught by LeakSanitizer in the
// sanitizer build; this test counts what a normal build can count.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/run.h"
#include "analysis/run_in_workspace.h"
#include "analysis/workspace.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "platform/codepage.h"
#include "support/recorders.h"

// Live blocks of the global operator new. Counting needs process-wide state:
// replacing the allocation functions is the only way to see every block.
namespace {
std::atomic<long long> liveBlocks{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  liveBlocks.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  liveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { Release(p); }
void operator delete[](void* p, std::size_t /*size*/) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept { Release(p); }

namespace mra {
namespace {

using testing::CrLfLines;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::RecordingTable;
using testing::TempDir;

constexpr int kRuns = 1000;

// Open descriptors of this process, or -1 where /proc is not there. Under
// Wine /proc lists the loader's own descriptors, which come and go with its
// threads, so a Windows build does not count.
int OpenFileCount() {
#ifdef _WIN32
  return -1;
#endif
  std::error_code ec;
  std::filesystem::directory_iterator it("/proc/self/fd", ec);
  if (ec) return -1;
  int count = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) ++count;
  return count;
}

enum class ReportPlace { Fresh, MissingFolder, DataFile };

struct Case {
  std::string name;
  std::string file;            // data file name in the folder
  std::vector<VarRole> roles;  // for variables 1..a
  bool loads;                  // LoadDataFile accepts the file
  RunOutcome outcome;
  ReportPlace place = ReportPlace::Fresh;
};

constexpr VarRole N0 = VarRole::None, E = VarRole::Explanatory, D = VarRole::Dependent, I = VarRole::Identifier;

std::string ManyRows(int rows) {
  std::string text = CrLfLines({"many,2", "y", "x", "n," + std::to_string(rows)});
  for (int s = 1; s <= rows; ++s) {
    text += std::to_string((s * 37) % 101) + "," + std::to_string((s * 53) % 97) + "\r\n";
  }
  return text;
}

class RunManyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("ad.csv", CrLfLines({"広告,3", "店舗", "売上", "広告費", "件数,5", "A,10,1", "B,12,2", "C,15,3.5",
                                   "D,13,2.5", "E,20,5"}));
    dir.Write("four.csv", CrLfLines({"m,4", "y", "x1", "x2", "x3", "n,8", "3,1,2,1", "5,2,1,4", "4,3,3,2", "8,4,5,6",
                                     "7,5,4,3", "9,6,6,8", "12,7,8,5", "11,8,7,9"}));
    dir.Write("collinear.csv", CrLfLines({"c,3", "y", "a", "b", "n,4", "1,1,2", "2,2,4", "4,3,6", "3,4,8"}));
    dir.Write("near.csv",
              CrLfLines({"c,3", "y", "a", "b", "n,5", "1,1,2", "2,2,4.0000001", "4,3,6", "3,4,8", "5,5,10.0001"}));
    dir.Write("text.csv", CrLfLines({"q,2", "y", "x", "n,3", "1,2", "2,\"3\"", "3,4"}));
    dir.Write("flat.csv", CrLfLines({"z,2", "y", "x", "n,3", "1,5", "2,5", "3,5"}));
    dir.Write("cp932.csv", platform::Utf8ToCp932(CrLfLines({"データ,3", "売上高", "広告費", "店名", "件数,2",
                                                            "10,1,東京", "20,3,大阪", "25,4,名古屋"})));
    dir.Write("bad_head.csv", CrLfLines({"3", "x"}));
    dir.Write("short.csv", CrLfLines({"s,2", "y", "x"}));
    dir.Write("many.csv", ManyRows(1100));

    cases = {
        {"ad_identifier", "ad.csv", {I, D, E}, true, RunOutcome::Complete},
        {"ad_swapped", "ad.csv", {N0, E, D}, true, RunOutcome::Complete},
        {"ad_no_dependent", "ad.csv", {I, E, E}, true, RunOutcome::None},
        {"four_all", "four.csv", {D, E, E, E}, true, RunOutcome::Complete},
        {"four_two", "four.csv", {E, D, N0, E}, true, RunOutcome::Complete},
        {"collinear", "collinear.csv", {D, E, E}, true, RunOutcome::Incomplete},
        {"near_collinear_warning", "near.csv", {D, E, E}, true, RunOutcome::Complete},
        {"quoted_number", "text.csv", {D, E}, true, RunOutcome::None},
        {"zero_variance", "flat.csv", {D, E}, true, RunOutcome::None},
        {"cp932_names_count_warning", "cp932.csv", {D, E, I}, true, RunOutcome::Complete},
        {"missing_report_folder", "ad.csv", {I, D, E}, true, RunOutcome::None, ReportPlace::MissingFolder},
        {"report_is_data_file", "four.csv", {D, E, E, E}, true, RunOutcome::None, ReportPlace::DataFile},
        // Refused at its head: the run uses the file loaded before.
        {"refused_head_keeps_previous", "bad_head.csv", {}, false, RunOutcome::Complete},
        // Refused after its head: no rows were counted.
        {"ends_early", "short.csv", {D, E}, false, RunOutcome::None},
        {"many_rows_on_threads", "many.csv", {D, E}, true, RunOutcome::Complete},
    };
  }

  // One load and one run of case k; returns the report when one was written.
  std::string RunCase(std::size_t k, int round) {
    const Case& c = cases[k];
    const std::string dataPath = dir.File(c.file);
    RecordingTable table;
    RecordingMessages messages;
    EXPECT_EQ(LoadDataFile(dataPath, table, data, messages), c.loads) << c.name;
    for (std::size_t i = 0; i < c.roles.size() && i + 1 < data.m_varRoles.size(); ++i) {
      data.m_varRoles[i + 1] = c.roles[i];
    }
    std::string report;
    switch (c.place) {
      case ReportPlace::Fresh:
        report = dir.File("report" + std::to_string(round % 3) + ".csv");
        break;
      case ReportPlace::MissingFolder:
        report = dir.File("missing") + "/report.csv";
        break;
      case ReportPlace::DataFile:
        report = dataPath;
        break;
    }
    std::error_code ec;
    if (c.place == ReportPlace::Fresh) std::filesystem::remove(report, ec);
    RecordingMessages runMessages;
    EXPECT_EQ(RunAnalysisInWorkspace(report, data, workspace, runMessages).outcome, c.outcome)
        << c.name << " in round " << round;
    if (c.outcome == RunOutcome::None || c.place != ReportPlace::Fresh) return {};
    return ReadBytes(report);
  }

  TempDir dir;
  std::vector<Case> cases;
  DataSet data;
  AnalysisWorkspace workspace;
};

TEST_F(RunManyTest, ThousandRunsLeaveNoFileOpenAndNoMemoryHeld) {
  const int filesBefore = OpenFileCount();
  const std::size_t C = cases.size();
  std::map<std::size_t, std::string> firstReports;
  long long blocksAfterWarmUp = 0;
  int filesAfterWarmUp = 0;
  const int warmUpRuns = static_cast<int>(2 * C);
  // End on a whole number of rounds over the cases, so that the workspace and
  // the DataSet hold the same case as after the warm-up.
  const int runs = static_cast<int>((kRuns + C - 1) / C * C);

  for (int r = 0; r < runs; ++r) {
    const std::size_t k = static_cast<std::size_t>(r) % C;
    const std::string report = RunCase(k, r / static_cast<int>(C));
    if (!report.empty()) {
      // The same data and roles give the same report, however many runs came before.
      const auto [it, first] = firstReports.emplace(k, report);
      if (!first) {
        EXPECT_EQ(report, it->second) << cases[k].name;
      }
    }
    if (r + 1 == warmUpRuns) {
      blocksAfterWarmUp = liveBlocks.load();
      filesAfterWarmUp = OpenFileCount();
    }
    if (::testing::Test::HasFailure()) break;
  }
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_GE(runs, kRuns);

  // A block lost per run, or even per round, adds up to tens over 1,000 runs;
  // a few blocks of slack allow for lazily created state of the library.
  EXPECT_LE(liveBlocks.load(), blocksAfterWarmUp + 8);
  if (filesBefore >= 0) {
    EXPECT_EQ(OpenFileCount(), filesBefore);
    EXPECT_EQ(filesAfterWarmUp, filesBefore);
  }
}

}  // namespace
}  // namespace mra
