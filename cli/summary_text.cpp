/*
 * Writes the summary's tables as command-line text; SummaryText collects in a string what
 * WriteSummaryText sends to a stream.
 */
#include "cli/summary_text.h"

#include <ostream>
#include <sstream>

#include "tables/summary_tables.h"
#include "tables/text_table.h"

namespace mra {

std::string SummaryText(const RunSummary& s) {
  std::ostringstream out;
  WriteSummaryText(s, out);
  return std::move(out).str();
}

void WriteSummaryText(const RunSummary& s, std::ostream& out) { WriteCommandLineText(SummaryTables(s), out); }

}  // namespace mra
