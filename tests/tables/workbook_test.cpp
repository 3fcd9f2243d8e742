// The results workbook's save: a stop through its control or a guarded
// destination leaves the destination as it was, and no temporary file
// beside it. Its cells are read back against the command line in
// tests/cli/check_workbook.py.

#include "tables/workbook.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "analysis/run.h"
#include "support/recorders.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using testing::TempDir;

// Each test starts from a finished analysis of generated data, in a folder that holds only
// data.csv, so the entry counts below start from one. book_ keeps a pointer to summary_, so
// summary_ must stay in place while a save runs.
class WorkbookSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test sees book_ without its
    // summary.
    if (MRA_HAVE_WORKBOOK == 0) GTEST_SKIP() << "built without libxlsxwriter";
    std::vector<std::string> rows;
    // More samples than the writer's check interval, so a stop is seen mid-sheet.
    for (int i = 1; i <= 300; ++i) {
      // Row 1 is "1,7,3" and row 13 is "13,0,29": y is 2x plus x mod 5, so x and z do not fit it
      // exactly.
      rows.push_back(std::to_string(i) + "," + std::to_string((i * 7) % 13) + "," + std::to_string(i * 2 + (i % 5)));
    }
    data_ = testing::Load(dir_.Write("data.csv", testing::Cp932Lines(testing::DataFileLines({"x", "z", "y"}, rows))));
    testing::SetRoles(data_, {VarRole::Explanatory, VarRole::Explanatory, VarRole::Dependent});
    RunResult result = RunAnalysis("", data_, messages_);
    // Must come before the dereference below, since a run that did not complete may have no
    // summary.
    ASSERT_EQ(result.outcome, RunOutcome::Complete);
    summary_ = std::move(*result.summary);
    book_.summary = &summary_;
  }

  // The directory iterator promises no order, so compare the count, not positions.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempDir dir_;
  testing::RecordingMessages messages_;
  DataSet data_;
  RunSummary summary_;
  ResultsWorkbook book_;
};

TEST_F(WorkbookSave, AStopLeavesTheDestinationAsItWas) {
  const std::string path = dir_.Write("book.xlsx", "earlier");
  WorkControl control;
  int checks = 0;
  // The first check passes and the second cancels. The callback gets a const reference, and the
  // cast is valid because control itself is not const.
  control.atCheck = [&](const WorkControl& c) {
    if (++checks == 2) const_cast<WorkControl&>(c).Cancel();
  };
  const WorkbookOutcome outcome = SaveResultsWorkbook(path, book_, {}, &control);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(outcome.status, platform::ReplaceStatus::Failed);
  EXPECT_EQ(testing::ReadBytes(path), "earlier");
  EXPECT_EQ(FolderEntries().size(), 2u);  // the data file and the earlier book only

  // Without a control the same destination is replaced, so the stopped save left nothing in the
  // way.
  const WorkbookOutcome again = SaveResultsWorkbook(path, book_, {});
  EXPECT_EQ(again.status, platform::ReplaceStatus::Done) << again.reason;
  // An .xlsx file is a ZIP package, which begins with "PK".
  EXPECT_EQ(testing::ReadBytes(path).substr(0, 2), "PK");
}

TEST_F(WorkbookSave, NeverOverAGuardedFile) {
  const std::string path = dir_.File("data.csv");
  const std::string before = testing::ReadBytes(path);
  // The guard takes the file's identity, which exists because SetUp wrote data.csv.
  const WorkbookOutcome outcome = SaveResultsWorkbook(path, book_, {*platform::IdentityOf(path)});
  EXPECT_EQ(outcome.status, platform::ReplaceStatus::Guarded);
  EXPECT_EQ(testing::ReadBytes(path), before);
  EXPECT_EQ(FolderEntries().size(), 1u);
}

TEST(SignificantDigitsFormat, ShowsTheDigitsAsPrintfsGWould) {
  struct Case {
    double value;
    int digits;
    const char* format;
  };
  // The exponent is taken after rounding: 0.99996 to 4 digits becomes 1.000, hence three decimals,
  // not four. Fixed notation holds from exponent -4 up to digits - 1, so 0.0001 stays fixed with 2
  // - 1 + 4 = 5 decimals, while 123456 at 3 digits turns scientific.
  for (const Case& c : {Case{0.012345678, 3, "0.0000"}, Case{123456, 3, "0.00E+00"}, Case{123, 3, "0"},
                        Case{1e-7, 2, "0.0E+00"}, Case{0.99996, 4, "0.000"}, Case{9.9996, 4, "0.00"}, Case{0, 6, "0"},
                        Case{-2.5, 6, "0.00000"}, Case{0.0001, 2, "0.00000"}}) {
    EXPECT_EQ(SignificantDigitsFormat(c.value, c.digits), c.format) << c.value << " " << c.digits;
  }
}

}  // namespace
}  // namespace mra
