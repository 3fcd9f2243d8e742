/*
 * Reads one sheet of an xlsx workbook held in memory into a CellGrid, or lists its sheet names.
 * OpenWorkbook follows the relationships from the package to the workbook part and on to its
 * sheets; ReadSheet then reads the shared strings, the styles and the chosen sheet, in this order,
 * because the cells refer to the first two by index. Each part is parsed by an XmlEvents class
 * that keeps its place in flags between Start, Text and End, and stops the parse by returning
 * false with its error set. Text goes through ValidUtf8 before it leaves as a name or a cell.
 */
#include "import/xlsx_table.h"

#include <charconv>
#include <cstdint>
#include <new>
#include <unordered_map>

#include "import/number_format.h"
#include "import/office_zip.h"
#include "import/sheet_cells.h"
#include "platform/utf8.h"

namespace mra {

namespace {

// The core holds valid UTF-8 only; XML parts are not checked for it.
std::string ValidUtf8(std::string text) {
  // Valid text, the usual case, is handed back as it is; only other text is rebuilt character by
  // character.
  if (utf8::IsValid(text)) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) utf8::Append(out, utf8::Decode(text, pos));
  return out;
}

// Strings of a workbook escape some characters as _xHHHH_.
std::string UnescapeXString(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      unsigned value = 0;
      const auto r = std::from_chars(text.data() + i + 2, text.data() + i + 6, value, 16);
      if (r.ec == std::errc() && r.ptr == text.data() + i + 6) {
        // A surrogate half cannot be written in UTF-8, so each escaped half becomes U+FFFD.
        utf8::Append(out, (value >= 0xD800 && value <= 0xDFFF) ? utf8::kReplacement : value);
        // Going on behind the closing underscore keeps escaped underscores right: "_x005F_x0041_"
        // gives "_" and then the plain text "x0041_", together the literal "_x0041_".
        i += 7;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

// True only when the whole text is a number of type T: empty text, a leading blank and "12x" all
// fail. On failure `value` is not to be relied on: "12x" has already set it to 12, while an
// overflow leaves it untouched.
template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& folder, std::string_view target) {
  // With the folder "xl/worksheets/", the target "../styles.xml" gives "xl/styles.xml". A target
  // with a leading slash counts from the root of the package and ignores the folder. The result
  // has no leading slash, which is the form zip.Find is given everywhere here.
  std::string path = !target.empty() && target[0] == '/' ? std::string(target.substr(1)) : folder + std::string(target);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      // More ".." than folders stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Collects the text of a string item (<si> of the shared strings, <is> of a
// cell): its own <t>, or the <t> of each run; the phonetic guide (<rPh>,
// furigana) is no part of the text. A text longer than a data file's line
// can hold is refused while it comes in.
class StringItem {
 public:
  // Must be called at the start of each item, as the text of all runs is gathered in one buffer.
  // Then come Start, Text and End for what is inside, and Take at the end.
  void Begin() {
    text_.clear();
    inT_ = false;
    phonetic_ = 0;
  }
  void Start(std::string_view name) {
    // The guide has a <t> of its own, so the depth is kept and a <t> opens only outside of it.
    if (name == "rPh") ++phonetic_;
    if (name == "t" && phonetic_ == 0) inT_ = true;
  }
  void End(std::string_view name) {
    if (name == "rPh" && phonetic_ > 0) --phonetic_;
    if (name == "t") inT_ = false;
  }
  bool Text(std::string_view text, const std::string& part, std::string& error) {
    if (!inT_) return true;
    return AppendCellText(text_, text, part, error);
  }
  // Unescaping waits for the whole text, since an escape may arrive split over two calls of Text.
  // The UTF-8 check comes last and so covers the unescaped text too.
  std::string Take() { return ValidUtf8(UnescapeXString(text_)); }

 private:
  std::string text_;
  bool inT_ = false;
  int phonetic_ = 0;
};

// The same targets under two keys: sheets are found by id, while single parts such as the styles
// are found by what they are. Targets are full paths inside the zip, already resolved.
struct Relationships {
  std::unordered_map<std::string, std::string> targetById;
  std::unordered_map<std::string, std::string> targetByType;  // the last part of the type
};

class RelationshipEvents : public XmlEvents {
 public:
  RelationshipEvents(Relationships& rels, std::string folder) : rels_(rels), folder_(std::move(folder)) {}
  bool Start(std::string_view name, std::string_view /*ns*/, const XmlAttributes& a) override {
    // An external target is an address outside the zip and cannot name a part.
    if (name != "Relationship" || a.Get("TargetMode") == "External") return true;
    const std::string target = ResolveTarget(folder_, a.Get("Target"));
    rels_.targetById[std::string(a.Get("Id"))] = target;
    std::string_view type = a.Get("Type");
    const std::size_t slash = type.rfind('/');
    if (slash != std::string_view::npos) type = type.substr(slash + 1);
    // emplace keeps the first target of a type, whereas an id given twice ends up with its last
    // one. Only the end of the type is kept, such as "styles", so the namespace before it does not
    // matter.
    rels_.targetByType.emplace(std::string(type), target);
    return true;
  }
  bool End(std::string_view /*name*/, std::string_view /*ns*/) override { return true; }
  bool Text(std::string_view /*text*/) override { return true; }

 private:
  Relationships& rels_;
  std::string folder_;
};

// sheetNames and sheetTargets run in parallel: the same index gives a sheet's name and its part.
// `rels` must be filled before the workbook part is parsed, because the targets are looked up
// during that parse.
struct Workbook {
  std::string folder;  // of the workbook part, with a trailing slash
  Relationships rels;
  std::vector<std::string> sheetNames;
  std::vector<std::string> sheetTargets;
  bool date1904 = false;
};

class WorkbookEvents : public XmlEvents {
 public:
  explicit WorkbookEvents(Workbook& book) : book_(book) {}
  bool Start(std::string_view name, std::string_view /*ns*/, const XmlAttributes& a) override {
    if (name == "workbookPr") {
      const std::string_view date1904 = a.Get("date1904");
      // Tells which day the serial numbers of dates count from; it is handed on to SerialText.
      book_.date1904 = date1904 == "1" || date1904 == "true";
    } else if (name == "sheet") {
      const auto it = book_.rels.targetById.find(std::string(a.Get("id")));
      // A chart sheet or a sheet without a part holds no cells.
      if (it == book_.rels.targetById.end()) return true;
      book_.sheetNames.push_back(ValidUtf8(std::string(a.Get("name"))));
      book_.sheetTargets.push_back(it->second);
    }
    return true;
  }
  bool End(std::string_view /*name*/, std::string_view /*ns*/) override { return true; }
  bool Text(std::string_view /*text*/) override { return true; }

 private:
  Workbook& book_;
};

// Parses a part that may be missing (relationships): false only when it is
// there and cannot be read.
bool ParseOptional(const OfficeZip& zip, const std::string& name, XmlEvents& events, std::string& error) {
  // A missing part counts as success and leaves `events` untouched, so the caller's defaults stay
  // in force.
  const std::optional<std::uint64_t> entry = zip.Find(name);
  return !entry || zip.Parse(*entry, events, nullptr, 0, 0, error);
}

// Finds the workbook part through the package's relationships, falling back to the usual path,
// then reads that part's own relationships and last the part itself. On success there is at least
// one sheet, which lets ReadXlsxTable take index 0 without a test.
bool OpenWorkbook(const OfficeZip& zip, Workbook& book, std::string& error) {
  Relationships top;
  RelationshipEvents topEvents(top, "");
  if (!ParseOptional(zip, "_rels/.rels", topEvents, error)) return false;
  std::string workbookPath = "xl/workbook.xml";
  if (auto it = top.targetByType.find("officeDocument"); it != top.targetByType.end()) workbookPath = it->second;
  const std::size_t slash = workbookPath.rfind('/');
  book.folder = slash == std::string::npos ? "" : workbookPath.substr(0, slash + 1);
  // For "xl/workbook.xml" the folder is "xl/" and this gives "xl/_rels/workbook.xml.rels". A
  // workbook at the root has an empty folder and its whole path is the file name.
  const std::string relsPath =
      book.folder + "_rels/" + workbookPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
  RelationshipEvents relsEvents(book.rels, book.folder);
  if (!ParseOptional(zip, relsPath, relsEvents, error)) return false;
  const std::optional<std::uint64_t> entry = zip.Find(workbookPath);
  if (!entry) {
    error = "xlsx ファイルとして読めません。";
    return false;
  }
  WorkbookEvents events(book);
  if (!zip.Parse(*entry, events, nullptr, 0, 0, error)) return false;
  if (book.sheetNames.empty()) {
    error = "xlsx ファイルにシートがありません。";
    return false;
  }
  return true;
}

// The shared strings in one buffer: a workbook of many short strings costs
// their text and one offset each.
struct SharedStrings {
  std::string text;
  std::vector<std::size_t> ends;
  // `i` must be below ends.size(). For the strings "ab", "" and "c" the ends are 2, 2 and 3: At(1)
  // is empty and At(2) runs from 2 to 3.
  std::string_view At(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(from, ends[i] - from);
  }
};

// Appends each <si> to the shared buffer when it closes. Cells name a string by its position, so
// an empty item must add its offset too, or every later index would point to the wrong text.
class SharedStringEvents : public XmlEvents {
 public:
  SharedStringEvents(SharedStrings& strings, std::string part) : strings_(strings), part_(std::move(part)) {}
  bool Start(std::string_view name, std::string_view /*ns*/, const XmlAttributes& /*attributes*/) override {
    if (name == "si") {
      item_.Begin();
      inItem_ = true;
    } else if (inItem_) {
      item_.Start(name);
    }
    return true;
  }
  bool End(std::string_view name, std::string_view /*ns*/) override {
    if (!inItem_) return true;
    if (name != "si") {
      item_.End(name);
      return true;
    }
    inItem_ = false;
    const std::string text = item_.Take();
    // What the strings hold counts against the largest table, one offset
    // each included: unused strings cost memory too.
    held_ += text.size() + sizeof(std::size_t);
    // Tested before the text is appended, so the buffer does not grow past the limit.
    if (held_ > kMaxTableTextBytes) {
      error = kTableTooLargeText;
      return false;
    }
    strings_.text += text;
    strings_.ends.push_back(strings_.text.size());
    return true;
  }
  bool Text(std::string_view text) override { return !inItem_ || item_.Text(text, part_, error); }

 private:
  SharedStrings& strings_;
  std::string part_;
  StringItem item_;
  bool inItem_ = false;
  std::uint64_t held_ = 0;
};

// For each cell style (the s attribute), what its number format shows.
class StyleEvents : public XmlEvents {
 public:
  bool Start(std::string_view name, std::string_view /*ns*/, const XmlAttributes& a) override {
    if (name == "numFmt") {
      int id = 0;
      // The codes must be known before the <xf> entries that use them, as each entry is classified
      // the moment it is met.
      if (ParseWhole(a.Get("numFmtId"), id)) codes_[id] = std::string(a.Get("formatCode"));
    } else if (name == "cellXfs") {
      inCellXfs_ = true;
    } else if (name == "xf" && inCellXfs_) {
      int id = 0;
      ParseWhole(a.Get("numFmtId"), id);
      const auto it = codes_.find(id);
      // An id without a code in the file is a built-in format, so the classifier gets the id and
      // an empty code.
      kinds.push_back(ClassifyNumberFormat(id, it == codes_.end() ? std::string_view() : std::string_view(it->second)));
    }
    return true;
  }
  bool End(std::string_view name, std::string_view /*ns*/) override {
    if (name == "cellXfs") inCellXfs_ = false;
    return true;
  }
  bool Text(std::string_view /*text*/) override { return true; }

  std::vector<NumberFormatKind> kinds;

 private:
  std::unordered_map<int, std::string> codes_;
  bool inCellXfs_ = false;
};

// "2024-01-05T00:00:00" (a cell of type d) -> "2024/01/05"; with a time of
// day other than midnight "2024/01/05 13:45:00".
std::string IsoDateText(std::string_view iso) {
  if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-') {
    std::string out(iso.substr(0, 10));
    out[4] = '/';
    out[7] = '/';
    if (iso.size() >= 19 && iso[10] == 'T' && iso[13] == ':' && iso[16] == ':' && iso.substr(11, 8) != "00:00:00") {
      const std::string_view hours = iso.substr(11, 2);
      out += ' ';
      out += hours[0] == '0' ? hours.substr(1) : hours;
      out += iso.substr(13, 6);
    }
    return out;
  }
  return std::string(iso);
}

// The cells of a sheet's <sheetData>, placed by their references.
class SheetEvents : public XmlEvents {
 public:
  SheetEvents(std::string part, const SharedStrings& shared, const std::vector<NumberFormatKind>& styleKinds,
              bool date1904, WorkControl* control)
      : part_(std::move(part)),
        shared_(shared),
        styleKinds_(styleKinds),
        date1904_(date1904),
        control_(control),
        placed_(part_) {}

  bool Start(std::string_view name, std::string_view /*ns*/, const XmlAttributes& a) override {
    // Inside a cell only <v> and <is> open a text. A formula's <f> sets no flag, so Text drops its
    // content and the cached value alone is read.
    if (inCell_) {
      if (name == "v") {
        inValue_ = true;
      } else if (name == "is") {
        inInline_ = true;
        item_.Begin();
      } else if (inInline_) {
        item_.Start(name);
      }
      return true;
    }
    if (name == "sheetData") {
      inData_ = true;
    } else if (inData_ && name == "row") {
      return StartRow(a);
    } else if (inRow_ && name == "c") {
      return StartCell(a);
    }
    return true;
  }

  bool End(std::string_view name, std::string_view /*ns*/) override {
    if (inCell_) {
      if (name == "c") return EndCell();
      if (name == "v") inValue_ = false;
      // The flag falls before the next line, so the closing <is> itself is not passed to the item.
      if (name == "is") inInline_ = false;
      if (inInline_) item_.End(name);
      return true;
    }
    if (name == "row" && inRow_) {
      inRow_ = false;
      // Asked once every 256 rows, which keeps the cost of the check small.
      if (control_ != nullptr && (++rowsSeen_ % 256) == 0 && control_->Check()) {
        error = kTableReadCancelledText;
        return false;
      }
      return placed_.EndRow(error);
    }
    if (name == "sheetData") inData_ = false;
    return true;
  }

  bool Text(std::string_view text) override {
    if (inValue_) return AppendCellText(value_, text, part_, error);
    if (inInline_) return item_.Text(text, part_, error);
    return true;
  }

  // To be called once, after the whole part was parsed without an error.
  bool Finish(CellGrid& cells, std::string& finishError) { return placed_.Finish(cells, finishError); }

 private:
  std::string part_;
  const SharedStrings& shared_;
  const std::vector<NumberFormatKind>& styleKinds_;
  bool date1904_;
  WorkControl* control_;
  // Declared after part_, because members are initialised in this order and the constructor builds
  // placed_ from part_.
  SheetCells placed_;
  StringItem item_;
  std::string value_;
  std::string type_;
  std::string style_;
  std::string ref_;
  // Rows and columns are counted from 0 here; the file and the messages count rows from 1.
  // nextRow_ and nextColumn_ are the places taken by a row or cell that names none.
  std::uint32_t row_ = 0;
  std::uint32_t nextRow_ = 0;
  std::uint32_t nextColumn_ = 0;
  std::uint32_t column_ = 0;
  std::size_t rowsSeen_ = 0;
  bool inData_ = false;
  bool inRow_ = false;
  bool rowStarted_ = false;
  bool inCell_ = false;
  bool inValue_ = false;
  bool inInline_ = false;

  // A row's number from its r attribute, else from its first cell's
  // reference (the row is started there), else the one after the row before.
  bool StartRow(const XmlAttributes& a) {
    inRow_ = true;
    nextColumn_ = 0;
    rowStarted_ = false;
    const std::string_view r = a.Get("r");
    // No row is started yet: StartCell does it once the first cell shows where the row lies.
    if (r.empty()) return true;
    std::uint32_t number = 0;
    if (!ParseWhole(r, number) || number == 0 || number > kSheetRows) {
      error = "行の番号「" + ValidUtf8(std::string(r)) + "」が正しくありません (" + part_ + ")。";
      return false;
    }
    return BeginRow(number - 1);
  }

  bool BeginRow(std::uint32_t row) {
    row_ = row;
    nextRow_ = row + 1;
    rowStarted_ = true;
    return placed_.StartRow(row, error);
  }

  // Settles the cell's place before its value arrives. In a row without a number, a first cell C5
  // starts row 4, and a cell after it without a reference goes to the column behind C. A cell
  // whose reference names another row than the one it stands in refuses the sheet, since either
  // place could be the wrong one.
  bool StartCell(const XmlAttributes& a) {
    inCell_ = true;
    value_.clear();
    type_ = a.Get("t");
    style_ = a.Get("s");
    ref_ = a.Get("r");
    column_ = nextColumn_;
    if (!ref_.empty()) {
      std::uint32_t refRow = 0;
      if (!ParseCellReference(ref_, column_, refRow)) {
        error = "セルの位置「" + ValidUtf8(ref_) + "」が正しくありません (" + part_ + ")。";
        return false;
      }
      if (!rowStarted_) {
        if (!BeginRow(refRow)) return false;
      } else if (refRow != row_) {
        error = "セル " + ValidUtf8(ref_) + " が行 " + std::to_string(row_ + 1) + " の中にあります (" + part_ + ")。";
        return false;
      }
    } else if (!rowStarted_ && !BeginRow(nextRow_)) {
      return false;
    }
    return true;
  }

  bool EndCell() {
    inCell_ = false;
    inValue_ = false;
    inInline_ = false;
    // Moves on from where the cell really was, so cells without references follow the last one
    // placed.
    nextColumn_ = column_ + 1;
    const std::string text = CellText();
    return placed_.AddCell(column_, text, error);
  }

  std::string CellText() {
    if (type_ == "inlineStr") return item_.Take();
    const std::string_view v = value_;
    if (type_ == "s") {
      std::size_t index = 0;
      // A broken or too large index gives an empty cell and does not stop the reading.
      if (!ParseWhole(v, index) || index >= shared_.ends.size()) return {};
      return std::string(shared_.At(index));
    }
    if (type_ == "str" || type_ == "e") return ValidUtf8(UnescapeXString(v));
    if (type_ == "b") return v == "1" || v == "true" ? "1" : "0";
    if (type_ == "d") return ValidUtf8(IsoDateText(v));
    // A number, shown as a date or a time when its style's format is one.
    std::size_t style = 0;
    // A cell without a style, or with one beyond the list, keeps its number as written. The list
    // is empty when the styles could not be read, so all numbers then take this way.
    if (!style_.empty() && !v.empty() && ParseWhole(std::string_view(style_), style) && style < styleKinds_.size() &&
        styleKinds_[style] != NumberFormatKind::Number) {
      double serial = 0;
      if (ParseWhole(v, serial)) {
        std::string date = SerialText(serial, styleKinds_[style], date1904_);
        // No date text for this number: fall through to the digits of the file.
        if (!date.empty()) return date;
      }
    }
    return ValidUtf8(std::string(v));
  }
};

// The two numbers given to each parse are its share of the progress: shared strings up to 0.1, the
// sheet from there to 1.0. The styles get no share of their own.
bool ReadSheet(const OfficeZip& zip, const Workbook& book, std::size_t chosen, CellGrid& cells, WorkControl* control,
               std::string& error) {
  SharedStrings shared;
  std::string sharedPath = book.folder + "sharedStrings.xml";
  if (auto it = book.rels.targetByType.find("sharedStrings"); it != book.rels.targetByType.end()) {
    sharedPath = it->second;
  }
  if (const std::optional<std::uint64_t> entry = zip.Find(sharedPath)) {
    SharedStringEvents events(shared, sharedPath);
    if (!zip.Parse(*entry, events, control, 0.0, 0.1, error)) return false;
  }
  StyleEvents styles;
  std::string stylesPath = book.folder + "styles.xml";
  if (auto it = book.rels.targetByType.find("styles"); it != book.rels.targetByType.end()) stylesPath = it->second;
  if (const std::optional<std::uint64_t> entry = zip.Find(stylesPath)) {
    // Styles that cannot be read only lose the dates.
    std::string ignored;
    if (!zip.Parse(*entry, styles, control, 0.1, 0.1, ignored)) {
      // Being stopped or out of memory is no fault of the styles and must still end the reading.
      if (ignored == kTableReadCancelledText || ignored == kTableOutOfMemoryText) {
        error = ignored;
        return false;
      }
      // Drops the entries gathered before the failure, so that no dates appear for some styles and
      // plain numbers for others.
      styles.kinds.clear();
    }
  }
  const std::string& part = book.sheetTargets[chosen];
  const std::optional<std::uint64_t> entry = zip.Find(part);
  // Unlike the shared strings and the styles, the sheet itself is not optional.
  if (!entry) {
    error = zip.DamagedText(part);
    return false;
  }
  SheetEvents events(part, shared, styles.kinds, book.date1904, control);
  if (!zip.Parse(*entry, events, control, 0.1, 1.0, error)) return false;
  return events.Finish(cells, error);
}

}  // namespace

bool ReadXlsxSheetNames(std::string_view bytes, std::vector<std::string>& sheets, std::string& error) {
  try {
    OfficeZip zip(bytes, "xlsx");
    if (!zip.Open(error)) return false;
    Workbook book;
    if (!OpenWorkbook(zip, book, error)) return false;
    sheets = book.sheetNames;
    return true;
  } catch (const std::bad_alloc&) {
    error = kTableOutOfMemoryText;
    return false;
  }
}

bool ReadXlsxTable(std::string_view bytes, const std::string& sheet, CellGrid& cells, TableFormat& format,
                   WorkControl* control, std::string& error) {
  try {
    format.kind = TableKind::Xlsx;
    OfficeZip zip(bytes, "xlsx");
    if (!zip.Open(error)) return false;
    Workbook book;
    if (!OpenWorkbook(zip, book, error)) return false;
    // Filled before the sheet is looked up, so the caller has the list of names even when the
    // wanted one does not exist.
    format.sheets = book.sheetNames;
    std::size_t chosen = 0;
    if (!sheet.empty()) {
      while (chosen < book.sheetNames.size() && book.sheetNames[chosen] != sheet) ++chosen;
      // The name must match byte for byte; with equal names the first sheet is taken.
      if (chosen == book.sheetNames.size()) {
        error = "シート「" + sheet + "」がありません。";
        return false;
      }
    }
    format.sheet = book.sheetNames[chosen];
    return ReadSheet(zip, book, chosen, cells, control, error);
  } catch (const std::bad_alloc&) {
    // Drops whatever was stored so far, so a failure for lack of memory leaves no partial table.
    cells = CellGrid();
    error = kTableOutOfMemoryText;
    return false;
  }
}

}  // namespace mra
