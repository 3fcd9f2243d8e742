#pragma once
// Cutting a Windows path into directory, base name and extension, by text
// alone; the file system is never asked. Only ".", "\" and ":" are special.
//
//   C:\data\sample.csv  -> C:\data / sample / csv
//   C:\my.dir\file      -> C: / my / dir\file   (the full stop is searched over the whole path)
//   C:file.csv          -> C: / file / csv
//   \file.csv           -> (empty) / file / csv

#include <string>
#include <string_view>

namespace mra {

struct PathParts {
  std::string directory;
  std::string baseName;
  std::string extension;
};

PathParts SplitPath(std::string_view path);

// The folder of a data file as the save dialog needs it: SplitPath's directory
// where the native separator is the backslash; where it is "/", the part
// before the last "/" (SplitPath sees no separator in such a path).
std::string DataDirectoryOf(std::string_view path);

}  // namespace mra
