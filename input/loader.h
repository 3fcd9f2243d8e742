#pragma once
// Loading a data file into the data table and the DataSet.
//
// The file: a head line whose field 2 is the number of variables a; a lines
// with a variable's name in field 1; a line whose field 2 is the declared
// number of data rows; then one data row per line to the end of the file.

#include <string>

#include "input/data_set.h"
#include "input/ui_ports.h"
#include "input/work_control.h"

namespace mra {

inline constexpr const char* kLoadErrorTitle = "ファイルの読み込みエラー";
inline constexpr const char* kWarningTitle = "警告";
// A load stopped through its WorkControl fails with this text.
inline constexpr const char* kLoadCancelledText = "ファイルの読み込みを中止しました。";

// Returns true when the whole file was read; `data` then holds the
// fingerprint of every byte read. A file rejected at its head line (or one
// that is not a regular file, or cannot be opened) leaves `table` and `data`
// exactly as they were; a failure after that leaves what had been read so
// far, and no fingerprint. Every outcome is told through `messages`.
bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages);
// The same, checking `control` between pieces of the file and every few rows:
// a stop asked for there fails the load with kLoadCancelledText, like any
// other failure at that point.
bool LoadDataFile(const std::string& path, DataTable& table, DataSet& data, MessageSink& messages,
                  WorkControl& control);

}  // namespace mra
