// The prediction saved as CSV: the prediction's table in the CSV form.

#include "tables/prediction_csv.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace mra {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// The first row fills every column; the second leaves its figures unset, so the expected CSV has
// seven empty cells between its name and its note.
Prediction Sample() {
  Prediction p;
  p.level = 0.9;
  p.hasIdentifier = true;
  PredictionRow first;
  first.number = 1;
  // A leading "=" must come out behind an apostrophe, so that a spreadsheet takes it as text; the
  // negative figures below stay bare numbers.
  first.identifier = "=SUM(A1)";
  first.predicted = Figure::Of(0.1);
  first.standardError = Figure::Of(1.0 / 3);
  first.confidenceLow = Figure::Of(-2.5e-7);
  first.confidenceHigh = Figure::Of(2);
  first.predictionLow = Figure::Of(-1);
  first.predictionHigh = Figure::Of(1e21);
  first.leverage = Figure::Of(0.5);
  first.note = "外挿";
  PredictionRow second;
  second.number = 2;
  second.identifier = "店, \"本\"";
  second.note = "説明変数「x」の値がありません";
  p.rows = {first, second};
  return p;
}

// The level 0.9 appears in four headers as "90%", and 1.0 / 3 in its shortest form that reads back
// to the same double.
constexpr const char* kSampleCsv =
    "No,識別名,予測値,標準誤差,90%信頼区間下限,90%信頼区間上限,90%予測区間下限,90%予測区間上限,てこ比,備考\r\n"
    "1,'=SUM(A1),0.1,0.3333333333333333,-2.5e-07,2,-1,1e+21,0.5,外挿\r\n"
    "2,\"店, \"\"本\"\"\",,,,,,,,説明変数「x」の値がありません\r\n";

TEST(PredictionCsvTest, TextIsSpreadsheetSafeAndQuoted) { EXPECT_EQ(PredictionCsvText(Sample()), kSampleCsv); }

TEST(PredictionCsvTest, SavedInCodePage932AndNeverOverTheGuardedFile) {
  TempDir dir;
  const std::string path = dir.File("予測.csv");
  platform::FileError error;
  ASSERT_EQ(SavePredictionCsv(path, Sample(), std::nullopt, error), platform::ReplaceStatus::Done);
  EXPECT_EQ(ReadBytes(path), platform::Utf8ToCp932(kSampleCsv));
  // Spelled out in bytes, so this check does not lean on Utf8ToCp932: 3 for "No,", 6 for the three
  // characters, 1 for the comma.
  EXPECT_EQ(ReadBytes(path).substr(0, 10), "No,\x8E\xAF\x95\xCA\x96\xBC,");

  const std::string data = dir.Write("data.csv", "data");
  // The target is itself the guarded file, so nothing may be written.
  EXPECT_EQ(SavePredictionCsv(data, Sample(), platform::IdentityOf(data), error), platform::ReplaceStatus::Guarded);
  EXPECT_EQ(ReadBytes(data), "data");
  EXPECT_EQ(SavePredictionCsv(dir.File("no folder/x.csv"), Sample(), std::nullopt, error),
            platform::ReplaceStatus::Failed);
  // Why, for the message: the folder is not there.
  EXPECT_EQ(error.kind, platform::FileErrorKind::NoFolder);
}

}  // namespace
}  // namespace mra
