/*
 * Turns the text of a count field into a 16-bit integer. ReadCount drops the blanks, LeadingNumber
 * cuts off the numeric prefix, from_chars converts it, and RoundHalfToEven rounds the result
 * before the range check. No state survives a call.
 */
#include "input/count_reading.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace mra {

CountOverflowError::CountOverflowError() : std::runtime_error("数値が範囲（-32,768～32,767）を超えています。") {}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest leading part of `text` that forms a decimal number, or empty.
std::string LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digitsStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::size_t mantissaDigits = i - digitsStart;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    mantissaDigits += i - fracStart;
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, while "-" and "." give an
  // empty result.
  if (mantissaDigits == 0) return {};
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t expStart = j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    // An exponent mark counts only with a digit after it, so "3e+" is cut to "3".
    if (j > expStart) end = j;
  }
  std::string number = text.substr(0, end);
  // from_chars does not know d as an exponent mark; "1d2" becomes "1e2" and reads as 100.
  for (char& c : number) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  return number;
}

double RoundHalfToEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // The fmod of an odd negative is -1, so the test holds below zero too: -2.5 has floor -3 and
  // gives -2.
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

}  // namespace

std::int16_t ReadCount(std::string_view field) {
  std::string compact;
  compact.reserve(field.size());
  for (const char c : field) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact.push_back(c);
  }
  std::string number = LeadingNumber(compact);
  if (number.empty()) return 0;
  const char* first = number.data();
  // from_chars accepts a leading minus but no plus.
  if (*first == '+') ++first;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // A huge magnitude overflows; a tiny one reads as zero.
    const auto e = number.find('e');
    if (e != std::string::npos && number[e + 1] == '-') return 0;
    throw CountOverflowError();
  }
  if (ec != std::errc() || ptr != number.data() + number.size()) return 0;
  const double rounded = RoundHalfToEven(value);
  // The check follows rounding, so 32767.4 passes and 32767.5 throws; it precedes the cast, which
  // is undefined for values out of range.
  if (rounded < -32768.0 || rounded > 32767.0) throw CountOverflowError();
  return static_cast<std::int16_t>(rounded);
}

}  // namespace mra
