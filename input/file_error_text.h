#pragma once
// Why a file could not be written, in plain words, for the messages of every
// file the program writes (the report, the data file of an import).

#include <string>

#include "platform/files.h"

namespace mra {

// The reason, in plain words; the system's own message where there is none.
std::string FileErrorText(const platform::FileError& error);

// "<path>: <reason>", the second line of a message about a file not written.
std::string FilePathReasonLine(const std::string& path, const platform::FileError& error);

}  // namespace mra
