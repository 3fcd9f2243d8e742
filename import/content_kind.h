#pragma once
// What a file's bytes are, whatever its name says: a table is read only as
// what it is, so an .xls, an .xlsb or any binary file is named and refused
// instead of being read as text, and a workbook under a text table's name
// (or the other way round) is refused with what it really is.

#include <string>
#include <string_view>

#include "import/table.h"

namespace mra {

enum class ContentKind {
  Text,      // no sign of anything else: read as a text table
  Xlsx,      // a zip with xl/workbook.xml (Office Open XML workbook)
  Ods,       // a zip whose mimetype is an OpenDocument spreadsheet
  Xlsb,      // a zip with xl/workbook.bin (Excel binary workbook)
  OtherZip,  // any other zip (a Word document, an archive)
  Ole2,      // a compound file: Excel 97-2003 (.xls), or a workbook with a password
  Pdf,
  Image,
  Archive,  // gzip, 7z, RAR
  Binary,   // NUL bytes without a UTF-16 byte order mark
};

// By the first bytes, and a zip's entries.
ContentKind ContentOf(std::string_view bytes);

// Whether a file named as `named` may be read with that content.
bool ContentFitsName(ContentKind content, TableKind named);

// The refusal: the file's name, what it holds, what can be read.
std::string NotWhatItsNameSaysText(const std::string& name, ContentKind content);

}  // namespace mra
