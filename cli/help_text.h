#pragma once
// mra-cli --help: the options and the output's tables. The lists of the
// output's columns and rows are read from the tables' descriptions
// (tables/), so a figure added to a description appears here too.

#include <string>

namespace mra {

// The help after the usage lines, before the import's part.
std::string HelpText();

}  // namespace mra
