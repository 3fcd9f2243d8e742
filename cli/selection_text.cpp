/*
 * Writes the selection's tables into a string stream and moves the finished text out.
 */
#include "cli/selection_text.h"

#include <sstream>

#include "tables/selection_tables.h"
#include "tables/text_table.h"

namespace mra {

std::string SelectionText(const SelectionRun& run) {
  std::ostringstream out;
  WriteCommandLineText(SelectionTables(run), out);
  return std::move(out).str();
}

}  // namespace mra
