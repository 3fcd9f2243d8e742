#include "analysis/data_value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace mra {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view t) {
  for (;;) {
    if (!t.empty() && IsBlank(t.front())) {
      t.remove_prefix(1);
    } else if (t.substr(0, 3) == kIdeographicSpace) {
      t.remove_prefix(3);
    } else {
      break;
    }
  }
  for (;;) {
    if (!t.empty() && IsBlank(t.back())) {
      t.remove_suffix(1);
    } else if (t.size() >= 3 && t.substr(t.size() - 3) == kIdeographicSpace) {
      t.remove_suffix(3);
    } else {
      break;
    }
  }
  return t;
}

// The ASCII character that the full-width one at t[pos] stands for, or 0.
char FullWidth(std::string_view t, std::size_t pos) {
  if (pos + 2 >= t.size() || static_cast<unsigned char>(t[pos]) != 0xEF) return 0;
  const auto b1 = static_cast<unsigned char>(t[pos + 1]);
  const auto b2 = static_cast<unsigned char>(t[pos + 2]);
  if (b1 == 0xBC) {
    if (b2 >= 0x90 && b2 <= 0x99) return static_cast<char>('0' + (b2 - 0x90));  // ０..９
    if (b2 == 0x8B) return '+';                                                 // ＋
    if (b2 == 0x8D) return '-';                                                 // －
    if (b2 == 0x8E) return '.';                                                 // ．
    if (b2 == 0xA5) return 'E';                                                 // Ｅ
  } else if (b1 == 0xBD && b2 == 0x85) {
    return 'e';  // ｅ
  }
  return 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What one pass over [sign] (digits [. digits] | . digits) [e [sign] digits]
// finds out.
struct Scan {
  bool negative = false;
  std::uint64_t mantissa = 0;     // the digits as an integer, while they fit
  bool mantissaExact = true;      // false when digits had to be left out
  long long decimalExponent = 0;  // value = mantissa × 10^decimalExponent when exact
};

constexpr std::uint64_t kMantissaLimit = 1'000'000'000'000'000'000ULL;  // 10^18

// Saturates far beyond any double's exponent.
constexpr long long kExponentLimit = 1'000'000'000;

bool ScanNumber(std::string_view t, Scan& scan) {
  const char* p = t.data();
  const char* const end = p + t.size();
  if (p != end && (*p == '+' || *p == '-')) scan.negative = *p++ == '-';
  const char* const digitsStart = p;
  auto digits = [&](bool fraction) {
    for (; p != end; ++p) {
      const unsigned d = static_cast<unsigned>(*p) - '0';
      if (d > 9) return;
      if (scan.mantissa < kMantissaLimit) {
        scan.mantissa = scan.mantissa * 10 + d;
        if (fraction) --scan.decimalExponent;
      } else {
        scan.mantissaExact = false;
      }
    }
  };
  digits(false);
  auto count = static_cast<std::size_t>(p - digitsStart);
  if (p != end && *p == '.') {
    ++p;
    const char* const fractionStart = p;
    digits(true);
    count += static_cast<std::size_t>(p - fractionStart);
  }
  if (count == 0) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end) return false;
    long long exponent = 0;
    for (; p != end && IsDigit(*p); ++p) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (*p - '0');
    }
    scan.decimalExponent += negative ? -exponent : exponent;
  }
  return p == end;
}

// Whether a number that the general conversion finds out of range is too
// large (true) or too small: the decimal exponent of its first significant
// digit. The text has passed ScanNumber.
bool IsTooLarge(std::string_view t) {
  std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  long long position = 0;  // exponent of the first significant digit, plus one
  bool found = false;
  long long integerDigits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    if (t[i] != '0') found = true;
    if (found) ++integerDigits;
  }
  position = integerDigits;
  if (!found && i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] == '0'; ++i) --position;
  }
  while (i < t.size() && t[i] != 'e' && t[i] != 'E') ++i;
  long long exponent = 0;
  if (i < t.size()) {
    ++i;
    const bool negative = t[i] == '-';
    if (t[i] == '+' || t[i] == '-') ++i;
    for (; i < t.size(); ++i) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (t[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0;
}

constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exact path's value: digits m <= 2^53 times 10^e, |e| <= 22. Both are
// exact doubles, so one correctly rounded multiplication or division gives
// the correctly rounded value, the same that the general conversion gives.
double ExactValue(std::uint64_t mantissa, long long decimalExponent, bool negative) {
  const auto m = static_cast<double>(mantissa);
  double value = decimalExponent >= 0 ? m * kPowersOfTen[static_cast<std::size_t>(decimalExponent)]
                                      : m / kPowersOfTen[static_cast<std::size_t>(-decimalExponent)];
  if (negative) value = -value;
  return value;
}

constexpr int kCommonDigits = 15;  // 10^15 < 2^53: every such mantissa is exact

}  // namespace

namespace {

// Eight characters at once (little-endian order: the first in the lowest
// byte): how many of them lead as digits, and the number they make.
std::uint64_t Load8(const char* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, sizeof w);
  } else {
    for (int k = 7; k >= 0; --k) w = (w << 8) | static_cast<unsigned char>(p[k]);
  }
  return w;
}

constexpr std::uint64_t kZeros = 0x3030303030303030ULL;

int LeadingDigits(std::uint64_t w) {
  const std::uint64_t x = w ^ kZeros;  // a digit's byte becomes 0..9
  // A byte above 9 (or with its top bit) gets its top bit; a carry out of
  // such a byte reaches only the bytes after it, which no longer count.
  const std::uint64_t notDigit = ((x + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL;
  return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of the first `count` (1..7) digits of w, or 0 for none.
std::uint64_t DigitsValue(std::uint64_t w, int count) {
  if (count == 0) return 0;
  // The digits moved to the top bytes, zeros (leading zero digits) below.
  std::uint64_t x = ((w ^ kZeros) << (8 * (8 - count)));
  x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFULL;
  x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFULL;
  return (x * 10000 + (x >> 32)) & 0xFFFFFFFFULL;
}

constexpr std::uint64_t kPowersOfTenInt[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

}  // namespace

bool ReadCommonDataValue(std::string_view text, std::size_t start, double& value, std::size_t& end) {
  const std::size_t length = text.size();
  std::size_t i = start;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Up to seven digits before the point and seven after it, where the text
  // goes on far enough to read them eight at a time (the common field).
  if (i + 8 <= length) {
    const int whole = LeadingDigits(Load8(text.data() + i));
    if (whole < 8) {
      std::uint64_t mantissa = DigitsValue(Load8(text.data() + i), whole);
      std::size_t j = i + static_cast<std::size_t>(whole);
      int fraction = -1;  // no point
      if (j < length && text[j] == '.') {
        if (j + 9 <= length) {
          const std::uint64_t w = Load8(text.data() + j + 1);
          fraction = LeadingDigits(w);
          if (fraction < 8) {
            mantissa = mantissa * kPowersOfTenInt[fraction] + DigitsValue(w, fraction);
            j += 1 + static_cast<std::size_t>(fraction);
          }
        } else {
          fraction = 8;  // too near the end: read one by one below
        }
      }
      if (fraction < 8) {
        if (whole + std::max(fraction, 0) == 0) return false;
        value = ExactValue(mantissa, -std::max(fraction, 0), negative);
        end = j;
        return true;
      }
    }
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction = 0;
  for (; i < length; ++i) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    if (d > 9) break;
    mantissa = mantissa * 10 + d;  // wraps only past 19 digits, which are refused below
    ++digits;
  }
  if (i < length && text[i] == '.') {
    for (++i; i < length; ++i) {
      const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
      if (d > 9) break;
      mantissa = mantissa * 10 + d;
      ++digits;
      ++fraction;
    }
  }
  if (digits == 0 || digits > kCommonDigits) return false;
  value = ExactValue(mantissa, -fraction, negative);
  end = i;
  return true;
}

DataValue ReadDataValue(std::string_view field) {
  field = TrimBlanks(field);
  if (field.empty()) return {DataValueStatus::Empty, 0};

  // Full-width characters become ASCII; anything else non-ASCII is no number.
  std::string ascii;
  for (char c : field) {
    if (static_cast<unsigned char>(c) < 0x80) continue;
    ascii.reserve(field.size());
    for (std::size_t pos = 0; pos < field.size();) {
      if (static_cast<unsigned char>(field[pos]) < 0x80) {
        ascii.push_back(field[pos++]);
        continue;
      }
      const char a = FullWidth(field, pos);
      if (a == 0) return {DataValueStatus::NotANumber, 0};
      ascii.push_back(a);
      pos += 3;
    }
    field = ascii;
    break;
  }

  Scan scan;
  if (!ScanNumber(field, scan)) return {DataValueStatus::NotANumber, 0};

  constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 53;
  if (scan.mantissaExact && scan.mantissa <= kExactIntegers && scan.decimalExponent >= -22 &&
      scan.decimalExponent <= 22) {
    return {DataValueStatus::Number, ExactValue(scan.mantissa, scan.decimalExponent, scan.negative)};
  }

  if (field[0] == '+') field.remove_prefix(1);  // from_chars takes no "+"
  double value = 0;
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (IsTooLarge(field)) return {DataValueStatus::OutOfRange, 0};
    return {DataValueStatus::Number, scan.negative ? -0.0 : 0.0};
  }
  if (result.ec != std::errc() || result.ptr != field.data() + field.size()) {
    return {DataValueStatus::NotANumber, 0};
  }
  return {DataValueStatus::Number, value};
}

}  // namespace mra
