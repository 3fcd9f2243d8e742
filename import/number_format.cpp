/*
 * Turns spreadsheet number formats into a kind (number, date, time or both) and serial numbers
 * into date and time texts. A format id with a fixed meaning decides at once; otherwise the code's
 * first section is reduced to a string of token letters, and neighbouring letters settle whether
 * an m is a month or minutes. Serials are checked against one range, rounded to whole seconds
 * where a time is shown, and split into a day and a time of day. The functions share no state, and
 * an empty text means that there is nothing to show.
 */
#include "import/number_format.h"

#include <cmath>
#include <cstdio>

namespace mra {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is folded to lower case, so the word must be given in lower case. The caller keeps
// at within the text, since the subtraction is unsigned.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[at + i]) != word[i]) return false;
  }
  return true;
}

// The letters of a format section that count as date or time tokens, in
// order, each run of one letter once: "yyyy/m/d h:mm" -> "ymdhm"; 'p' stands
// for AM/PM and A/P.
std::string TokenLetters(std::string_view section) {
  std::string letters;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char ch = section[i];
    if (ch == '"') {
      const std::size_t close = section.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (ch == '\\' || ch == '_' || ch == '*') {
      ++i;
      continue;
    }
    if (ch == '[') {
      const std::size_t close = section.find(']', i);
      if (close == std::string_view::npos) break;
      // [h], [mm], [ss]: elapsed time.
      const std::string_view inside = section.substr(i + 1, close - i - 1);
      // One letter repeated, as in [hh], passes; [Red] and [$-411] mix characters and are skipped
      // whole.
      if (!inside.empty() && inside.find_first_not_of(inside[0]) == std::string_view::npos) {
        const char c = Lower(inside[0]);
        if (c == 'h' || c == 'm' || c == 's') letters.push_back(c);
      }
      i = close;
      continue;
    }
    if (StartsWithNoCase(section, i, "general")) {
      // The loop's own step adds the seventh character. Without this skip the g, e and a of
      // General would read as date tokens.
      i += 6;
      continue;
    }
    // Both AM/PM forms must be tried before single letters, or their a would count as a date token
    // and the m as a month.
    if (StartsWithNoCase(section, i, "am/pm")) {
      letters.push_back('p');
      i += 4;
      continue;
    }
    if (StartsWithNoCase(section, i, "a/p")) {
      letters.push_back('p');
      i += 2;
      continue;
    }
    const char c = Lower(ch);
    if (c == 'e' && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
      ++i;
      continue;
    }
    if (c == 'y' || c == 'd' || c == 'e' || c == 'g' || c == 'a' || c == 'h' || c == 'm' || c == 's') {
      // A letter is dropped when it continues a run, so dd gives one d but d/d gives two.
      // Comparing with the last stored letter also keeps the token in \dd, where the d before it
      // is escaped and was not stored.
      if (letters.empty() || letters.back() != c || i == 0 || Lower(section[i - 1]) != c) letters.push_back(c);
    }
  }
  return letters;
}

}  // namespace

NumberFormatKind ClassifyFormatCode(std::string_view code) {
  // The first section, up to a semicolon outside quotes and escapes.
  std::size_t end = 0;
  for (; end < code.size(); ++end) {
    if (code[end] == '"') {
      const std::size_t close = code.find('"', end + 1);
      // An unclosed quote ends the section just before the quote.
      if (close == std::string_view::npos) break;
      end = close;
    } else if (code[end] == '\\') {
      // A backslash as the last character leaves end one past the size, which std::min below
      // brings back.
      ++end;
    } else if (code[end] == ';') {
      break;
    }
  }
  const std::string letters = TokenLetters(code.substr(0, std::min(end, code.size())));
  bool date = false;
  bool time = false;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    switch (letters[i]) {
      case 'h':
      case 's':
      case 'p':
        time = true;
        break;
      case 'm':
        // For yyyy/m/d h:mm the letters are ymdhm: the first m stands between y and d and is a
        // month, the second follows h and is minutes, so the result is DateTime. In mm:ss the s
        // after the m makes it minutes.
        if ((i > 0 && letters[i - 1] == 'h') || (i + 1 < letters.size() && letters[i + 1] == 's')) {
          time = true;
        } else {
          date = true;
        }
        break;
      default:
        date = true;
        break;
    }
  }
  if (date && time) return NumberFormatKind::DateTime;
  if (date) return NumberFormatKind::Date;
  return time ? NumberFormatKind::Time : NumberFormatKind::Number;
}

NumberFormatKind ClassifyNumberFormat(int numFmtId, std::string_view formatCode) {
  if ((numFmtId >= 0 && numFmtId <= 13) || (numFmtId >= 37 && numFmtId <= 44) || numFmtId == 48 || numFmtId == 49) {
    return NumberFormatKind::Number;
  }
  if ((numFmtId >= 14 && numFmtId <= 17) || (numFmtId >= 27 && numFmtId <= 31) || (numFmtId >= 34 && numFmtId <= 36) ||
      (numFmtId >= 50 && numFmtId <= 58)) {
    return NumberFormatKind::Date;
  }
  if ((numFmtId >= 18 && numFmtId <= 21) || numFmtId == 32 || numFmtId == 33 || (numFmtId >= 45 && numFmtId <= 47)) {
    return NumberFormatKind::Time;
  }
  if (numFmtId == 22) return NumberFormatKind::DateTime;
  // Ids outside the lists above, negative ones included, come here; an empty code holds no token
  // letters and gives Number.
  return ClassifyFormatCode(formatCode);
}

std::string DateText(std::int64_t year, unsigned month, unsigned day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld/%02u/%02u", static_cast<long long>(year), month, day);
  return text;
}

std::string TimeText(std::int64_t hours, unsigned minutes, unsigned seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%lld:%02u:%02u", static_cast<long long>(hours), minutes, seconds);
  return text;
}

namespace {

// Excel's day number (whole days) as a date text; day 0 and day 60 of the
// 1900 system are the days Excel shows that the calendar lacks.
std::string DayText(std::int64_t day, bool date1904) {
  if (!date1904) {
    // Excel counts 1900 as a leap year: its day 60 is 1900/02/29.
    if (day == 60) return "1900/02/29";
    if (day == 0) return "1900/01/00";
  }
  // Days since 1970-01-01.
  std::int64_t z = date1904 ? day - 24107 : (day < 60 ? day - 25568 : day - 25569);
  // Civil date from a day number (Howard Hinnant's algorithm).
  z += 719468;
  // Years run from March here, so the leap day falls last. Serial 45292 gives z 739191, era 5, doe
  // 8706, yoe 23, doy 306 and mp 10: January 1 of March-based year 2023, which the step for m <= 2
  // turns into 2024.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<std::uint64_t>(z - era * 146097);
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const std::uint64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::uint64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return DateText(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

constexpr double kLastSerial = 2958466;  // 10000/01/01 in the 1900 system

}  // namespace

std::string ExcelDateText(double serial, bool date1904) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(serial >= 0 && serial < kLastSerial)) return {};
  return DayText(static_cast<std::int64_t>(std::floor(serial)), date1904);
}

std::string SerialText(double serial, NumberFormatKind kind, bool date1904) {
  if (!(serial >= 0 && serial < kLastSerial)) return {};
  switch (kind) {
    case NumberFormatKind::Number:
      return {};
    case NumberFormatKind::Date:
      return ExcelDateText(serial, date1904);
    case NumberFormatKind::Time:
    case NumberFormatKind::DateTime: {
      // Rounding comes before the split, so a carry reaches the day: 45292.999999 becomes
      // 2024/01/02 0:00:00, not 24:00:00 on the day before.
      const auto seconds = static_cast<std::int64_t>(std::llround(serial * 86400.0));
      const std::int64_t day = seconds / 86400;
      const auto inDay = static_cast<unsigned>(seconds % 86400);
      if (kind == NumberFormatKind::Time) {
        // 0.378819444444444 is 32730 seconds: 9 hours, 545 % 60 = 5 minutes, 30 seconds. The date
        // system plays no part.
        return TimeText(seconds / 3600, static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
      }
      // The last half second of 9999/12/31 can round up to the first day out of range.
      if (static_cast<double>(day) >= kLastSerial) return {};
      return DayText(day, date1904) + " " + TimeText(inDay / 3600, inDay / 60 % 60, inDay % 60);
    }
  }
  return {};
}

}  // namespace mra
