// Tables made to hurt, given to mra-cli as a user would give them, each in a
// child process under a memory limit (support/limited_child.h): what is not
// a regular file (a folder, a pipe, a device, a link to one), an output that
// would replace an input under any of its names, and new samples with a
// header of the most columns a table may have. Each case names its outcome:
// the exit status, a part of the message, and what must stay as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "cli/cli.h"
#include "support/limited_child.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::TempDir;

// The files every case starts from.
struct Folder {
  TempDir dir;
  std::string data = dir.Write(
      "data.csv", Cp932Lines(DataFileLines({"名前", "x", "y"}, {"a,1,2", "b,2,4", "c,3,5", "d,4,4", "e,5,6"})));
  std::string table = dir.Write("table.csv", "名前,x,y\na,1,2\nb,2,4\n");
  std::string newData = dir.Write("new.csv", "x\n1\n2\n");
  std::string output = dir.File("out.csv");

  std::string Link(const std::string& name, const std::string& to) const {
    std::filesystem::create_symlink(TempDir::ToPath(to), TempDir::ToPath(dir.File(name)));
    return dir.File(name);
  }
  std::string HardLink(const std::string& name, const std::string& to) const {
    std::filesystem::create_hard_link(TempDir::ToPath(to), TempDir::ToPath(dir.File(name)));
    return dir.File(name);
  }
  std::string Fifo(const std::string& name) const {
    EXPECT_EQ(::mkfifo(dir.File(name).c_str(), 0600), 0);
    return dir.File(name);
  }
  std::string Subfolder(const std::string& name) const {
    std::filesystem::create_directory(TempDir::ToPath(dir.File(name)));
    return dir.File(name);
  }
};

std::vector<std::string> Import(const std::string& table, const std::string& output) {
  return {"--import", table, "-o", output};
}
std::vector<std::string> Predict(const Folder& f, const std::string& newData, const std::string& report) {
  return {"-d", "y", "-i", "名前", "--predict", newData, "-o", report, f.data};
}

// New samples with a header of 32,766 columns (the model's x first) and
// 32,767 rows of two cells: about 570 KB, which read whole as rows times
// columns would take tens of gigabytes.
std::string WideNewSamples(const Folder& f) {
  std::string text = "x";
  for (std::size_t c = 2; c <= 32766; ++c) text += ",c" + std::to_string(c);
  text += '\n';
  for (std::size_t r = 0; r < 32767; ++r) text += std::to_string(r % 7) + ",1\n";
  return f.dir.Write("wide.csv", text);
}

struct HostileCase {
  const char* name;
  // Prepares what the case needs and gives mra-cli's arguments.
  std::function<std::vector<std::string>(Folder&)> args;
  int exitCode;
  const char* message;  // a part of standard error
  // The file that must keep its bytes (data, table, new), or none.
  const char* unchanged;
};

class HostileTableTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileTableTest, EndsAsExpectedWithinTheMemoryLimit) {
  if (!testing::LimitedChildAvailable()) GTEST_SKIP() << "no memory limit under the sanitizers";
  const HostileCase& c = GetParam();
  Folder f;
  const std::vector<std::string> args = c.args(f);
  std::string keep;
  if (c.unchanged != nullptr) keep = f.dir.File(std::string(c.unchanged) + ".csv");
  const std::string before = keep.empty() ? std::string() : ReadBytes(keep);

  const testing::ChildResult r =
      testing::RunLimited([&](std::ostream& out, std::ostream& err) { return RunCli(args, out, err); });

  EXPECT_TRUE(r.Exited(c.exitCode)) << r.Describe();
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.Describe();
  if (!keep.empty()) {
    EXPECT_EQ(ReadBytes(keep), before) << keep;
  }
  if (c.exitCode != kExitComplete && c.unchanged == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(TempDir::ToPath(f.output))) << "an output was written";
  }
}

constexpr const char* kNotRegular = "通常のファイルではない";
constexpr const char* kIsTheTable = "取り込む表と同じファイル";
constexpr const char* kIsTheNewData = "新しいサンプルのファイル (--predict) と同じファイル";
constexpr const char* kIsTheData = "データファイル自身";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTableTest,
    ::testing::Values(
        HostileCase{"import_folder", [](Folder& f) { return Import(f.Subfolder("d.csv"), f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"import_fifo", [](Folder& f) { return Import(f.Fifo("p.csv"), f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"import_dev_zero", [](Folder& f) { return Import("/dev/zero", f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"import_link_to_dev_zero",
                    [](Folder& f) { return Import(f.Link("zero.csv", "/dev/zero"), f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"predict_folder", [](Folder& f) { return Predict(f, f.Subfolder("d.csv"), f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"predict_fifo", [](Folder& f) { return Predict(f, f.Fifo("p.csv"), f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"predict_dev_zero", [](Folder& f) { return Predict(f, "/dev/zero", f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"predict_link_to_dev_zero",
                    [](Folder& f) { return Predict(f, f.Link("zero.csv", "/dev/zero"), f.output); }, kExitFailed,
                    kNotRegular, nullptr},
        HostileCase{"predict_wide_new_samples_header",
                    [](Folder& f) {
                      return std::vector<std::string>{"-d", "y", "-i", "名前", "--predict", WideNewSamples(f), f.data};
                    },
                    kExitComplete, "", nullptr},
        HostileCase{"import_output_is_the_table", [](Folder& f) { return Import(f.table, f.table); }, kExitFailed,
                    kIsTheTable, "table"},
        HostileCase{"import_output_is_a_link_to_the_table",
                    [](Folder& f) { return Import(f.table, f.Link("link.csv", f.table)); }, kExitFailed, kIsTheTable,
                    "table"},
        HostileCase{"import_output_is_a_hard_link_of_the_table",
                    [](Folder& f) { return Import(f.table, f.HardLink("hard.csv", f.table)); }, kExitFailed,
                    kIsTheTable, "table"},
        HostileCase{"predict_output_is_the_new_samples", [](Folder& f) { return Predict(f, f.newData, f.newData); },
                    kExitFailed, kIsTheNewData, "new"},
        HostileCase{"predict_output_is_a_link_to_the_new_samples",
                    [](Folder& f) { return Predict(f, f.newData, f.Link("link.csv", f.newData)); }, kExitFailed,
                    kIsTheNewData, "new"},
        HostileCase{"predict_output_is_a_hard_link_of_the_new_samples",
                    [](Folder& f) { return Predict(f, f.newData, f.HardLink("hard.csv", f.newData)); }, kExitFailed,
                    kIsTheNewData, "new"},
        HostileCase{"predict_output_is_the_data_file", [](Folder& f) { return Predict(f, f.newData, f.data); },
                    kExitFailed, kIsTheData, "data"},
        HostileCase{"predict_output_is_a_link_to_the_data_file",
                    [](Folder& f) { return Predict(f, f.newData, f.Link("link.csv", f.data)); }, kExitFailed,
                    kIsTheData, "data"},
        HostileCase{"predict_output_is_a_hard_link_of_the_data_file",
                    [](Folder& f) { return Predict(f, f.newData, f.HardLink("hard.csv", f.data)); }, kExitFailed,
                    kIsTheData, "data"}),
    [](const ::testing::TestParamInfo<HostileCase>& tested) { return std::string(tested.param.name); });

// The wide header's prediction: one row per new sample, x read from the
// first column whatever follows it.
TEST(HostileTableTest, WideNewSamplesHeaderPredictsEveryRow) {
  if (!testing::LimitedChildAvailable()) GTEST_SKIP() << "no memory limit under the sanitizers";
  Folder f;
  const std::vector<std::string> args = {"-d", "y", "-i", "名前", "--predict", WideNewSamples(f), f.data};
  const testing::ChildResult r =
      testing::RunLimited([&](std::ostream& out, std::ostream& err) { return RunCli(args, out, err); });
  ASSERT_TRUE(r.Exited(kExitComplete)) << r.Describe();
  std::size_t lines = 0;
  for (char ch : r.out) lines += ch == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 1u + 32767u);
  EXPECT_EQ(r.out.find("数値ではありません"), std::string::npos);
}

}  // namespace
}  // namespace mra
