#pragma once
// Writing an imported table as a data file of the program's own layout:
// a head line with the number of variables, one line per name, a line with
// the number of rows, then the rows; code page 932 (or UTF-8 with a byte
// order mark where the plan says so), CR LF. Empty cells are written empty,
// numbers as ClassifyCell gives them, texts as WrittenText gives them.

#include <string>
#include <vector>

#include "import/import_plan.h"
#include "import/table_reader.h"
#include "input/work_control.h"
#include "platform/files.h"

namespace mra {

// The cells of rows [first, first + count) as the data file gets them, one
// text per planned column (the preview shows them).
std::vector<std::vector<std::string>> ImportedRows(const NamedTable& table, const ImportPlan& plan, std::size_t first,
                                                   std::size_t count);

// The whole file in memory. False with `error` set when a line would be
// longer than the data file allows or `control` stopped it.
bool FormatDataFile(const NamedTable& table, const ImportPlan& plan, const std::string& title, std::string& bytes,
                    std::string& error, WorkControl* control = nullptr);

// The first line of the message when the data file could not be written; the
// second gives the path and the reason.
inline constexpr const char* kDataFileNotWrittenText = "データファイルを書き込めません。";

// Writes it at `path` (a link: the file it names), replacing a file there
// only once it is complete. Never over one of `inputs` (the table read),
// compared by identity, so another name or a hard link of it is refused too.
bool WriteDataFile(const NamedTable& table, const ImportPlan& plan, const std::string& title, const std::string& path,
                   std::string& error, WorkControl* control = nullptr,
                   const std::vector<platform::FileIdentity>& inputs = {});

// Why the data file cannot be at `path`: it is the table being imported.
std::string DataFileIsAnInputMessage(const std::string& path);

// The name proposed for the data file of a source: beside it, its name with
// _mra.csv ("/d/売上.xlsx" -> "/d/売上_mra.csv").
std::string ProposedDataFilePath(const std::string& source);

// The file's name without folder and extension, the head line's first field.
std::string TitleOfPath(const std::string& source);

}  // namespace mra
