#pragma once
// The summary figures as `mra-cli --summary` prints them: UTF-8
// tab-separated text in five blocks (model, coefficients, samples, tests of
// the residuals, condition), each with
// its header line, separated by one empty line, every line ending in LF
// (on Windows too: mra-cli writes it unconverted, platform/console.h).
// Numbers in the shortest form that reads back to the same double, "." as the
// decimal point; an empty cell where a figure cannot be had; names and
// identifier texts as in the data file, with TAB, CR and LF made spaces.
// This is data for programs, so no spreadsheet safe form is applied.

#include <iosfwd>
#include <string>

#include "analysis/summary.h"

namespace mra {

std::string SummaryText(const RunSummary& summary);
// The same text written to `out` a piece at a time, without holding all of it.
void WriteSummaryText(const RunSummary& summary, std::ostream& out);

}  // namespace mra
