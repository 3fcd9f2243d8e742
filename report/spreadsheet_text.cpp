/*
 * Turns a text into the form in which a comma- or tab-separated cell carries it.
 * SpreadsheetSafeText first tries to read the text as a finished quoted field; when that fails it
 * chooses between quoting and plain output, asking NeedsApostrophe either way. TabSeparatedCell
 * judges the apostrophe, flattens the text through TabSeparatedText, then quotes if needed. The
 * functions share no state and return new strings.
 */
#include "report/spreadsheet_text.h"

#include <algorithm>
#include <optional>

namespace mra {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits from `i`; returns how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

bool IsNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "." ends with
  // zero and is refused.
  std::size_t digits = SkipDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += SkipDigits(text, i);
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (SkipDigits(text, i) == 0) return false;
  }
  return i == text.size();
}

bool StartsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      return true;
    default:
      return false;
  }
}

bool NeedsApostrophe(std::string_view text) { return StartsLikeFormula(text) && !IsNumber(text); }

// The content of a text that is exactly one well-formed quoted field, its
// doubled quotes made single; none for any other text.
std::optional<std::string> QuotedFieldContent(std::string_view text) {
  // The size test comes first because a lone quote is both front and back; without it `size() - 2`
  // would wrap around.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string content;
  const std::string_view inner = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') {
      if (i + 1 >= inner.size() || inner[i + 1] != '"') return std::nullopt;
      ++i;
    }
    content.push_back(inner[i]);
  }
  return content;
}

// `text` as a quoted field, its quotes doubled, with the apostrophe first
// when asked.
std::string Quoted(std::string_view text, bool apostrophe) {
  std::string out;
  out.reserve(text.size() + 4);
  out.push_back('"');
  if (apostrophe) out.push_back('\'');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string SpreadsheetSafeText(std::string_view text) {
  if (const std::optional<std::string> content = QuotedFieldContent(text)) {
    if (!NeedsApostrophe(*content)) return std::string(text);
    std::string out(text);
    // Position 1 is just behind the opening quote, so the apostrophe becomes part of the cell's
    // content and the field stays well formed.
    out.insert(1, 1, '\'');
    return out;
  }
  if (text.find_first_of("\",\r\n") != std::string_view::npos) return Quoted(text, NeedsApostrophe(text));
  std::string out;
  if (NeedsApostrophe(text)) {
    out.reserve(text.size() + 1);
    out.push_back('\'');
  }
  out.append(text);
  return out;
}

std::string TabSeparatedText(std::string_view text) {
  std::string out(text);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return out;
}

std::string TabSeparatedCell(std::string_view text) {
  // Must be judged before flattening: "\t=1" starts with a TAB here but with a space in `oneLine`,
  // which would get no apostrophe.
  const bool apostrophe = NeedsApostrophe(text);
  const std::string oneLine = TabSeparatedText(text);
  if (oneLine.find('"') != std::string::npos) return Quoted(oneLine, apostrophe);
  return apostrophe ? "'" + oneLine : oneLine;
}

}  // namespace mra
