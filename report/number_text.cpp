#include "report/number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace mra {

namespace {

constexpr int kSignificantDigits = 15;

// Plain form for decimal exponents strictly inside these bounds, that is for
// 0.0001 <= |x| < 1E+15 after rounding to 15 digits.
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = 14;

// A finite double rounded to 15 significant decimal digits:
// value = ±0.digits × 10^point, so `point` digits stand before the decimal
// point (none, or leading zeros after it, when point <= 0). The first digit is
// non-zero unless count is 0, which stands for zero.
struct Decimal {
  char digits[kSignificantDigits];
  int count = 0;
  int point = 0;
  bool negative = false;
};

// The output of one form. Large enough for the longest pattern text: at most
// 309 integer digits (the largest double) or 338 fraction digits (the
// smallest subnormal), never both, plus a sign and the point.
class TextBuffer {
 public:
  void Put(char c) { data_[size_++] = c; }
  void Put(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) data_[size_++] = text[i];
  }
  void PutZeros(int n) {
    for (int i = 0; i < n; ++i) data_[size_++] = '0';
  }
  [[nodiscard]] std::string Text() const { return {data_, size_}; }

 private:
  char data_[704];
  std::size_t size_ = 0;
};

void DropTrailingZeros(Decimal& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// Rounds with std::to_chars, which rounds the exact binary value (a tie to the
// even digit), and keeps all 15 digits, trailing zeros included.
Decimal ToDecimal(double value) {
  if (!std::isfinite(value)) throw NonFiniteValueError();
  Decimal d;
  if (value == 0) return d;  // also -0.0: no sign, no digits
  // "-d.ddddddddddddddde-ddd" at most.
  char buf[32];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kSignificantDigits - 1);
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  d.digits[0] = *p++;
  ++p;  // the '.'
  for (int i = 1; i < kSignificantDigits; ++i) d.digits[i] = *p++;
  d.count = kSignificantDigits;
  ++p;  // the 'e'
  const bool negativeExponent = *p == '-';
  ++p;  // to_chars always writes the exponent's sign
  int exponent = 0;
  std::from_chars(p, result.ptr, exponent);
  d.point = (negativeExponent ? -exponent : exponent) + 1;
  return d;
}

// Rounds the decimal form to `decimals` places after the point, a half away
// from zero; count becomes 0 when nothing but zeros is left.
void RoundToDecimals(Decimal& d, int decimals) {
  const int keep = d.point + decimals;
  if (d.count == 0 || keep >= d.count) return;
  const bool up = keep >= 0 && d.digits[keep] >= '5';
  if (!up && keep <= 0) {
    d.count = 0;
    d.point = 0;
    return;
  }
  d.count = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    // All kept digits were nines (or none was kept): the carry makes a new
    // leading 1, and the trailing zeros fall away below.
    d.digits[0] = '1';
    d.count = 1;
    ++d.point;
  }
}

// Integer digits, padded with zeros when the point lies beyond the digits.
void PutIntegerPart(TextBuffer& out, const Decimal& d) {
  if (d.point <= 0) return;
  const int shown = d.point < d.count ? d.point : d.count;
  out.Put(d.digits, static_cast<std::size_t>(shown));
  out.PutZeros(d.point - shown);
}

// The digits after the point, without the point; nothing for a whole number.
void PutFractionPart(TextBuffer& out, const Decimal& d) {
  if (d.count == 0 || d.count <= d.point) return;
  if (d.point < 0) out.PutZeros(-d.point);
  const int first = d.point > 0 ? d.point : 0;
  out.Put(d.digits + first, static_cast<std::size_t>(d.count - first));
}

enum class Style { LeadingBlank, General };

std::string FloatingText(double value, Style style) {
  Decimal d = ToDecimal(value);
  DropTrailingZeros(d);
  TextBuffer out;
  if (d.negative) {
    out.Put('-');
  } else if (style == Style::LeadingBlank) {
    out.Put(' ');
  }
  if (d.count == 0) {
    out.Put('0');
    return out.Text();
  }
  const int exponent = d.point - 1;
  if (exponent >= kLowestPlainExponent && exponent <= kHighestPlainExponent) {
    if (d.point > 0) {
      PutIntegerPart(out, d);
    } else if (style == Style::General) {
      out.Put('0');
    }
    if (d.count > d.point) {
      out.Put('.');
      PutFractionPart(out, d);
    }
    return out.Text();
  }
  out.Put(d.digits[0]);
  if (d.count > 1) {
    out.Put('.');
    out.Put(d.digits + 1, static_cast<std::size_t>(d.count - 1));
  }
  out.Put('E');
  out.Put(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out.Put('0');
  char buf[4];
  const auto result = std::to_chars(buf, buf + sizeof buf, magnitude);
  out.Put(buf, static_cast<std::size_t>(result.ptr - buf));
  return out.Text();
}

// The number of '#' after the '.' of a pattern "#...#.#...#" (at least one
// '#' on each side).
int PatternDecimals(std::string_view pattern) {
  const std::size_t dot = pattern.find('.');
  const bool valid = dot != std::string_view::npos && dot > 0 && dot + 1 < pattern.size() &&
                     pattern.find_first_not_of('#') == dot &&
                     pattern.find_first_not_of('#', dot + 1) == std::string_view::npos;
  if (!valid) throw std::invalid_argument("PatternText: the pattern must read \"#...#.#...#\"");
  return static_cast<int>(pattern.size() - dot - 1);
}

}  // namespace

NonFiniteValueError::NonFiniteValueError() : std::domain_error("計算できない値（非数または無限大）が生じました。") {}

std::string LeadingBlankText(double value) { return FloatingText(value, Style::LeadingBlank); }

std::string GeneralText(double value) { return FloatingText(value, Style::General); }

std::string LeadingBlankInteger(long long value) {
  // " " and up to 19 digits, or "-" and up to 19 digits.
  char buf[24];
  char* first = buf;
  if (value >= 0) *first++ = ' ';
  const auto result = std::to_chars(first, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string PatternText(double value, std::string_view pattern) {
  const int decimals = PatternDecimals(pattern);
  Decimal d = ToDecimal(value);
  RoundToDecimals(d, decimals);
  DropTrailingZeros(d);
  TextBuffer out;
  // A value that rounds to zero loses its sign: "-." would be a strange cell.
  if (d.negative && d.count > 0) out.Put('-');
  PutIntegerPart(out, d);
  out.Put('.');
  PutFractionPart(out, d);
  return out.Text();
}

std::string ShortestNumberText(double value, NegativeZero negativeZero) {
  if (value == 0 && negativeZero == NegativeZero::AsZero) value = 0;
  // The longest shortest form, "-2.2250738585072014e-308", has 24 characters.
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace mra
