#pragma once
// What an imported table becomes in a data file of the program's own
// layout: the columns with their names, the category columns and the
// indicator variables made of them, and the counts the preview shows.
//
// Names: the header's cells without blanks around; an empty one becomes
// 列1, 列2, ... (its column's number), a repeated one gets _2, _3, ...; a
// comma becomes the full-width comma 「，」 (the data file's fields are
// comma-separated), a line end, tab or other control character a blank. The
// same holds for the texts of the cells, where a double quote also becomes
// 「＂」 (the data file's quotes group fields). A name or text that a
// spreadsheet would take for a formula (it starts with =, +, - or @ and is
// neither a number nor a missing marker) gets that first character in full
// width (＝ ＋ － ＠), so the data file opened in a spreadsheet shows the text.
// A column with a text that is not a number is a category column. Its
// indicators: one 0/1 column per category except the reference one (the
// first unless chosen), named 列名=カテゴリー, placed
// right after the column, which stays (it can label the samples). A numeric
// column can be given indicators too: its distinct values, in numeric
// order, are its categories. A missing cell is missing in every indicator.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "import/table_reader.h"
#include "input/work_control.h"

namespace mra {

struct ColumnSummary {
  std::size_t numbers = 0;
  std::size_t texts = 0;
  std::size_t missing = 0;
  bool percent = false;      // some number was written with %
  bool formulaLike = false;  // some text starts as a formula would (=, +, -, @)
  bool controls = false;     // some text holds a control character other than TAB, CR, LF
  // Category columns only: the distinct texts as they are written, in the
  // calendar's order when every one is a weekday (月 … 日, also 月曜日 or
  // 月曜; weeks start on Monday), a month (1月 … 12月) or a quarter (Q1 … Q4,
  // 1Q … 4Q, 第1四半期 … 第4四半期), else in code point order.
  std::vector<std::string> categories;
  bool IsCategory() const { return texts > 0; }
};

// One pass over every cell. Stops early (and returns false) when `control`
// asks for it.
bool SummarizeColumns(const NamedTable& table, std::vector<ColumnSummary>& summaries, WorkControl* control = nullptr);

struct ImportChoices {
  // Columns (by position) that get indicators, with their reference
  // category; an empty text takes the first category.
  std::map<std::size_t, std::string> indicators;
};

struct ImportColumn {
  std::string name;        // as the data file gets it
  std::size_t source = 0;  // the table's column
  // An indicator: 1 where the source cell is this category, 0 elsewhere.
  bool indicator = false;
  std::string category;
  bool byValue = false;  // the category is a number, compared by value
};

struct ImportPlan {
  std::vector<ImportColumn> columns;
  // For each table column with indicators: its categories, in their order.
  std::map<std::size_t, std::vector<std::string>> categories;
  std::size_t rows = 0;
  // Code page 932 cannot hold every name and text: the file is UTF-8 with
  // a byte order mark.
  bool utf8 = false;
  // What the user should know (commas replaced, characters code page 932
  // lacks, percentages); each one line of Japanese.
  std::vector<std::string> notes;
  // Why the table cannot be imported; empty when it can.
  std::string error;
};

// A cell's text as the data file gets it (see above).
std::string WrittenText(std::string_view text);

// The name a header cell of column `column` (from 0) gives its variable:
// WrittenText, 列N for an empty one.
std::string HeaderName(std::string_view header, std::size_t column);
// Gives repeated names _2, _3, ... (a name so made is never one already
// there); true when any was renamed.
bool NumberRepeatedNames(std::vector<std::string>& names);
// The variables' names for a header, as PlanImport names the columns without
// indicators (NEWDATA of a prediction is matched by them).
std::vector<std::string> DataFileNames(const std::vector<std::string>& header);

ImportPlan PlanImport(const NamedTable& table, const std::vector<ColumnSummary>& summaries,
                      const ImportChoices& choices);

// The table column a user names: by its name in the data file, else by its
// header text; none when no column has it.
std::optional<std::size_t> FindColumn(const NamedTable& table, const ImportPlan& plan, const std::string& name);

}  // namespace mra
