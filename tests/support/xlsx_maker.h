#pragma once
// Workbooks for the tests, written with libzip (the library the reader opens
// them with) from parts given as XML text: a sheet's rows as <row> elements,
// shared strings, styles.

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mra::testing {

struct XlsxSheet {
  std::string name;
  std::string rows;  // the content of <sheetData>
};

struct XlsxParts {
  std::vector<XlsxSheet> sheets;
  std::vector<std::string> sharedStrings;  // each the content of one <si>
  std::string cellXfs;                     // the content of <cellXfs>, empty for none
  std::string numFmts;                     // the content of <numFmts>
  bool date1904 = false;
  std::string prefix;                             // a namespace prefix on every element ("x:")
  std::map<std::string, std::string> extraFiles;  // more entries, by name, as they are
};

// The bytes of an .xlsx file holding those parts.
inline std::string MakeXlsx(const XlsxParts& parts) {
  const std::string p = parts.prefix;
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string xmlns =
      p.empty() ? " xmlns=\"" + ns + "\"" : " xmlns:" + p.substr(0, p.size() - 1) + "=\"" + ns + "\"";
  std::map<std::string, std::string> files;
  files["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  files["_rels/.rels"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
      rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  std::string book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p + "workbook" + xmlns + " xmlns:r=\"" + rel +
                     "\"><" + p + "workbookPr" + (parts.date1904 ? " date1904=\"1\"" : "") + "/><" + p + "sheets>";
  std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 0; i < parts.sheets.size(); ++i) {
    const std::string id = "rId" + std::to_string(i + 1);
    book += "<" + p + "sheet name=\"" + parts.sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" +
            id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" +
            std::to_string(i + 1) + ".xml\"/>";
    files["xl/worksheets/sheet" + std::to_string(i + 1) + ".xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p + "worksheet" + xmlns + "><" + p + "sheetData>" +
        parts.sheets[i].rows + "</" + p + "sheetData></" + p + "worksheet>";
  }
  book += "</" + p + "sheets></" + p + "workbook>";
  files["xl/workbook.xml"] = book;
  if (!parts.sharedStrings.empty()) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p + "sst" + xmlns + ">";
    for (const std::string& si : parts.sharedStrings) sst += "<" + p + "si>" + si + "</" + p + "si>";
    files["xl/sharedStrings.xml"] = sst + "</" + p + "sst>";
  }
  if (!parts.cellXfs.empty()) {
    rels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    files["xl/styles.xml"] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + p + "styleSheet" + xmlns + "><" + p +
                             "numFmts>" + parts.numFmts + "</" + p + "numFmts><" + p + "cellXfs>" + parts.cellXfs +
                             "</" + p + "cellXfs></" + p + "styleSheet>";
  }
  files["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  for (const auto& [name, text] : parts.extraFiles) files[name] = text;

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  zip_source_keep(buffer);
  for (const auto& [name, text] : files) {
    zip_source_t* s = zip_source_buffer(archive, text.data(), text.size(), 0);
    if (s == nullptr || zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("zip_file_add");
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string bytes;
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  bytes.resize(static_cast<std::size_t>(size));
  zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// Entries written with libzip, each as given, in the order given (stored
// without compression when `store` names them).
inline std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries,
                           const std::vector<std::string>& store = {}) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  zip_source_keep(buffer);
  for (const auto& [name, text] : entries) {
    zip_source_t* s = zip_source_buffer(archive, text.data(), text.size(), 0);
    const zip_int64_t index = s == nullptr ? -1 : zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add");
    for (const std::string& stored : store) {
      if (stored == name) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string bytes;
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  bytes.resize(static_cast<std::size_t>(size));
  zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// An .ods whose content.xml holds `tables` (table:table elements) in its
// spreadsheet body, with the usual namespace prefixes.
inline std::string MakeOds(const std::string& tables) {
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
      "office:version=\"1.3\"><office:body><office:spreadsheet>" +
      tables + "</office:spreadsheet></office:body></office:document-content>";
  return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}},
                 {"mimetype"});
}

// The bytes with every occurrence of `from` replaced by `to` of the same
// length: entry names are stored as they are, so a zip with two names of the
// same length becomes one that holds one name twice, which libzip refuses to
// write.
inline std::string RenameInZip(std::string bytes, const std::string& from, const std::string& to) {
  if (from.size() != to.size()) throw std::invalid_argument("RenameInZip: names of different lengths");
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
  }
  return bytes;
}

}  // namespace mra::testing
