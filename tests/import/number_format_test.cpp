/*
 * Checks how a number format decides whether a cell's number is a plain number, a date, a time or
 * both, and how such a number is then written as text. The kind that the two classifying functions
 * return is the same one SerialText takes to choose its form. Case tables drive the larger tests
 * and print the code or serial that failed. A number that cannot be written in the form asked for
 * gives an empty string.
 */
#include "import/number_format.h"

#include <gtest/gtest.h>

namespace mra {
namespace {

// One format code and the kind it must classify as; the code itself is printed on a failure, so a
// case needs no name.
struct CodeCase {
  const char* code;
  NumberFormatKind kind;
};

// Format codes as Excel writes them and as LibreOffice writes the same
// formats into an .xlsx (its own spelling: escapes instead of quotes, its
// default General as a custom code, a locale with a calendar).
TEST(ClassifyFormatCode, OnlyDateAndTimeTokensOutsideQuotesBracketsAndEscapes) {
  const CodeCase cases[] = {
      {"General", NumberFormatKind::Number},
      {"GENERAL", NumberFormatKind::Number},
      {"general", NumberFormatKind::Number},
      {"General\"円\"", NumberFormatKind::Number},
      {"General\\円", NumberFormatKind::Number},
      {"0.00E+00", NumberFormatKind::Number},
      {"0.00e-00", NumberFormatKind::Number},
      {"##0.0E+0", NumberFormatKind::Number},
      {"#,##0;\"△\"#,##0", NumberFormatKind::Number},
      {"#,##0;\\△#,##0", NumberFormatKind::Number},
      {"\"¥\"#,##0", NumberFormatKind::Number},
      {"\\¥#,##0", NumberFormatKind::Number},
      {"[$¥-411]#,##0", NumberFormatKind::Number},
      {"0.0%", NumberFormatKind::Number},
      {"0%", NumberFormatKind::Number},
      {"[Red]#,##0", NumberFormatKind::Number},
      {"\"day\"0.00", NumberFormatKind::Number},
      {"_-* #,##0_-;\\-* #,##0_-;_-* \"-\"_-;_-@_-", NumberFormatKind::Number},
      {"@", NumberFormatKind::Number},
      {"", NumberFormatKind::Number},
      {"yyyy/m/d", NumberFormatKind::Date},
      {"YYYY/MM/DD", NumberFormatKind::Date},
      {"yyyy/m/d;@", NumberFormatKind::Date},
      {"m\\月d\\日", NumberFormatKind::Date},
      {"mmm\\ dd", NumberFormatKind::Date},
      {"[$-411]ggge\"年\"m\"月\"d\"日\"", NumberFormatKind::Date},
      {"[$-1030411]ggge\\年m\\月d\\日", NumberFormatKind::Date},
      {"aaa", NumberFormatKind::Date},
      {"h:mm", NumberFormatKind::Time},
      {"hh:mm:ss", NumberFormatKind::Time},
      {"[h]:mm:ss", NumberFormatKind::Time},
      {"mm:ss", NumberFormatKind::Time},
      {"h\"時\"mm\"分\"", NumberFormatKind::Time},
      {"h:mm AM/PM", NumberFormatKind::Time},
      {"yyyy/m/d h:mm", NumberFormatKind::DateTime},
      {"yyyy/m/d\\ h:mm", NumberFormatKind::DateTime},
      {"mm/dd/yyyy\\ hh:mm\\ AM/PM", NumberFormatKind::DateTime},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(ClassifyFormatCode(c.code), c.kind) << c.code;
}

TEST(ClassifyNumberFormat, BuiltInIdsAndCustomCodes) {
  // Built-in number formats stay numbers whatever code a file gives them.
  EXPECT_EQ(ClassifyNumberFormat(0, ""), NumberFormatKind::Number);
  // A date code under id 0 changes nothing, because the id is decided before the code is looked
  // at.
  EXPECT_EQ(ClassifyNumberFormat(0, "yyyy"), NumberFormatKind::Number);
  EXPECT_EQ(ClassifyNumberFormat(10, ""), NumberFormatKind::Number);
  EXPECT_EQ(ClassifyNumberFormat(49, ""), NumberFormatKind::Number);
  // With an empty code the id alone must carry the kind, for dates, times and both.
  EXPECT_EQ(ClassifyNumberFormat(14, ""), NumberFormatKind::Date);
  EXPECT_EQ(ClassifyNumberFormat(57, ""), NumberFormatKind::Date);
  EXPECT_EQ(ClassifyNumberFormat(20, ""), NumberFormatKind::Time);
  EXPECT_EQ(ClassifyNumberFormat(33, ""), NumberFormatKind::Time);
  EXPECT_EQ(ClassifyNumberFormat(46, ""), NumberFormatKind::Time);
  EXPECT_EQ(ClassifyNumberFormat(22, ""), NumberFormatKind::DateTime);
  // LibreOffice's default cell format, written as a custom code.
  EXPECT_EQ(ClassifyNumberFormat(164, "General"), NumberFormatKind::Number);
  EXPECT_EQ(ClassifyNumberFormat(164, "yyyy/m/d"), NumberFormatKind::Date);
  // An id that needs a code but comes without one falls back to a number, so the raw value is kept
  // and not turned into a date.
  EXPECT_EQ(ClassifyNumberFormat(164, ""), NumberFormatKind::Number);
  EXPECT_EQ(ClassifyNumberFormat(70, ""), NumberFormatKind::Number);
}

// A serial counts days, its fraction being the part of a day; date1904 picks the calendar it
// counts from, and text is the exact result.
struct SerialCase {
  double serial;
  NumberFormatKind kind;
  bool date1904;
  const char* text;
};

TEST(SerialText, DatesTimesAndBoth) {
  // The header's examples, Excel's calendar and the rounding to seconds.
  const SerialCase cases[] = {
      {45296.5729166667, NumberFormatKind::DateTime, false, "2024/01/05 13:45:00"},
      {0.378819444444444, NumberFormatKind::Time, false, "9:05:30"},
      {1.5, NumberFormatKind::Time, false, "36:00:00"},
      {0, NumberFormatKind::Time, false, "0:00:00"},
      {0.999994, NumberFormatKind::Time, false, "23:59:59"},
      {0.9999999, NumberFormatKind::DateTime, false, "1900/01/01 0:00:00"},
      {45291.0000115741, NumberFormatKind::DateTime, false, "2023/12/31 0:00:01"},
      {45351.75, NumberFormatKind::Date, false, "2024/02/29"},
      {60.5, NumberFormatKind::DateTime, false, "1900/02/29 12:00:00"},
      {0.5, NumberFormatKind::DateTime, true, "1904/01/01 12:00:00"},
  };
  // Rounding to whole seconds comes before the split into day and time. 0.9999999 of a day is
  // 86399.99 seconds, which rounds to 86400 and so becomes the next day at 0:00:00, while 0.999994
  // is 86399.48 and stays 23:59:59. A time alone does not wrap at 24 hours, so 1.5 days is
  // 36:00:00.
  for (const SerialCase& c : cases) EXPECT_EQ(SerialText(c.serial, c.kind, c.date1904), c.text) << c.serial;
  // Negative serials have no text, even as a time.
  EXPECT_EQ(SerialText(-0.5, NumberFormatKind::Time, false), "");
  EXPECT_EQ(SerialText(3e6, NumberFormatKind::DateTime, false), "");
  // The day itself is still 9999/12/31, but rounding to seconds carries it into the next day, past
  // the last date, so the range must hold after rounding too.
  EXPECT_EQ(SerialText(2958465.9999999, NumberFormatKind::DateTime, false), "");
  EXPECT_EQ(SerialText(5, NumberFormatKind::Number, false), "");
}

// Like SerialCase but without a kind, since the function under test writes dates only.
struct DateCase {
  double serial;
  bool date1904;
  const char* text;
};

TEST(ExcelDateText, MatchesExcelsCalendar) {
  // Excel's own display of these serial numbers.
  const DateCase cases[] = {{1, false, "1900/01/01"},       {59, false, "1900/02/28"},
                            {60, false, "1900/02/29"},      {61, false, "1900/03/01"},
                            {45292, false, "2024/01/01"},   {45351.75, false, "2024/02/29"},
                            {2958465, false, "9999/12/31"}, {1, true, "1904/01/02"}};
  // Serial 60 is 1900/02/29, a day Excel counts though the real calendar lacks it; serial 61 is
  // therefore 1900/03/01. The fraction of 45351.75 is dropped, not rounded up to the next day. In
  // the 1904 system counting starts at 0, which makes serial 1 the second of January.
  for (const DateCase& c : cases) EXPECT_EQ(ExcelDateText(c.serial, c.date1904), c.text) << c.serial;
  EXPECT_EQ(ExcelDateText(-1, false), "");
  EXPECT_EQ(ExcelDateText(3e6, false), "");
}

// Month, day, minutes and seconds are padded to two digits, hours are not, and hours may pass 23.
TEST(DateAndTimeText, FromCalendarParts) {
  EXPECT_EQ(DateText(2024, 1, 5), "2024/01/05");
  EXPECT_EQ(TimeText(9, 5, 30), "9:05:30");
  EXPECT_EQ(TimeText(36, 0, 0), "36:00:00");
}

}  // namespace
}  // namespace mra
