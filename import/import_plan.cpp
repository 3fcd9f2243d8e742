/*
 * Plans how a table becomes a data file: which columns it gets, what they are called, and what the
 * user must be told. SummarizeColumns goes over the cells first and gathers counts and categories;
 * PlanImport takes those summaries with the user's choices and builds columns, notes and the
 * encoding choice, or an error. WrittenText is the one rule for names and texts alike, so
 * categories, headers and written cells can be compared as strings. FindColumn later leads a name
 * back to its table column.
 */
#include "import/import_plan.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "import/cell_value.h"
#include "input/csv_split.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace mra {

namespace {

constexpr std::string_view kFullWidthComma = "，";
constexpr std::string_view kFullWidthQuote = "＂";

// Converts to code page 932 and back; a character that is lost or replaced on the way makes the
// result differ. Pure ASCII returns true without a conversion.
bool FitsCp932(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return platform::Cp932ToUtf8(platform::Utf8ToCp932(text)) == text;
  }
  return true;
}

double NumberOf(const std::string& number) {
  double v = 0;
  std::from_chars(number.data(), number.data() + number.size(), v);
  return v;
}

// The distinct values of a numeric column, in numeric order (one text per
// value: the first one seen).
std::vector<std::string> NumericCategories(const NamedTable& table, std::size_t column) {
  // Pairs the value to sort by with the text to show for it.
  std::vector<std::pair<double, std::string>> values;
  std::set<double> seen;
  for (std::size_t r = 0; r < table.cells.RowCount(); ++r) {
    const CellValue v = ClassifyCell(table.cells.Cell(r, column), table.format.decimalComma);
    if (v.kind != CellKind::Number) continue;
    const double x = NumberOf(v.number);
    // The set compares values, not spellings: of 1 and 1.0 only the one met first is kept.
    if (seen.insert(x).second) values.emplace_back(x, v.number);
  }
  // Sorted by value, since as strings 10 would come before 2.
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(values.size());
  for (auto& v : values) out.push_back(std::move(v.second));
  return out;
}

std::string Quoted(const std::string& name) { return "「" + name + "」"; }

// A number of one or two digits, ASCII or full width, at the start of text:
// its value and the bytes it takes; none when there is none.
std::optional<std::pair<int, std::size_t>> LeadingNumber(std::string_view text) {
  // "１２月" gives 12 and 6 bytes. "123" gives 12 and 2 bytes; the 3 left over makes the caller's
  // test of the rest fail.
  int value = 0;
  std::size_t at = 0;
  int digits = 0;
  while (digits < 2) {
    if (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      at += 1;
    } else if (text.substr(at, 2) == "\xEF\xBC" && at + 2 < text.size() &&
               static_cast<unsigned char>(text[at + 2]) >= 0x90 && static_cast<unsigned char>(text[at + 2]) <= 0x99) {
      // The full-width digits ０ to ９ are EF BC 90 to EF BC 99 in UTF-8, so the third byte carries
      // the digit.
      value = value * 10 + (static_cast<unsigned char>(text[at + 2]) - 0x90);
      at += 3;
    } else {
      break;
    }
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return std::pair{value, at};
}

enum class Calendar { Weekday, Month, Quarter };

// Where a category stands in the calendar's order; none when it is not of
// that kind. Weeks start on Monday, as ISO 8601 and JIS X 0301 count them.
std::optional<int> CalendarPlace(std::string_view text, Calendar kind) {
  switch (kind) {
    case Calendar::Weekday: {
      for (std::string_view suffix : {std::string_view("曜日"), std::string_view("曜")}) {
        // The text must be longer than the suffix, so a bare 曜日 is not cut down to nothing.
        if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
          text.remove_suffix(suffix.size());
          break;
        }
      }
      static constexpr std::string_view kDays[] = {"月", "火", "水", "木", "金", "土", "日"};
      for (int d = 0; d < 7; ++d) {
        if (text == kDays[d]) return d;
      }
      return std::nullopt;
    }
    case Calendar::Month: {
      const auto number = LeadingNumber(text);
      // The rest must be exactly 月, so "1月分" is no month; the range check then drops 0月 and 13月.
      if (!number || text.substr(number->second) != "月") return std::nullopt;
      return number->first >= 1 && number->first <= 12 ? std::optional<int>(number->first) : std::nullopt;
    }
    case Calendar::Quarter: {
      // n was read from the start of rest, and after is what must fill rest to its end. For "Q3"
      // rest is "3" and after is empty; for "3Q" rest is the whole text and after is "Q".
      auto quarter = [](std::optional<std::pair<int, std::size_t>> n, std::string_view rest, std::string_view after) {
        if (!n || rest.substr(n->second) != after || n->first < 1 || n->first > 4) return std::optional<int>();
        return std::optional<int>(n->first);
      };
      for (std::string_view q : {std::string_view("Q"), std::string_view("q"), std::string_view("Ｑ")}) {
        // A leading Q decides at once: "Q5" gives none without being tried as a trailing Q.
        if (text.substr(0, q.size()) == q)
          return quarter(LeadingNumber(text.substr(q.size())), text.substr(q.size()), "");
        if (text.size() > q.size() && text.substr(text.size() - q.size()) == q) {
          return quarter(LeadingNumber(text), text, q);
        }
      }
      constexpr std::string_view kOrdinal = "第";
      if (text.substr(0, kOrdinal.size()) == kOrdinal) {
        const std::string_view rest = text.substr(kOrdinal.size());
        return quarter(LeadingNumber(rest), rest, "四半期");
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Categories all of one calendar kind go in the calendar's order; others
// stay in code point order, which also orders the ties (月 and 月曜日).
void OrderKnownCategories(std::vector<std::string>& categories) {
  // The first kind that fits every category wins. A lone 月 is therefore Monday; as a month it
  // would need a number.
  for (const Calendar kind : {Calendar::Weekday, Calendar::Month, Calendar::Quarter}) {
    std::vector<std::pair<int, std::string>> placed;
    placed.reserve(categories.size());
    for (std::string& category : categories) {
      const std::optional<int> place = CalendarPlace(category, kind);
      // One misfit ends this kind. The shorter list shows it below, and as placed holds copies,
      // categories is still whole for the next kind.
      if (!place) break;
      placed.emplace_back(*place, category);
    }
    if (placed.size() != categories.size() || placed.empty()) continue;
    // Must be stable: 月 and 月曜日 share place 0 and keep the code point order they came in.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < placed.size(); ++i) categories[i] = std::move(placed[i].second);
    return;
  }
}

// Tells whether a control character starts at byte i, and in length how many bytes it takes: 2 for
// the C1 controls (U+0085 is C2 85), otherwise 1.
bool IsControlAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[i]);
  length = 1;
  if (c < 0x20 || c == 0x7F) return true;
  // U+0080 to U+009F, the C1 controls (a terminal takes U+009B as ESC [).
  if (c == 0xC2 && i + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= 0x80 && next <= 0x9F) {
      length = 2;
      return true;
    }
  }
  return false;
}

// Expects text already trimmed, as only the first character is looked at. Asking ClassifyCell
// keeps numbers such as -5 and missing markers out.
bool IsFormulaLike(std::string_view trimmed) {
  return !trimmed.empty() && std::string_view("=+-@").find(trimmed.front()) != std::string_view::npos &&
         ClassifyCell(trimmed, false).kind == CellKind::Text;
}

bool HasControls(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); i += length) {
    // TAB, CR and LF are passed over here because line ends and tabs in names have a note of their
    // own.
    if (text[i] != '\t' && text[i] != '\r' && text[i] != '\n' && IsControlAt(text, i, length)) return true;
    // Needed for progress: for TAB, CR and LF the test above never calls IsControlAt, and a length
    // still at 0 would loop for ever.
    length = 1;
  }
  return false;
}

}  // namespace

std::string WrittenText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t length = 1;
  // Going byte by byte is sound in UTF-8: no byte of a longer character equals an ASCII comma or
  // quote. So a,"b" becomes a，＂b＂.
  for (std::size_t i = 0; i < text.size(); i += length) {
    const char c = text[i];
    length = 1;
    if (c == ',') {
      out += kFullWidthComma;
    } else if (c == '"') {
      out += kFullWidthQuote;
    } else if (IsControlAt(text, i, length)) {
      // One blank stands for the whole control character, also for a C1 control of two bytes.
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  // Trimmed after the replacement, so that blanks made from control characters at the ends go too,
  // and before the formula test, which looks at the first character.
  std::string written(TrimCellBlanks(out));
  // A spreadsheet would evaluate it: the first character in full width
  // keeps it the text it was.
  if (IsFormulaLike(written)) {
    static constexpr std::string_view kFullWidth[] = {"＝", "＋", "－", "＠"};
    // The position in this string picks the entry of kFullWidth, so both lists must keep the same
    // order. "=A1" becomes "＝A1".
    const std::size_t which = std::string_view("=+-@").find(written.front());
    written.replace(0, 1, kFullWidth[which]);
  }
  return written;
}

std::string HeaderName(std::string_view header, std::size_t column) {
  std::string name = WrittenText(header);
  // Tested after WrittenText, so a header of nothing but blanks or control characters is empty
  // too; the third column is then called 列3.
  if (name.empty()) name = "列" + std::to_string(column + 1);
  return name;
}

bool NumberRepeatedNames(std::vector<std::string>& names) {
  // Holds all names as they came in, so a new name cannot take one that stands further on. With a,
  // a_2, a the last one finds a_2 in use and becomes a_3.
  std::unordered_set<std::string> used(names.begin(), names.end());
  std::unordered_set<std::string> taken;
  // Per repeated name, the suffix to try next: every one below it is taken,
  // so each name's suffixes are tried once in all (linear, not quadratic,
  // in a header of thousands of one name).
  std::unordered_map<std::string, std::size_t> next;
  bool renamed = false;
  std::string candidate;
  for (std::string& name : names) {
    // The first bearer of a name keeps it; only later ones get a suffix.
    if (taken.insert(name).second) continue;
    // try_emplace starts at 2 for a name not met before and otherwise keeps the stored counter.
    // The reference lets the loop move that counter on.
    std::size_t& k = next.try_emplace(name, 2).first->second;
    for (;; ++k) {
      candidate = name;
      candidate += '_';
      candidate += std::to_string(k);
      if (!used.contains(candidate) && !taken.contains(candidate)) break;
    }
    ++k;
    taken.insert(candidate);
    name = candidate;
    renamed = true;
  }
  return renamed;
}

std::vector<std::string> DataFileNames(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  names.reserve(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) names.push_back(HeaderName(header[c], c));
  NumberRepeatedNames(names);
  return names;
}

// Counts kinds in a first pass and collects categories in a second, since only the finished counts
// show which columns have texts. When control stops it, the summaries are left half filled and
// must not be used.
bool SummarizeColumns(const NamedTable& table, std::vector<ColumnSummary>& summaries, WorkControl* control) {
  const std::size_t columns = table.names.size();
  const std::size_t rows = table.cells.RowCount();
  summaries.assign(columns, ColumnSummary{});
  const bool decimalComma = table.format.decimalComma;
  for (std::size_t r = 0; r < rows; ++r) {
    if (control != nullptr && r % 256 == 0) {
      if (control->Check()) return false;
      // The first pass takes the first half of the progress and the second pass the other.
      control->SetProgress(static_cast<double>(r) / static_cast<double>(rows) * 0.5);
    }
    table.cells.ForEachCell(r, [&](std::size_t c, std::string_view text) {
      // A row can have more cells than the header has names; the surplus ones are ignored here and
      // in the second pass.
      if (c >= columns) return;
      const CellValue v = ClassifyCell(text, decimalComma);
      ColumnSummary& s = summaries[c];
      if (v.kind == CellKind::Number) {
        ++s.numbers;
        s.percent = s.percent || v.percent;
      } else if (v.kind == CellKind::Text) {
        ++s.texts;
        s.formulaLike = s.formulaLike || IsFormulaLike(TrimCellBlanks(text));
        s.controls = s.controls || HasControls(text);
      }
    });
  }
  // Worked out by subtraction, so cells that were not visited count as missing as well: 10 rows
  // with 6 numbers and 1 text leave 3.
  for (ColumnSummary& s : summaries) s.missing = rows - s.numbers - s.texts;

  // The categories, for the columns that have texts.
  std::vector<std::unordered_set<std::string>> distinct(columns);
  bool any = false;
  for (const ColumnSummary& s : summaries) any = any || s.IsCategory();
  // Without a category column there is nothing to collect, which saves the second pass.
  if (!any) return true;
  for (std::size_t r = 0; r < rows; ++r) {
    if (control != nullptr && r % 256 == 0) {
      if (control->Check()) return false;
      control->SetProgress(0.5 + static_cast<double>(r) / static_cast<double>(rows) * 0.5);
    }
    table.cells.ForEachCell(r, [&](std::size_t c, std::string_view text) {
      if (c >= columns || !summaries[c].IsCategory()) return;
      const std::string_view trimmed = TrimCellBlanks(text);
      if (IsMissingMarker(trimmed)) return;
      // Stored as the data file gets it, because RowWriter compares a category with the written
      // text of the cell.
      distinct[c].insert(WrittenText(trimmed));
    });
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (!summaries[c].IsCategory()) continue;
    summaries[c].categories.assign(distinct[c].begin(), distinct[c].end());
    // UTF-8 in byte order is code point order.
    std::sort(summaries[c].categories.begin(), summaries[c].categories.end());
    OrderKnownCategories(summaries[c].categories);
  }
  return true;
}

// Needs one summary per table column, from a finished SummarizeColumns. The plan may be half built
// when error is set, so callers must look at error before using the columns.
ImportPlan PlanImport(const NamedTable& table, const std::vector<ColumnSummary>& summaries,
                      const ImportChoices& choices) {
  ImportPlan plan;
  plan.rows = table.cells.RowCount();
  // How the table was read comes first: it may explain everything else.
  plan.notes = table.format.warnings;
  const std::size_t columns = table.names.size();
  if (columns == 0) {
    plan.error = "取り込む列がありません。";
    return plan;
  }
  if (plan.rows == 0) {
    plan.error = "データの行がありません。";
    return plan;
  }
  bool replacedMarks = false;
  bool lineEnds = false;
  bool formulaLike = false;
  bool controls = false;
  for (std::size_t c = 0; c < columns; ++c) {
    // The raw header is examined for the notes, since HeaderName removes the very characters they
    // tell about.
    const std::string& source = table.names[c];
    if (source.find_first_of(",\"") != std::string::npos) replacedMarks = true;
    if (source.find_first_of("\r\n\t") != std::string::npos) lineEnds = true;
    formulaLike = formulaLike || summaries[c].formulaLike || IsFormulaLike(TrimCellBlanks(source));
    controls = controls || summaries[c].controls || HasControls(source);
    std::string name = HeaderName(source, c);
    // The column itself goes in before its indicators, which puts them right after it.
    plan.columns.push_back({name, c, false, {}, false});
    const auto chosen = choices.indicators.find(c);
    if (chosen == choices.indicators.end()) continue;
    std::vector<std::string> categories =
        summaries[c].IsCategory() ? summaries[c].categories : NumericCategories(table, c);
    std::string reference = chosen->second;
    // An empty choice takes the first category in the order just made: the earliest weekday or the
    // smallest number, for example.
    if (reference.empty() && !categories.empty()) reference = categories.front();
    // Compared as text for numeric columns too, so a chosen reference must be spelled as it is in
    // the list.
    if (!categories.empty() && std::find(categories.begin(), categories.end(), reference) == categories.end()) {
      plan.error = "列" + Quoted(name) + "にカテゴリー" + Quoted(reference) + "はありません。";
      return plan;
    }
    // Only a note, not an error: the one category there may be is the reference, so the loop below
    // adds nothing.
    if (categories.size() < 2) {
      plan.notes.push_back("列" + Quoted(name) + "にはカテゴリーが 2 つ以上ないため、指示変数を作りません。");
    }
    // With 女 and 男 in 性別 and 女 as the reference, the plan gets 性別 and 性別=男.
    for (const std::string& category : categories) {
      if (category == reference) continue;
      std::string indicatorName = name;
      indicatorName += '=';
      indicatorName += category;
      plan.columns.push_back({std::move(indicatorName), c, true, category, !summaries[c].IsCategory()});
    }
    // Moved only now, because the loop above still reads the list.
    plan.categories[c] = std::move(categories);
  }
  // Checked after the loop because indicators count as variables too, and a column of many
  // distinct values can bring thousands.
  if (plan.columns.size() > kMaxTableColumns) {
    plan.error =
        "変数が多すぎます (" + std::to_string(plan.columns.size()) + " 個)。データファイルの変数は 32,766 個までです。";
    return plan;
  }

  std::vector<std::string> names;
  names.reserve(plan.columns.size());
  for (const ImportColumn& column : plan.columns) names.push_back(column.name);
  // Numbered over columns and indicators together: a header that reads 性別=男 could otherwise share
  // its name with an indicator.
  const bool renamed = NumberRepeatedNames(names);
  for (std::size_t k = 0; k < names.size(); ++k) plan.columns[k].name = std::move(names[k]);

  std::vector<std::string> outside;
  for (const ImportColumn& column : plan.columns) {
    // Measured on the final names, as a suffix makes them longer.
    if (utf8::Utf16Length(column.name) > kMaxLineLength) {
      plan.error = "列" + std::to_string(column.source + 1) + "の名前が長すぎます。名前は 32,766 文字までです。";
      return plan;
    }
    // Three examples are enough for the note, and a single one is enough to switch the file to
    // UTF-8.
    if (!FitsCp932(column.name) && outside.size() < 3) outside.push_back(column.name);
  }
  bool textsOutside = false;
  // Goes over every category column, not just those with indicators, since their texts are written
  // to the file either way.
  for (std::size_t c = 0; c < columns; ++c) {
    for (const std::string& category : summaries[c].categories) {
      if (!FitsCp932(category)) textsOutside = true;
    }
  }
  bool textMarks = false;
  for (std::size_t c = 0; c < columns && !textMarks; ++c) {
    for (const std::string& category : summaries[c].categories) {
      // The categories have been through WrittenText, so the full-width marks are what is left to
      // look for.
      if (category.find(kFullWidthComma) != std::string::npos || category.find(kFullWidthQuote) != std::string::npos) {
        textMarks = true;
        break;
      }
    }
  }
  if (replacedMarks || textMarks) {
    plan.notes.emplace_back(
        "名前とテキストのカンマ (,) は全角の「，」、ダブルクォート (\") は全角の「＂」にして書き出します。");
  }
  if (lineEnds) plan.notes.emplace_back("名前の中の改行とタブは空白にして書き出します。");
  if (controls) plan.notes.emplace_back("名前とテキストの制御文字は空白にして書き出します。");
  if (formulaLike) {
    plan.notes.emplace_back(
        "=、+、-、@ で始まるテキストは、表計算ソフトで数式にならないよう、最初の文字を全角 (＝ ＋ － ＠) "
        "にして書き出します。");
  }
  if (renamed) plan.notes.emplace_back("同じ名前の列には _2, _3, … を付けました。");
  plan.utf8 = !outside.empty() || textsOutside;
  if (plan.utf8) {
    std::string which;
    for (const std::string& name : outside) which += Quoted(name);
    plan.notes.push_back((which.empty() ? std::string("テキスト") : "名前 " + which) +
                         "にコードページ 932 (シフトJIS) にない文字があるため、データファイルを UTF-8 (BOM 付き) "
                         "で書き出します。レポート (シフトJIS) ではその文字は「?」になります。");
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (summaries[c].percent) {
      // Always finds one: each table column was added above as a non-indicator. Looking it up
      // gives the note the final name, with any _2.
      const auto column = std::find_if(plan.columns.begin(), plan.columns.end(),
                                       [&](const ImportColumn& k) { return k.source == c && !k.indicator; });
      plan.notes.push_back("列" + Quoted(column->name) +
                           "の % の付いた数値は 100 分の 1 にして読みます (12% は 0.12)。");
    }
  }
  if (table.format.decimalComma) {
    plan.notes.emplace_back("セミコロン区切りのため、数値のカンマ (,) は小数点として読みます (1,5 は 1.5)。");
  }
  return plan;
}

std::optional<std::size_t> FindColumn(const NamedTable& table, const ImportPlan& plan, const std::string& name) {
  // Data file names come first since they are unique: with two headers 値, the name 値_2 leads to
  // the second. Indicators are skipped, as they are no table columns.
  for (const ImportColumn& column : plan.columns) {
    if (!column.indicator && column.name == name) return column.source;
  }
  // The header texts can repeat; the leftmost match is taken.
  for (std::size_t c = 0; c < table.names.size(); ++c) {
    if (table.names[c] == name || WrittenText(table.names[c]) == name) return c;
  }
  return std::nullopt;
}

}  // namespace mra
