#pragma once
// A results table as data: its columns, each a header, a kind and the front
// ends it appears in, and where its rows come from (the run's summary, a
// prediction, a variable selection). The command line's tab-separated
// output, the prediction's CSV file and the results window's table models
// only render a description, so a column or a row added to one appears in
// every front end its description names.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/figure.h"

namespace mra {

enum class CellKind {
  Number,  // a figure
  PValue,  // a figure read as a p-value (the window: "< 2.2e-16" below the bound)
  Count,   // a whole number: a sample's number, a count of samples
  Text,    // a name, an identifier, a note
  Mark,    // the significance mark of a p-value figure, or a yes/no flag
};

// The front ends a table, a column or a row appears in, as a set.
using FrontEnds = unsigned;
inline constexpr FrontEnds kCommandLine = 1;  // mra-cli's --summary, --predict, --select
inline constexpr FrontEnds kCsvFile = 2;      // the prediction saved as CSV
inline constexpr FrontEnds kWindow = 4;       // the results window
inline constexpr FrontEnds kEveryFrontEnd = kCommandLine | kCsvFile | kWindow;
inline constexpr FrontEnds kWindowOnly = kWindow;

struct Cell {
  CellKind kind = CellKind::Text;
  Figure figure;             // Number, PValue, and the Mark of a p-value; empty with its reason
  std::string text;          // Text
  std::int64_t count = 0;    // Count
  std::optional<bool> flag;  // the Mark of a flag

  static Cell Number(const Figure& f) { return Cell{CellKind::Number, f, {}, 0, {}}; }
  static Cell PValue(const Figure& f) { return Cell{CellKind::PValue, f, {}, 0, {}}; }
  static Cell Count(std::int64_t n) { return Cell{CellKind::Count, {}, {}, n, {}}; }
  static Cell Text(std::string t) { return Cell{CellKind::Text, {}, std::move(t), 0, {}}; }
  static Cell Significance(const Figure& p) { return Cell{CellKind::Mark, p, {}, 0, {}}; }
  static Cell Flag(bool on) { return Cell{CellKind::Mark, {}, {}, 0, on}; }

  // Whether the cell holds what its kind promises; an empty figure does not
  // (its reason says why), an empty text or a mark always does.
  bool Filled() const {
    return kind == CellKind::Text || kind == CellKind::Count || kind == CellKind::Mark || figure.value.has_value();
  }
};

struct Column {
  std::string header;  // as in the data file where it names a variable ("DFBETAS:NAME")
  // The kind of its cells; a column of figures of several kinds (the model
  // figures' 値) says Number, and each cell its own.
  CellKind kind = CellKind::Number;
  FrontEnds appears = kEveryFrontEnd;
  std::function<Cell(int row)> cell;
};

struct Table {
  std::vector<Column> columns;
  int rows = 0;
  // Where each row appears; empty: every row wherever the table does.
  std::vector<FrontEnds> rowAppears;
  FrontEnds appears = kEveryFrontEnd;
  // What the cells read, held for a renderer that outlives the caller's
  // record (the window's models share the run's summary).
  std::shared_ptr<const void> source;
};

// `table` holding `source` (the record its cells read), for a renderer
// that outlives its caller's record.
inline Table Holding(Table table, std::shared_ptr<const void> source) {
  table.source = std::move(source);
  return table;
}

// The part of `table` that `frontEnd` shows: its columns and rows that
// appear there, the rows numbered anew from 0.
Table ShownIn(const Table& table, FrontEnds frontEnd);

// R's marks for a p-value: "***" up to 0.001, "**" up to 0.01, "*" up to
// 0.05, "." up to 0.1, else "" (each bound included).
//   0.001 -> "***"     0.0100001 -> "*"     0.1 -> "."     0.5 -> ""
std::string SignificanceMark(double pValue);
inline constexpr const char* kSignificanceLegend = "0 '***' 0.001 '**' 0.01 '*' 0.05 '.' 0.1 ' ' 1";

}  // namespace mra
