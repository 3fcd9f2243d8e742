/*
 * Decides what a file holds from its bytes and checks that against the kind its name promises.
 * ContentOf compares leading signatures in turn and hands zip data to ZipContent, which opens the
 * archive in memory and judges by its entries. ContentFitsName then tells whether bytes of that
 * kind may go to the reader the name asks for, and NotWhatItsNameSaysText words the refusal with
 * the help of ContentText. The functions share no state.
 */
#include "import/content_kind.h"

#include <algorithm>

#include "import/office_zip.h"

namespace mra {

namespace {

// substr cuts the length to what is there, so bytes shorter than head compare unequal instead of
// being read past their end.
bool StartsWith(std::string_view bytes, std::string_view head) { return bytes.substr(0, head.size()) == head; }

ContentKind ZipContent(std::string_view bytes) {
  OfficeZip zip(bytes, "zip");
  std::string error;
  if (!zip.Open(error)) {
    // A zip that holds one name twice is still a workbook, refused as one
    // by its reader; one that cannot be opened at all is no workbook.
    return error.find("zip ファイルに同じ名前") == 0 ? ContentKind::Xlsx : ContentKind::OtherZip;
  }
  // A mimetype entry settles the matter: the zip is then Ods or OtherZip, and the workbook entries
  // below are not looked at.
  if (const auto mimetype = zip.Find("mimetype")) {
    std::string text;
    // rfind from position 0 is a prefix test, so a longer type such as that of a spreadsheet
    // template counts as Ods too.
    if (zip.ReadSmall(*mimetype, 256, text) && text.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) == 0) {
      return ContentKind::Ods;
    }
    return ContentKind::OtherZip;
  }
  // Must come before the next test: an .xlsb package also has _rels/.rels and would pass as Xlsx.
  if (zip.Find("xl/workbook.bin")) return ContentKind::Xlsb;
  if (zip.Find("xl/workbook.xml") || zip.Find("_rels/.rels")) return ContentKind::Xlsx;
  return ContentKind::OtherZip;
}

const char* ContentText(ContentKind content) {
  switch (content) {
    case ContentKind::Text:
      return "テキスト";
    case ContentKind::Xlsx:
      return "Excel のブック (.xlsx)";
    case ContentKind::Ods:
      return "OpenDocument の表計算ドキュメント (.ods)";
    case ContentKind::Xlsb:
      return "Excel バイナリ ブック (.xlsb)";
    case ContentKind::OtherZip:
      return "表計算のブックではない zip ファイル";
    case ContentKind::Ole2:
      return "Excel 97-2003 ブック (.xls) またはパスワードで保護されたブック";
    case ContentKind::Pdf:
      return "PDF ファイル";
    case ContentKind::Image:
      return "画像ファイル";
    case ContentKind::Archive:
      return "圧縮ファイル";
    case ContentKind::Binary:
      return "テキストではないファイル (バイナリ)";
  }
  return "";
}

}  // namespace

ContentKind ContentOf(std::string_view bytes) {
  // The second signature is the end record of a zip, with which an archive without entries begins.
  if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06")) return ZipContent(bytes);
  if (StartsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ContentKind::Ole2;
  if (StartsWith(bytes, "%PDF-")) return ContentKind::Pdf;
  if (StartsWith(bytes, "\x89PNG") || StartsWith(bytes, "\xFF\xD8\xFF") || StartsWith(bytes, "GIF8")) {
    return ContentKind::Image;
  }
  if (StartsWith(bytes, "\x1F\x8B") || StartsWith(bytes, "7z\xBC\xAF\x27\x1C") || StartsWith(bytes, "Rar!")) {
    return ContentKind::Archive;
  }
  // UTF-16 text holds NUL bytes; anything else with them is no text.
  if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) return ContentKind::Text;
  // Only the first 65,536 bytes are searched, so a NUL further on leaves the content Text.
  const std::string_view head = bytes.substr(0, std::size_t{1} << 16);
  if (head.find('\0') != std::string_view::npos) return ContentKind::Binary;
  return ContentKind::Text;
}

bool ContentFitsName(ContentKind content, TableKind named) {
  switch (named) {
    case TableKind::Xlsx:
      // Bytes that are no zip at all are refused by the workbook reader.
      return content == ContentKind::Xlsx || content == ContentKind::Text || content == ContentKind::Binary ||
             content == ContentKind::OtherZip;
    case TableKind::Ods:
      return content == ContentKind::Ods || content == ContentKind::Text || content == ContentKind::Binary ||
             content == ContentKind::OtherZip;
    case TableKind::Text:
    case TableKind::Pasted:
      return content == ContentKind::Text;
  }
  return false;
}

std::string NotWhatItsNameSaysText(const std::string& name, ContentKind content) {
  std::string text = "「" + name + "」の中身は" + ContentText(content) + "です。";
  // Only for these two does a new extension help; every other kind gets the list of what can be
  // imported.
  if (content == ContentKind::Xlsx || content == ContentKind::Ods) {
    text += std::string("拡張子を ") + (content == ContentKind::Xlsx ? ".xlsx" : ".ods") + " にすれば取り込めます。";
  } else {
    text += "取り込めるのは .xlsx と .ods のブック、.csv、.tsv、.txt などのテキストの表です。";
  }
  return text;
}

}  // namespace mra
