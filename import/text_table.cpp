/*
 * Turns the bytes of a text table into rows of cells in three steps: DecodeTableText makes them
 * UTF-8, DetectSeparator picks the character between cells, and SplitTableText fills the CellGrid.
 * The last two share ReadRecord, so the detection counts cells by the same quoting rules the split
 * applies later. Both need decoded text: they look for separators, quotes and line ends byte by
 * byte, and in UTF-8 no byte of a longer character can look like one of these. What does not stop
 * the reading, such as replaced bytes or an open quote, goes into TableFormat as a warning.
 */
#include "import/text_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "input/text_lines.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// A surrogate pair becomes one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600. A half without its partner becomes U+FFFD and is counted in `replaced`; the unit after
// a lone high half is still read on its own, so a character there is kept.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian, std::size_t& replaced) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        utf8::Append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        // The low half is used up as well; otherwise the next turn would take it for a lone one.
        ++i;
        continue;
      }
    }
    const bool lone = u >= 0xD800 && u <= 0xDFFF;
    if (lone) ++replaced;
    utf8::Append(out, lone ? utf8::kReplacement : u);
  }
  // An odd last byte is half a character: left out (the caller warns), so
  // it never makes a row of its own.
  return out;
}

std::size_t CountReplacements(std::string_view text) {
  constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
  std::size_t n = 0;
  for (std::size_t at = text.find(kReplacementUtf8); at != std::string_view::npos;
       at = text.find(kReplacementUtf8, at + kReplacementUtf8.size())) {
    ++n;
  }
  return n;
}

std::string ReplacedWarning(std::size_t count) {
  return "文字として読めないバイトが " + std::to_string(count) + " か所あり、「\xEF\xBF\xBD」にして読みました。";
}

char SeparatorChar(TableSeparator separator) {
  switch (separator) {
    case TableSeparator::Comma:
      return ',';
    case TableSeparator::Tab:
      return '\t';
    case TableSeparator::Semicolon:
      return ';';
  }
  return ',';
}

// Reads one record (RFC 4180) from text[pos]: calls cell(column, text) for
// each cell and leaves pos after the record's line end. Returns false at the
// end of the text.
template <typename OnCell>
bool ReadRecord(std::string_view text, std::size_t& pos, char sep, std::string& scratch, OnCell&& cell,
                bool* unclosed = nullptr) {
  const std::size_t size = text.size();
  if (pos >= size) return false;
  std::size_t column = 0;
  for (;;) {
    // `i` only looks ahead. When no quote follows, the cell is cut from `pos`, so an unquoted cell
    // keeps its leading blanks.
    std::size_t i = pos;
    // Blanks before an opening quote do not stop the quoting.
    while (i < size && text[i] == ' ') ++i;
    if (i < size && text[i] == '"') {
      scratch.clear();
      ++i;
      for (;;) {
        const std::size_t q = text.find('"', i);
        if (q == std::string_view::npos) {
          // An unclosed quote runs to the end of the text.
          if (unclosed != nullptr) *unclosed = true;
          scratch.append(text.substr(i));
          i = size;
          break;
        }
        scratch.append(text.substr(i, q - i));
        // For "a""b" the first pass adds a, the doubled quote adds one quote and goes on, and the
        // next pass adds b and stops at the closing quote: a"b.
        if (q + 1 < size && text[q + 1] == '"') {
          scratch.push_back('"');
          i = q + 2;
          continue;
        }
        i = q + 1;
        break;
      }
      // Anything between the closing quote and the separator stays with the cell.
      std::size_t end = i;
      while (end < size && text[end] != sep && text[end] != '\r' && text[end] != '\n') ++end;
      scratch.append(text.substr(i, end - i));
      // A quoted cell is a view of `scratch`, which the next quoted cell overwrites, so the
      // callback must use it before it returns.
      cell(column, std::string_view(scratch));
      pos = end;
    } else {
      std::size_t end = pos;
      while (end < size && text[end] != sep && text[end] != '\r' && text[end] != '\n') ++end;
      cell(column, text.substr(pos, end - pos));
      pos = end;
    }
    ++column;
    // A separator opens another cell even when nothing follows it: "a," gives two cells, the
    // second one empty.
    if (pos < size && text[pos] == sep) {
      ++pos;
      continue;
    }
    break;
  }
  // Both steps are optional but in this order, so CR LF is taken whole and leaves no LF behind to
  // pass for an empty line.
  if (pos < size && text[pos] == '\r') ++pos;
  if (pos < size && text[pos] == '\n') ++pos;
  return true;
}

// The line (from 1) at text[pos], counting LF, CR LF and CR as line ends.
std::size_t LineNumberAt(std::string_view text, std::size_t pos) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < pos; ++i) {
    // A CR before an LF is left for the LF to count. Line ends inside quoted cells count too, so
    // the result is the line an editor shows, not the number of the record.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

// True only when the line end comes at once. A line of blanks or separators is a record, and
// SplitTableText leaves it to DropLastRowIfBlank.
bool IsEmptyLineAt(std::string_view text, std::size_t pos) {
  return pos < text.size() && (text[pos] == '\r' || text[pos] == '\n');
}

void SkipLineEnd(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
}

}  // namespace

// UTF-16 is recognised by its mark alone; DetectEncoding settles the rest. The mark is cut off
// before the text is returned, as it would otherwise stick to the first cell and spoil the first
// name.
std::string DecodeTableText(std::string_view bytes, TableFormat& format) {
  const bool le = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE";
  const bool be = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF";
  if (le || be) {
    format.encoding = le ? TableEncoding::Utf16Le : TableEncoding::Utf16Be;
    std::size_t replaced = 0;
    std::string text = DecodeUtf16(bytes.substr(2), be, replaced);
    if (bytes.size() % 2 != 0) {
      format.warnings.emplace_back(
          "UTF-16 のファイルの長さが奇数です。最後の 1 バイト (半分の文字) は読みませんでした。");
    }
    if (replaced > 0) format.warnings.push_back(ReplacedWarning(replaced));
    return text;
  }
  if (DetectEncoding(bytes) == TextEncoding::Utf8) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      format.encoding = TableEncoding::Utf8Bom;
      return std::string(bytes.substr(kUtf8Bom.size()));
    }
    format.encoding = TableEncoding::Utf8;
    return std::string(bytes);
  }
  format.encoding = TableEncoding::Cp932;
  std::string text = platform::Cp932ToUtf8(bytes);
  // Code page 932 has no U+FFFD: every one is a byte it could not decode.
  if (const std::size_t replaced = CountReplacements(text); replaced > 0) {
    format.warnings.push_back(ReplacedWarning(replaced));
  }
  return text;
}

// Each candidate cuts up to 20 records from the first 64 KiB, and the cell counts are compared.
// With "a;b" and "c;d" as lines, the semicolon counts 2 and 2, the comma 1 and 1, so the semicolon
// wins even when the comma is preferred.
TableSeparator DetectSeparator(std::string_view text, TableSeparator preferred) {
  constexpr std::array<TableSeparator, 3> kCandidates = {TableSeparator::Comma, TableSeparator::Tab,
                                                         TableSeparator::Semicolon};
  constexpr std::size_t kLines = 20;
  // Only the start of the text is looked at: a quote left open must not make
  // the detection read a whole large file.
  text = text.substr(0, std::min<std::size_t>(text.size(), 1 << 16));
  struct Score {
    bool consistent = false;  // every line cut into the same number (> 1) of cells
    std::size_t multiLines = 0;
    std::size_t cells = 0;
  };
  std::array<Score, 3> scores{};
  std::string scratch;
  for (std::size_t k = 0; k < kCandidates.size(); ++k) {
    const char sep = SeparatorChar(kCandidates[k]);
    std::vector<std::size_t> counts;
    std::size_t pos = 0;
    while (counts.size() < kLines && pos < text.size()) {
      if (IsEmptyLineAt(text, pos)) {
        SkipLineEnd(text, pos);
        continue;
      }
      std::size_t n = 0;
      ReadRecord(text, pos, sep, scratch, [&](std::size_t, std::string_view) { ++n; });
      counts.push_back(n);
    }
    Score& s = scores[k];
    for (std::size_t n : counts) {
      if (n > 1) ++s.multiLines;
    }
    s.cells = counts.empty() ? 0 : counts.front();
    // An even count of 1 proves nothing: a separator that does not occur in the text gives it on
    // every line.
    s.consistent = !counts.empty() && counts.front() > 1 &&
                   std::all_of(counts.begin(), counts.end(), [&](std::size_t n) { return n == counts.front(); });
  }
  auto better = [&](std::size_t a, std::size_t b) {  // a strictly better than b
    const Score& x = scores[a];
    const Score& y = scores[b];
    // With no consistent cut on either side, the one that splits more lines wins.
    if (x.consistent != y.consistent) return x.consistent;
    // Two consistent cuts: the preferred one stays.
    return !x.consistent && x.multiLines > y.multiLines;
  };
  // The search starts at the preferred separator and moves only to a strictly better one, which is
  // how a tie goes to it.
  std::size_t best =
      static_cast<std::size_t>(std::find(kCandidates.begin(), kCandidates.end(), preferred) - kCandidates.begin());
  for (std::size_t k = 0; k < kCandidates.size(); ++k) {
    if (better(k, best)) best = k;
  }
  return kCandidates[best];
}

bool SplitTableText(std::string_view text, TableSeparator separator, CellGrid& cells, TableFormat& format,
                    WorkControl* control, std::string& error) {
  const char sep = SeparatorChar(separator);
  format.separator = separator;
  // A comma does not cut cells here, so "1,5;2" is two cells and the comma can be a decimal mark.
  format.decimalComma = separator == TableSeparator::Semicolon;
  std::string scratch;
  std::size_t pos = 0;
  std::size_t nextCheck = 0;
  std::size_t sourceRow = 0;  // a spreadsheet's row: records and empty lines
  bool tooWide = false;
  while (pos < text.size()) {
    // Checked about once per MiB, and only between records: one very long record is read to its
    // end first.
    if (control != nullptr && pos >= nextCheck) {
      if (control->Check()) {
        error = kTableReadCancelledText;
        return false;
      }
      control->SetProgress(static_cast<double>(pos) / static_cast<double>(text.size()));
      nextCheck = pos + (1 << 20);
    }
    if (IsEmptyLineAt(text, pos)) {
      SkipLineEnd(text, pos);
      ++sourceRow;
      continue;
    }
    // The row keeps its place in the source, empty lines counted, so that a header row chosen by
    // number is found: in "a", an empty line, "b", the row of b is 2, counted from 0.
    cells.StartRow(sourceRow++);
    const std::size_t recordStart = pos;
    bool unclosed = false;
    ReadRecord(
        text, pos, sep, scratch,
        [&](std::size_t column, std::string_view cell) {
          // The callback cannot stop ReadRecord, so cells beyond the limit are dropped here and
          // the flag is tested after the record.
          if (column >= kMaxTableColumns) {
            tooWide = true;
            return;
          }
          cells.AddCell(column, cell);
        },
        &unclosed);
    if (unclosed) {
      format.warnings.push_back(
          std::to_string(LineNumberAt(text, recordStart)) +
          " 行目のセルのダブルクォート (\") が閉じていません。ファイルの終わりまでを 1 つのセルとして"
          "読みました。");
    }
    if (tooWide) {
      error = kTooManyColumnsText;
      return false;
    }
    const std::size_t before = cells.RowCount();
    cells.DropLastRowIfBlank();
    if (cells.RowCount() < before) ++format.blankRowsSkipped;
    // Tested after the blank row is dropped, so blank rows do not use up the limit.
    if (!RowsFitDataFile(cells.RowCount(), kRowsAboveDataRead)) {
      error = kTooManyRowsText;
      return false;
    }
  }
  if (control != nullptr) control->SetProgress(1.0);
  return true;
}

}  // namespace mra
