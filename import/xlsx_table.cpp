#include "import/xlsx_table.h"

#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>

#include "import/number_format.h"
#include "import/sheet_cells.h"
#include "platform/utf8.h"

namespace mra {

namespace {

constexpr const char* kNotWorkbookText = "xlsx ファイルとして読めません。";
constexpr const char* kDamagedText = "xlsx ファイルが壊れています。";
// A part larger than this is refused: a sheet of 32,767 rows of 200 numbers
// is about a quarter of it.
constexpr std::uint64_t kMaxPartBytes = std::uint64_t{1} << 30;

// The core holds valid UTF-8 only; XML parts are not checked for it.
std::string ValidUtf8(std::string text) {
  if (utf8::IsValid(text)) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) utf8::Append(out, utf8::Decode(text, pos));
  return out;
}

// The name of an entry the zip holds twice (compared without case, as part
// names are), empty when none: programs differ in which of the two they read.
std::string RepeatedEntry(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::unordered_set<std::string> seen;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    std::string key(name);
    for (char& ch : key) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    if (!seen.insert(std::move(key)).second) return ValidUtf8(name);
  }
  return {};
}

struct ZipCloser {
  void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle OpenZip(std::string_view bytes, std::string& error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  if (source == nullptr) {
    zip_error_fini(&zipError);
    error = kNotWorkbookText;
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zipError);
  if (archive == nullptr) zip_source_free(source);
  zip_error_fini(&zipError);
  ZipHandle handle(archive);
  if (!handle) {
    error = kNotWorkbookText;
    return nullptr;
  }
  if (const std::string repeated = RepeatedEntry(archive); !repeated.empty()) {
    error = "xlsx ファイルに同じ名前の部分「" + repeated +
            "」が二つあります。二つのプログラムが別の表に読むため、取り込みません。";
    return nullptr;
  }
  return handle;
}

enum class PartStatus { Read, Missing, Failed, Cancelled };

PartStatus ReadPart(zip_t* archive, const std::string& name, std::string& out, WorkControl* control) {
  out.clear();
  zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return PartStatus::Missing;
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) return PartStatus::Failed;
  char buffer[1 << 16];
  PartStatus status = PartStatus::Read;
  for (;;) {
    if (control != nullptr && control->Check()) {
      status = PartStatus::Cancelled;
      break;
    }
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      status = PartStatus::Failed;
      break;
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::uint64_t>(n) > kMaxPartBytes) {
      status = PartStatus::Failed;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  zip_fclose(file);
  return status;
}

// Element and attribute names without their namespace prefix: some writers
// put every element of a part under a prefix (x:row).
std::string_view LocalName(const char* name) {
  std::string_view n(name);
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node Child(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c.name()) == name) return c;
  }
  return {};
}

std::string_view Attribute(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (LocalName(a.name()) == name) return a.value();
  }
  return {};
}

// The root element, whatever its prefix.
pugi::xml_node Root(const pugi::xml_document& doc) { return doc.document_element(); }

bool Parse(pugi::xml_document& doc, std::string& text) {
  const unsigned options = pugi::parse_default | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;
  return static_cast<bool>(doc.load_buffer_inplace(text.data(), text.size(), options, pugi::encoding_utf8));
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
        utf8::Append(out, (value >= 0xD800 && value <= 0xDFFF) ? utf8::kReplacement : value);
        i += 7;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

// The text of a string item (<si> or <is>): its own <t>, or the <t> of each
// run; the phonetic guide (<rPh>, furigana) is not part of the text.
std::string StringItemText(pugi::xml_node item) {
  std::string text;
  for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = LocalName(c.name());
    if (name == "t") {
      text += c.text().get();
    } else if (name == "r") {
      text += Child(c, "t").text().get();
    }
  }
  return UnescapeXString(text);
}

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& folder, std::string_view target) {
  std::string path = !target.empty() && target[0] == '/' ? std::string(target.substr(1)) : folder + std::string(target);
  // Resolve "../" and "./".
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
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

struct Relationships {
  std::unordered_map<std::string, std::string> targetById;
  std::unordered_map<std::string, std::string> targetByType;  // the last part of the type
};

Relationships ReadRelationships(zip_t* archive, const std::string& relsPath, const std::string& folder) {
  Relationships rels;
  std::string text;
  if (ReadPart(archive, relsPath, text, nullptr) != PartStatus::Read) return rels;
  pugi::xml_document doc;
  if (!Parse(doc, text)) return rels;
  for (pugi::xml_node r = Root(doc).first_child(); r; r = r.next_sibling()) {
    if (LocalName(r.name()) != "Relationship") continue;
    if (Attribute(r, "TargetMode") == "External") continue;
    const std::string target = ResolveTarget(folder, Attribute(r, "Target"));
    rels.targetById[std::string(Attribute(r, "Id"))] = target;
    std::string_view type = Attribute(r, "Type");
    type = type.substr(type.rfind('/') == std::string_view::npos ? 0 : type.rfind('/') + 1);
    rels.targetByType.emplace(std::string(type), target);
  }
  return rels;
}

struct Workbook {
  std::string folder;  // of the workbook part, with a trailing slash
  Relationships rels;
  std::vector<std::string> sheetNames;
  std::vector<std::string> sheetTargets;
  bool date1904 = false;
};

bool OpenWorkbook(zip_t* archive, Workbook& book, std::string& error) {
  const Relationships top = ReadRelationships(archive, "_rels/.rels", "");
  std::string workbookPath = "xl/workbook.xml";
  if (auto it = top.targetByType.find("officeDocument"); it != top.targetByType.end()) workbookPath = it->second;
  const std::size_t slash = workbookPath.rfind('/');
  book.folder = slash == std::string::npos ? "" : workbookPath.substr(0, slash + 1);
  const std::string relsPath =
      book.folder + "_rels/" + workbookPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
  book.rels = ReadRelationships(archive, relsPath, book.folder);
  std::string text;
  if (ReadPart(archive, workbookPath, text, nullptr) != PartStatus::Read) {
    error = kNotWorkbookText;
    return false;
  }
  pugi::xml_document doc;
  if (!Parse(doc, text)) {
    error = kDamagedText;
    return false;
  }
  const pugi::xml_node root = Root(doc);
  const std::string_view date1904 = Attribute(Child(root, "workbookPr"), "date1904");
  book.date1904 = date1904 == "1" || date1904 == "true";
  for (pugi::xml_node s = Child(root, "sheets").first_child(); s; s = s.next_sibling()) {
    if (LocalName(s.name()) != "sheet") continue;
    const auto it = book.rels.targetById.find(std::string(Attribute(s, "id")));
    // A chart sheet or a sheet without a part holds no cells.
    if (it == book.rels.targetById.end()) continue;
    book.sheetNames.push_back(ValidUtf8(std::string(Attribute(s, "name"))));
    book.sheetTargets.push_back(it->second);
  }
  if (book.sheetNames.empty()) {
    error = "xlsx ファイルにシートがありません。";
    return false;
  }
  return true;
}

std::vector<std::string> ReadSharedStrings(zip_t* archive, const Workbook& book, WorkControl* control,
                                           PartStatus& status) {
  std::vector<std::string> strings;
  std::string path = book.folder + "sharedStrings.xml";
  if (auto it = book.rels.targetByType.find("sharedStrings"); it != book.rels.targetByType.end()) path = it->second;
  std::string text;
  status = ReadPart(archive, path, text, control);
  if (status == PartStatus::Missing) status = PartStatus::Read;
  if (status != PartStatus::Read || text.empty()) return strings;
  pugi::xml_document doc;
  if (!Parse(doc, text)) {
    status = PartStatus::Failed;
    return strings;
  }
  for (pugi::xml_node si = Root(doc).first_child(); si; si = si.next_sibling()) {
    if (LocalName(si.name()) == "si") strings.push_back(StringItemText(si));
  }
  return strings;
}

// For each cell style (the s attribute), what its number format shows.
std::vector<NumberFormatKind> ReadStyleKinds(zip_t* archive, const Workbook& book) {
  std::vector<NumberFormatKind> kinds;
  std::string path = book.folder + "styles.xml";
  if (auto it = book.rels.targetByType.find("styles"); it != book.rels.targetByType.end()) path = it->second;
  std::string text;
  if (ReadPart(archive, path, text, nullptr) != PartStatus::Read) return kinds;
  pugi::xml_document doc;
  if (!Parse(doc, text)) return kinds;
  const pugi::xml_node root = Root(doc);
  std::unordered_map<int, std::string> codes;
  for (pugi::xml_node f = Child(root, "numFmts").first_child(); f; f = f.next_sibling()) {
    if (LocalName(f.name()) != "numFmt") continue;
    codes[std::atoi(std::string(Attribute(f, "numFmtId")).c_str())] = std::string(Attribute(f, "formatCode"));
  }
  for (pugi::xml_node xf = Child(root, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
    if (LocalName(xf.name()) != "xf") continue;
    const int id = std::atoi(std::string(Attribute(xf, "numFmtId")).c_str());
    const auto it = codes.find(id);
    kinds.push_back(ClassifyNumberFormat(id, it == codes.end() ? std::string_view() : std::string_view(it->second)));
  }
  return kinds;
}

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

// A row's number from its r attribute, else from its first cell's reference,
// else the one after the row before; `next` becomes the number after it.
bool StartRow(pugi::xml_node row, const std::string& part, std::uint32_t& next, SheetCells& placed,
              std::string& error) {
  std::uint32_t number = next;
  const std::string_view r = Attribute(row, "r");
  if (!r.empty()) {
    std::uint32_t parsed = 0;
    const auto end = std::from_chars(r.data(), r.data() + r.size(), parsed);
    if (end.ec != std::errc() || end.ptr != r.data() + r.size() || parsed == 0 || parsed > kSheetRows) {
      error = "行の番号「" + ValidUtf8(std::string(r)) + "」が正しくありません (" + part + ")。";
      return false;
    }
    number = parsed - 1;
  } else {
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
      std::uint32_t column = 0;
      std::uint32_t cellRow = 0;
      if (ParseCellReference(Attribute(c, "r"), column, cellRow)) number = cellRow;
      break;
    }
  }
  next = number + 1;
  return placed.StartRow(number, error);
}

// A cell's column from its reference (which must name the cell's own row);
// without one, `column` stays the one after the cell before.
bool CellColumn(std::string_view ref, std::uint32_t row, const std::string& part, std::uint32_t& column,
                std::string& error) {
  if (ref.empty()) return true;
  std::uint32_t refRow = 0;
  if (!ParseCellReference(ref, column, refRow)) {
    error = "セルの位置「" + ValidUtf8(std::string(ref)) + "」が正しくありません (" + part + ")。";
    return false;
  }
  if (refRow != row) {
    error =
        "セル " + ValidUtf8(std::string(ref)) + " が行 " + std::to_string(row + 1) + " の中にあります (" + part + ")。";
    return false;
  }
  return true;
}

std::string CellText(pugi::xml_node c, const std::vector<std::string>& shared,
                     const std::vector<NumberFormatKind>& styleKinds, bool date1904) {
  const std::string_view type = Attribute(c, "t");
  if (type == "inlineStr") return StringItemText(Child(c, "is"));
  const std::string_view v = Child(c, "v").text().get();
  if (type == "s") {
    std::size_t index = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), index);
    if (r.ec != std::errc() || index >= shared.size()) return {};
    return shared[index];
  }
  if (type == "str" || type == "e") return UnescapeXString(v);
  if (type == "b") return v == "1" || v == "true" ? "1" : "0";
  if (type == "d") return IsoDateText(v);
  // A number, shown as a date or a time when its style's format is one.
  const std::string_view s = Attribute(c, "s");
  if (!s.empty() && !v.empty()) {
    std::size_t style = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), style);
    if (r.ec == std::errc() && style < styleKinds.size() && styleKinds[style] != NumberFormatKind::Number) {
      double serial = 0;
      const auto rv = std::from_chars(v.data(), v.data() + v.size(), serial);
      if (rv.ec == std::errc()) {
        std::string date = SerialText(serial, styleKinds[style], date1904);
        if (!date.empty()) return date;
      }
    }
  }
  return std::string(v);
}

}  // namespace

bool ReadXlsxSheetNames(std::string_view bytes, std::vector<std::string>& sheets, std::string& error) {
  const ZipHandle archive = OpenZip(bytes, error);
  if (!archive) return false;
  Workbook book;
  if (!OpenWorkbook(archive.get(), book, error)) return false;
  sheets = book.sheetNames;
  return true;
}

bool ReadXlsxTable(std::string_view bytes, const std::string& sheet, CellGrid& cells, TableFormat& format,
                   WorkControl* control, std::string& error) {
  format.kind = TableKind::Xlsx;
  const ZipHandle archive = OpenZip(bytes, error);
  if (!archive) return false;
  Workbook book;
  if (!OpenWorkbook(archive.get(), book, error)) return false;
  format.sheets = book.sheetNames;
  std::size_t chosen = 0;
  if (!sheet.empty()) {
    while (chosen < book.sheetNames.size() && book.sheetNames[chosen] != sheet) ++chosen;
    if (chosen == book.sheetNames.size()) {
      error = "シート「" + sheet + "」がありません。";
      return false;
    }
  }
  format.sheet = book.sheetNames[chosen];

  auto failed = [&](PartStatus status) {
    error = status == PartStatus::Cancelled ? kTableReadCancelledText : kDamagedText;
    return false;
  };
  PartStatus status = PartStatus::Read;
  const std::vector<std::string> shared = ReadSharedStrings(archive.get(), book, control, status);
  if (status != PartStatus::Read) return failed(status);
  const std::vector<NumberFormatKind> styleKinds = ReadStyleKinds(archive.get(), book);
  if (control != nullptr) control->SetProgress(0.1);

  std::string text;
  status = ReadPart(archive.get(), book.sheetTargets[chosen], text, control);
  if (status != PartStatus::Read) return failed(status);
  if (control != nullptr) control->SetProgress(0.3);
  pugi::xml_document doc;
  if (!Parse(doc, text)) return failed(PartStatus::Failed);
  if (control != nullptr) control->SetProgress(0.5);

  const std::string& part = book.sheetTargets[chosen];
  SheetCells placed(part);
  const pugi::xml_node data = Child(Root(doc), "sheetData");
  std::size_t rowsSeen = 0;
  std::uint32_t nextRow = 0;
  for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || LocalName(row.name()) != "row") continue;
    if (control != nullptr && (++rowsSeen % 256) == 0) {
      if (control->Check()) return failed(PartStatus::Cancelled);
    }
    if (!StartRow(row, part, nextRow, placed, error)) return false;
    std::uint32_t next = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
      std::uint32_t column = next;
      if (!CellColumn(Attribute(c, "r"), nextRow - 1, part, column, error)) return false;
      if (!placed.AddCell(column, ValidUtf8(CellText(c, shared, styleKinds, book.date1904)), error)) return false;
      next = column + 1;
    }
    if (!placed.EndRow(error)) return false;
  }
  if (!placed.Finish(cells, error)) return false;
  if (control != nullptr) control->SetProgress(1.0);
  return true;
}

}  // namespace mra
