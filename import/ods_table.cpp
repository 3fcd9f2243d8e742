/*
 * Reads one sheet of an .ods workbook into a cell grid by following the start, end and text events
 * of content.xml. The event handler collects the name of every top-level table, but gathers cells
 * just for the chosen one, ignoring nested tables and annotations. A cell's text is settled when
 * the cell ends, its row is held until the row ends, and then the row is placed as often as its
 * repeat says. Value attributes win over the paragraphs, with dates and durations converted by
 * strict parsers that answer with an empty text when the input does not fit.
 */
#include "import/ods_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>

#include "import/number_format.h"
#include "import/office_zip.h"
#include "import/sheet_cells.h"

namespace mra {

namespace {

constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* kContentPart = "content.xml";

// A repeat count; 1 when absent, 0 when it is no positive number.
std::uint64_t RepeatOf(std::string_view text) {
  if (text.empty()) return 1;
  std::uint64_t n = 0;
  // The whole text must be digits: a sign, a blank, trailing characters or a number too large for
  // 64 bits gives 0, which rows and cells treat as damage.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return 0;
  return n;
}

// The tables of content.xml: every table's name, the chosen one's cells.
class ContentEvents : public XmlEvents {
 public:
  // The wanted name and the name list are kept by reference, so both must outlive this object.
  ContentEvents(const std::string& wanted, std::vector<std::string>& names, WorkControl* control)
      : wanted_(wanted), names_(names), control_(control), placed_(kContentPart) {}

  bool Start(std::string_view name, std::string_view ns, const XmlAttributes& a) override {
    if (ns == kTableNs && name == "table") {
      // Tables can stand inside cells; the depth keeps inner ones out of the names and out of the
      // grid.
      if (++tableDepth_ == 1) {
        names_.emplace_back(a.Get("name", kTableNs));
        // The first match is taken and found_ blocks later ones, so a second table of the same
        // name adds its name but no cells.
        active_ = !found_ && (wanted_.empty() || names_.back() == wanted_);
        if (active_) found_ = true;
        row_ = 0;
      }
      return true;
    }
    if (!active_ || tableDepth_ != 1) return true;
    if (inCell_) {
      // Once inside an annotation, elements of any namespace raise the count and their ends lower
      // it, so it returns to 0 exactly at the annotation's own end.
      if (annotation_ > 0 || (ns == kOfficeNs && name == "annotation")) {
        ++annotation_;
      } else if (ns == kTextNs) {
        return TextElement(name, a);
      }
      return true;
    }
    if (ns != kTableNs) return true;
    // The parent element is not looked at, so rows wrapped in a group or header element are taken
    // like the others.
    if (name == "table-row") {
      rowRepeat_ = RepeatOf(a.Get("number-rows-repeated", kTableNs));
      if (rowRepeat_ == 0) return Damaged();
      rowCells_.clear();
      column_ = 0;
      inRow_ = true;
    } else if (inRow_ && (name == "table-cell" || name == "covered-table-cell")) {
      columnRepeat_ = RepeatOf(a.Get("number-columns-repeated", kTableNs));
      if (columnRepeat_ == 0) return Damaged();
      value_ = ValueOf(a);
      // A date or time that cannot be converted gives an empty value, and the cell then falls back
      // to its paragraphs.
      hasValue_ = !value_.empty();
      text_.clear();
      paragraphs_ = 0;
      inParagraph_ = 0;
      inCell_ = true;
    }
    return true;
  }

  bool End(std::string_view name, std::string_view ns) override {
    if (ns == kTableNs && name == "table") {
      if (--tableDepth_ == 0) active_ = false;
      return true;
    }
    if (!active_ || tableDepth_ != 1) return true;
    if (inCell_) {
      if (annotation_ > 0) {
        --annotation_;
        return true;
      }
      if (ns == kTableNs && (name == "table-cell" || name == "covered-table-cell")) return EndCell();
      if (ns == kTextNs && (name == "p" || name == "h") && inParagraph_ > 0) --inParagraph_;
      return true;
    }
    if (ns == kTableNs && name == "table-row" && inRow_) return EndRow();
    return true;
  }

  bool Text(std::string_view text) override {
    // Text outside a paragraph, such as the indentation between elements, is not part of the cell.
    if (!inCell_ || annotation_ > 0 || inParagraph_ == 0 || hasValue_) return true;
    return AppendCellText(text_, text, kContentPart, error);
  }

  bool Found() const { return found_; }
  bool Finish(CellGrid& cells, std::string& finishError) { return placed_.Finish(cells, finishError); }

 private:
  const std::string& wanted_;
  std::vector<std::string>& names_;
  WorkControl* control_;
  SheetCells placed_;
  struct Cell {
    std::uint32_t column;
    std::uint32_t count;  // the cell's repeat
    std::string text;
  };
  // The non-empty cells of the open row, in column order, kept so that a repeated row can be
  // placed again without parsing it again.
  std::vector<Cell> rowCells_;
  std::string value_;
  std::string text_;
  // Row and column are counted from 0 and name the place of the next row or cell; they move on by
  // the repeat when one ends.
  std::uint64_t row_ = 0;
  std::uint64_t column_ = 0;
  std::uint64_t rowRepeat_ = 1;
  std::uint64_t columnRepeat_ = 1;
  std::size_t rowsSeen_ = 0;
  int tableDepth_ = 0;
  int annotation_ = 0;
  // Counts the paragraphs begun in this cell, to know when a line end is due, while inParagraph_
  // tells whether one is open now.
  int paragraphs_ = 0;
  int inParagraph_ = 0;
  bool active_ = false;
  bool found_ = false;
  bool inRow_ = false;
  bool inCell_ = false;
  bool hasValue_ = false;

  bool Damaged() {
    error = "ods ファイルが壊れています (" + std::string(kContentPart) + ")。";
    return false;
  }

  // The text a cell's value attributes give it; empty for a text cell.
  static std::string ValueOf(const XmlAttributes& a) {
    const std::string_view type = a.Get("value-type", kOfficeNs);
    if (type == "float" || type == "percentage" || type == "currency") return std::string(a.Get("value", kOfficeNs));
    if (type == "date") return OdsDateText(a.Get("date-value", kOfficeNs));
    if (type == "time") return OdsTimeText(a.Get("time-value", kOfficeNs));
    if (type == "boolean") {
      const std::string_view b = a.Get("boolean-value", kOfficeNs);
      return b == "true" || b == "1" ? "1" : "0";
    }
    return {};
  }

  bool TextElement(std::string_view name, const XmlAttributes& a) {
    if (hasValue_) return true;
    if (name == "p" || name == "h") {
      ++inParagraph_;
      // Paragraphs of one cell are lines of its text.
      if (paragraphs_++ > 0) return AppendCellText(text_, "\n", kContentPart, error);
      return true;
    }
    if (inParagraph_ == 0) return true;
    if (name == "s") {
      const std::uint64_t count = RepeatOf(a.Get("c", kTextNs));
      // The count comes from the file, so a huge one is cut to one byte over the cell limit before
      // the string is built.
      if (count > kMaxCellBytes) return AppendCellText(text_, std::string(kMaxCellBytes + 1, ' '), kContentPart, error);
      return AppendCellText(text_, std::string(static_cast<std::size_t>(count == 0 ? 1 : count), ' '), kContentPart,
                            error);
    }
    if (name == "tab") return AppendCellText(text_, "\t", kContentPart, error);
    if (name == "line-break") return AppendCellText(text_, "\n", kContentPart, error);
    return true;
  }

  bool EndCell() {
    inCell_ = false;
    const std::string& text = hasValue_ ? value_ : text_;
    // An empty cell just moves the column on, so trailing repeats of blanks may run past the
    // sheet's width without an error.
    if (!text.empty()) {
      if (column_ + columnRepeat_ > kSheetColumns) {
        error = kTooManyColumnsText;
        return false;
      }
      // With column_ 2 and a repeat of 3, one entry covers columns 2, 3 and 4, and the next cell
      // starts at 5.
      rowCells_.push_back({static_cast<std::uint32_t>(column_), static_cast<std::uint32_t>(columnRepeat_), text});
    }
    column_ += columnRepeat_;
    return true;
  }

  bool EndRow() {
    inRow_ = false;
    // Cancellation is polled once in 256 row elements; a repeated row counts once.
    if (control_ != nullptr && (++rowsSeen_ % 256) == 0 && control_->Check()) {
      error = kTableReadCancelledText;
      return false;
    }
    if (!rowCells_.empty()) {
      // At row_ 4 a repeat of 3 fills rows 4, 5 and 6. The limit is tested for each copy, so a
      // count that is too large stops at the first row outside the sheet.
      for (std::uint64_t k = 0; k < rowRepeat_; ++k) {
        if (row_ + k >= kSheetRows) {
          error = kTooManyRowsText;
          return false;
        }
        if (!placed_.StartRow(static_cast<std::uint32_t>(row_ + k), error)) return false;
        for (const Cell& c : rowCells_) {
          for (std::uint32_t n = 0; n < c.count; ++n) {
            if (!placed_.AddCell(c.column + n, c.text, error)) return false;
          }
        }
        if (!placed_.EndRow(error)) return false;
      }
    }
    // Rows without content reach this step directly, so a huge repeat of them costs one addition.
    row_ += rowRepeat_;
    return true;
  }
};

// Callers must test the result: with trailing characters, value already holds the leading number
// although the parse fails.
bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

std::string OdsTimeText(std::string_view duration) {
  // PnDTnHnMn(.n)S, each part optional.
  if (duration.empty() || duration[0] != 'P') return {};
  double seconds = 0;
  bool inTime = false;
  bool any = false;
  std::size_t i = 1;
  while (i < duration.size()) {
    if (duration[i] == 'T') {
      inTime = true;
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < duration.size() && ((duration[i] >= '0' && duration[i] <= '9') || duration[i] == '.')) ++i;
    // A unit without a number, or a number without a unit, makes the whole duration unreadable.
    if (i == start || i == duration.size()) return {};
    double n = 0;
    const auto r = std::from_chars(duration.data() + start, duration.data() + i, n);
    if (r.ec != std::errc() || r.ptr != duration.data() + i) return {};
    const char unit = duration[i++];
    // The T decides what M means: after it minutes, before it months. Months and years have no
    // fixed length in seconds, so they end in the empty result.
    if (!inTime && unit == 'D') {
      seconds += n * 86400;
    } else if (inTime && unit == 'H') {
      seconds += n * 3600;
    } else if (inTime && unit == 'M') {
      seconds += n * 60;
    } else if (inTime && unit == 'S') {
      seconds += n;
    } else {
      return {};
    }
    any = true;
  }
  // A bare P or PT has no part and is refused. The upper bound keeps the rounded value within 64
  // bits.
  if (!any || !(seconds < 1e15)) return {};
  // Rounding the sum lets seconds carry: PT59M59.6S is 3599.6, becomes 3600 and shows as 1:00:00.
  const auto total = static_cast<std::int64_t>(std::llround(seconds));
  return TimeText(total / 3600, static_cast<unsigned>(total / 60 % 60), static_cast<unsigned>(total % 60));
}

std::string OdsDateText(std::string_view date) {
  // yyyy-mm-dd, then optionally Thh:mm:ss(.f).
  if (date.size() < 10 || date[4] != '-' || date[7] != '-') return {};
  std::uint64_t year = 0, month = 0, day = 0;
  if (!ParseUnsigned(date.substr(0, 4), year) || !ParseUnsigned(date.substr(5, 2), month) ||
      !ParseUnsigned(date.substr(8, 2), day) || month < 1 || month > 12 || day < 1 || day > 31) {
    return {};
  }
  std::string text =
      DateText(static_cast<std::int64_t>(year), static_cast<unsigned>(month), static_cast<unsigned>(day));
  if (date.size() == 10) return text;
  std::uint64_t h = 0, m = 0;
  double s = 0;
  if (date.size() < 19 || date[10] != 'T' || date[13] != ':' || date[16] != ':' ||
      !ParseUnsigned(date.substr(11, 2), h) || !ParseUnsigned(date.substr(14, 2), m)) {
    return {};
  }
  // Runs to the end of the text, so a zone mark such as Z after the seconds makes the value
  // unreadable.
  const std::string_view secondsText = date.substr(17);
  const auto r = std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), s);
  if (r.ec != std::errc() || r.ptr != secondsText.data() + secondsText.size()) return {};
  // For 23:59:59.7 the seconds round to 60 and the sum is 86400, which the cap below turns into
  // 23:59:59.
  const auto inDay = static_cast<std::int64_t>(h * 3600 + m * 60) + static_cast<std::int64_t>(std::llround(s));
  // A time that rounds to the next midnight stays on its day: the day is
  // what the cell names.
  const std::int64_t shown = std::min<std::int64_t>(inDay, 86399);
  // A fraction that rounds down to midnight also shows the date alone.
  if (shown == 0) return text;
  return text + " " + TimeText(shown / 3600, static_cast<unsigned>(shown / 60 % 60), static_cast<unsigned>(shown % 60));
}

bool ReadOdsTable(std::string_view bytes, const std::string& sheet, CellGrid& cells, TableFormat& format,
                  WorkControl* control, std::string& error) {
  try {
    format.kind = TableKind::Ods;
    OfficeZip zip(bytes, "ods");
    if (!zip.Open(error)) return false;
    const std::optional<std::uint64_t> content = zip.Find(kContentPart);
    if (!content) {
      error = "ods ファイルとして読めません。";
      return false;
    }
    // Filled by the events through a reference, so it is declared before them.
    std::vector<std::string> names;
    ContentEvents events(sheet, names, control);
    if (!zip.Parse(*content, events, control, 0.0, 1.0, error)) return false;
    // Set before the sheet is looked for, so the caller gets the names even when the wanted one is
    // missing.
    format.sheets = names;
    if (names.empty()) {
      error = "ods ファイルにシートがありません。";
      return false;
    }
    if (!events.Found()) {
      error = "シート「" + sheet + "」がありません。";
      return false;
    }
    // With no name given, the events took the first top-level table, which is also the first name.
    format.sheet = sheet.empty() ? names.front() : sheet;
    return events.Finish(cells, error);
  } catch (const std::bad_alloc&) {
    // Drops cells already placed, so that running out of memory leaves no partial table.
    cells = CellGrid();
    error = kTableOutOfMemoryText;
    return false;
  }
}

}  // namespace mra
