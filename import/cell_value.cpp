/*
 * Sorts the text of one cell into missing, number or text, and rewrites a number as ASCII digits
 * with "." as the point. ClassifyCell is the entry: it trims the blanks, looks for a missing
 * marker, tries the plain ASCII form and only then the long way. On the long way
 * NormalizeNumberText first folds the many signs and widths into a small alphabet, and ReadNumber
 * parses that alphabet alone, so a newly accepted character needs a place in both. Nothing is kept
 * between calls.
 */
#include "import/cell_value.h"

#include <algorithm>
#include <array>

#include "platform/utf8.h"

namespace mra {

namespace {

// Compared whole and byte for byte after trimming, so "NA" is missing while "na" is a text. The
// bare dashes and points must be listed, as they hold no digit and would otherwise count as texts.
constexpr std::array<std::string_view, 24> kMissingMarkers = {"NA", "N/A", "#N/A", "-", "－", "―", "—", "−", ".", "．",
                                                              // Excel's error values.
                                                              "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!",
                                                              "#NULL!", "#GETTING_DATA", "#SPILL!", "#CALC!", "#FIELD!",
                                                              "#BLOCKED!", "#CONNECT!", "#BUSY!", "#UNKNOWN!"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text with full-width forms made ASCII and the signs and currency marks
// made single letters: 'm' for △ and ▲, 'y' for ¥ and ￥. False when a
// character is none of those a number may hold.
bool NormalizeNumberText(std::string_view text, std::string& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = utf8::Decode(text, pos);
    if (cp < 0x80) {
      const char c = static_cast<char>(cp);
      // A backslash passes as a yen mark wherever it stands; ReadNumber then accepts it only
      // before the digits.
      if (c == '\\') {
        out.push_back('y');
      } else if (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == ',' || c == '%' || c == 'e' || c == 'E' ||
                 c == ' ' || c == '\t') {
        out.push_back(c == 'E' ? 'e' : c);
      } else {
        // A typed "m" or "y" is refused here, so in the output these letters can only stand for a
        // minus mark or a yen mark.
        return false;
      }
    } else if (cp >= U'０' && cp <= U'９') {
      out.push_back(static_cast<char>('0' + (cp - U'０')));
    } else if (cp == U'＋') {
      out.push_back('+');
    } else if (cp == U'－' || cp == U'−') {
      out.push_back('-');
    } else if (cp == U'．') {
      out.push_back('.');
    } else if (cp == U'，') {
      out.push_back(',');
    } else if (cp == U'％') {
      out.push_back('%');
    } else if (cp == U'Ｅ' || cp == U'ｅ') {
      out.push_back('e');
    } else if (cp == U'△' || cp == U'▲') {
      out.push_back('m');
    } else if (cp == U'¥' || cp == U'￥') {
      out.push_back('y');
    } else if (cp == U'\u3000' || cp == U'\u00A0') {
      // Both wide blanks become a plain space, since SkipBlanks knows only space and tab.
      out.push_back(' ');
    } else {
      return false;
    }
  }
  return true;
}

void SkipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// Digits with separators in groups of three ("1,234,567"); the separators
// taken out.
bool ReadGroupedDigits(std::string_view s, char group, std::string& digits) {
  digits.clear();
  const std::size_t first = s.find(group);
  // Without a separator any run of digits will do, whatever its length.
  if (first == std::string_view::npos) {
    for (char c : s) {
      if (!IsDigit(c)) return false;
      digits.push_back(c);
    }
    return true;
  }
  // The first group has one to three digits: "1234,567" has its separator at 4 and is refused.
  if (first == 0 || first > 3) return false;
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == group) {
      // The first group was checked above; each later one must have exactly three digits.
      // "1,23,456" fails at the second comma with a run of 2.
      if (i != first && run != 3) return false;
      run = 0;
    } else if (IsDigit(s[i])) {
      digits.push_back(s[i]);
      ++run;
    } else {
      return false;
    }
  }
  // The last group has no separator after it, so it is checked here: "1,5" ends with a run of 1
  // and is no number.
  return run == 3;
}

// -?digits(.digits)?
bool IsPlainNumber(std::string_view s) {
  // Only a minus is taken here. "+5", ".5" and "5." are not plain and reach ReadNumber, which
  // writes them as 5, 0.5 and 5.
  std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  const std::size_t intFrom = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == intFrom) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const std::size_t fracFrom = ++i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i == s.size() && i > fracFrom;
}

// Expects the output of NormalizeNumberText. `value` is written only on success, so after a false
// the caller still holds its defaults.
bool ReadNumber(std::string_view s, bool decimalComma, CellValue& value) {
  std::size_t i = 0;
  bool negative = false;
  bool signSeen = false;
  auto takeSign = [&]() {
    if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == 'm')) {
      negative = s[i] != '+';
      signSeen = true;
      ++i;
      SkipBlanks(s, i);
    }
  };
  takeSign();
  if (i < s.size() && s[i] == 'y') {
    ++i;
    SkipBlanks(s, i);
  }
  // The sign may stand before or after the yen mark, but only once: in "-¥-5" the second minus is
  // left over, the mantissa is empty and the cell is refused.
  if (!signSeen) takeSign();

  // The mantissa runs to an exponent, a %, a blank or the end.
  std::size_t end = i;
  while (end < s.size() && (IsDigit(s[end]) || s[end] == ',' || s[end] == '.')) ++end;
  const std::string_view mantissa = s.substr(i, end - i);
  i = end;
  std::string exponent;
  if (i < s.size() && s[i] == 'e') {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent.push_back(s[i++]);
    const std::size_t digitsFrom = i;
    while (i < s.size() && IsDigit(s[i])) exponent.push_back(s[i++]);
    // An exponent needs a digit, so "1e" is refused.
    if (i == digitsFrom) return false;
  }
  SkipBlanks(s, i);
  bool percent = false;
  if (i < s.size() && s[i] == '%') {
    percent = true;
    ++i;
    SkipBlanks(s, i);
  }
  // Everything must be used up by now; "12 34" stops at the 3 and stays a text.
  if (i != s.size() || mantissa.empty()) return false;

  char point = '.';
  char group = ',';
  // Decided for each cell, not for the column: "1.234" keeps its point while "1.234,5" swaps the
  // two marks.
  if (decimalComma && mantissa.find(',') != std::string_view::npos) {
    point = ',';
    group = '.';
  }
  const std::size_t at = mantissa.find(point);
  // Two points are refused. With the decimal comma this also makes "1,234,567" a text.
  if (at != std::string_view::npos && mantissa.find(point, at + 1) != std::string_view::npos) return false;
  const std::string_view intPart = mantissa.substr(0, at == std::string_view::npos ? mantissa.size() : at);
  const std::string_view fracPart = at == std::string_view::npos ? std::string_view() : mantissa.substr(at + 1);
  std::string intDigits;
  // An empty whole part is allowed for ".5". Separators are allowed only before the point, as the
  // loop below takes nothing but digits.
  if (!intPart.empty() && !ReadGroupedDigits(intPart, group, intDigits)) return false;
  for (char c : fracPart) {
    if (!IsDigit(c)) return false;
  }
  if (intDigits.empty() && fracPart.empty()) return false;

  // The value stays a string of digits and a position for the point, so a percentage is divided by
  // moving the point, with no rounding. "150%" has the digits 150 and the point at 3 - 2 = 1,
  // which gives 1.50.
  std::string digits = intDigits + std::string(fracPart);
  std::ptrdiff_t pointAt = static_cast<std::ptrdiff_t>(intDigits.size());
  if (percent) pointAt -= 2;
  std::string text;
  if (negative) text.push_back('-');
  if (pointAt <= 0) {
    text += "0";
    if (!digits.empty()) {
      text.push_back('.');
      // Zeros fill the gap when the point lies left of the digits: "5%" has the point at -1 and
      // becomes 0.05.
      text.append(static_cast<std::size_t>(-pointAt), '0');
      text += digits;
    }
  } else {
    const auto p = static_cast<std::size_t>(pointAt);
    text += digits.substr(0, p);
    if (p < digits.size()) {
      text.push_back('.');
      text.append(digits, p);
    }
  }
  if (!exponent.empty()) {
    text.push_back('e');
    text += exponent;
  }
  value.kind = CellKind::Number;
  value.number = std::move(text);
  // Only a note of how it was written; the number is already divided by 100.
  value.percent = percent;
  return true;
}

}  // namespace

// The result is a view into `text` and lives no longer than the caller's buffer.
std::string_view TrimCellBlanks(std::string_view text) {
  // Captures `text` by reference, so it looks at what is left after each removed blank.
  auto blankAt = [&](std::size_t pos, std::size_t& len) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == ' ' || c == '\t') {
      len = 1;
      return true;
    }
    if (text.substr(pos, 3) == "\xE3\x80\x80") {  // U+3000
      len = 3;
      return true;
    }
    if (text.substr(pos, 2) == "\xC2\xA0") {  // U+00A0
      len = 2;
      return true;
    }
    return false;
  };
  std::size_t len = 0;
  while (!text.empty() && blankAt(0, len)) text.remove_prefix(len);
  for (;;) {
    if (text.empty()) break;
    if (text.back() == ' ' || text.back() == '\t') {
      text.remove_suffix(1);
    } else if (text.size() >= 3 && text.substr(text.size() - 3) == "\xE3\x80\x80") {
      text.remove_suffix(3);
    } else if (text.size() >= 2 && text.substr(text.size() - 2) == "\xC2\xA0") {
      text.remove_suffix(2);
    } else {
      break;
    }
  }
  return text;
}

bool IsMissingMarker(std::string_view trimmed) {
  if (trimmed.empty()) return true;
  return std::ranges::any_of(kMissingMarkers, [&](std::string_view m) { return trimmed == m; });
}

CellValue ClassifyCell(std::string_view text, bool decimalComma) {
  CellValue value;
  const std::string_view trimmed = TrimCellBlanks(text);
  // The markers go first; `value` is still Missing by default.
  if (IsMissingMarker(trimmed)) return value;
  // The common case, plain ASCII digits with an optional sign and point,
  // goes to the data file as it stands.
  if (IsPlainNumber(trimmed)) {
    value.kind = CellKind::Number;
    value.number.assign(trimmed);
    return value;
  }
  std::string normalized;
  if (NormalizeNumberText(trimmed, normalized) && ReadNumber(normalized, decimalComma, value)) return value;
  value.kind = CellKind::Text;
  return value;
}

}  // namespace mra
