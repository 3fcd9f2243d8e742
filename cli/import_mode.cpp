/*
 * Turns a table file into a data file from the command line. RunImportCli parses the arguments
 * into ImportOptions, settles help, wrong usage and a clash of output with table, and then hands
 * over to ImportTable, which reads, summarizes, plans and writes. A parsing error travels as
 * ImportUsageError and ends in kExitUsage, while failures of reading, planning or writing go
 * through Failure and end in kExitFailed. The import's messages go to err; out receives nothing
 * but the help.
 */
#include "cli/import_mode.h"

#include <charconv>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "cli/exit_codes.h"
#include "import/data_file_writer.h"
#include "import/import_plan.h"
#include "import/table_reader.h"
#include "platform/files.h"

namespace mra {

const std::string_view kImportUsageLine =
    "        mra-cli --import TABLE -o DATAFILE [--sheet NAME] [--no-header | --header-row N]\n"
    "                [--indicators COL[,COL...]]\n";

const std::string_view kImportHelp =
    "\n"
    "表の取り込み (--import):\n"
    "  --import TABLE          Excel のブック (.xlsx)、OpenDocument の表 (.ods) や CSV\n"
    "                          などの表 (.csv, .tsv, .txt) を\n"
    "                          このプログラムのデータファイルにして -o のファイルに書きます\n"
    "  --sheet NAME            .xlsx と .ods の読むシート。省略時は最初のシート\n"
    "  --no-header             1 行目も値の行とし、列名を X1, X2, … にします\n"
    "  --header-row N          列名の行を N 行目 (表計算ソフトの行番号。空の行も数えます)\n"
    "                          にします。その上の行 (表の題名など) は読みません。省略時は 1\n"
    "  --indicators COL[,COL...]\n"
    "                          列 COL のカテゴリーごとに 0/1 の指示変数「COL=カテゴリー」を\n"
    "                          作ります (コード順で最初のカテゴリーが基準)。数値の列では値が\n"
    "                          カテゴリーになります\n"
    "表の 1 行目 (--header-row の行) は列名です。1,234 や △5 や 12% などの数値、空欄や NA などの欠測値を\n"
    "読み分けます。-d, -i, -e, --summary, --exclude-incomplete は --import と一緒には\n"
    "使えません。表は通常のファイルに限ります (フォルダーや名前付きパイプ、装置は読み\n"
    "ません)。-o に表と同じファイル (リンクやハードリンクを含む) は指定できません。\n"
    "終了コードは、書き込めたとき 0、読めないか書けないとき 1、使い方の誤りのとき 2 です。\n";

namespace {

constexpr const char* kImportTitle = "表の取り込み";
constexpr const char* kImportErrorTitle = "表の取り込みエラー";

// Caught in RunImportCli around the parsing alone, so what() must hold the whole message to print
// after "mra-cli: ".
class ImportUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImportOptions {
  // An empty optional means the option was not given; the parser relies on this to find repeats
  // and missing options. headerRow stays raw text until all arguments are read.
  std::optional<std::string> table, output, sheet, headerRow;
  bool noHeader = false;
  std::size_t headerRowNumber = 1;
  std::vector<std::string> indicators;
  bool help = false;
};

// Cuts at each comma without trimming: "A,B" has its comma at 1, so "A" is taken and the search
// goes on from 2 for "B".
std::vector<std::string> SplitColumns(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Catches an empty list, a doubled comma and a comma at either end: for "A," the second item
    // starts at the end of the text and is empty.
    if (item.empty()) throw ImportUsageError("--indicators の指定「" + list + "」に空の項目があります。");
    items.push_back(std::move(item));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// Reads the arguments from left to right and leaves the checks that involve several options until
// after the loop, so their order does not matter.
ImportOptions ParseImportArguments(const std::vector<std::string>& args) {
  ImportOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help returns at once, before the required options are checked, but an error in an earlier
    // argument is still thrown first.
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      return o;
    }
    if (arg == "--no-header") {
      o.noHeader = true;
      continue;
    }
    // Options of an analysis have no meaning for an import.
    for (const char* analysisOnly :
         {"-d", "-i", "-e", "--dependent", "--identifier", "--explanatory", "--summary", "--exclude-incomplete"}) {
      const std::string_view name(analysisOnly);
      // Matches the exact name, a short option with its value attached (-dY) and a long one with
      // "=" (--summary=x).
      if (arg == name || (name.size() == 2 && arg.size() > 2 && arg.compare(0, 2, name) == 0 && arg[1] != '-') ||
          (name.size() > 2 && arg.compare(0, name.size() + 1, std::string(name) + "=") == 0)) {
        throw ImportUsageError("オプション「" + std::string(name) + "」は --import と一緒には使えません。");
      }
    }
    std::string name;
    std::optional<std::string> value;
    if (arg.rfind("--", 0) == 0) {
      // The first "=" splits, so --sheet=A=B gives the value "A=B". With --sheet= the value is
      // empty but present, and the next argument is not taken for it.
      const std::size_t equals = arg.find('=');
      name = arg.substr(0, equals);
      if (equals != std::string::npos) value = arg.substr(equals + 1);
    } else if (arg == "-o" || arg.rfind("-o", 0) == 0) {
      // Both spellings share one name, so -o together with --output counts as a repeat.
      name = "--output";
      if (arg.size() > 2) value = arg.substr(2);
    } else {
      throw ImportUsageError(arg.rfind('-', 0) == 0 ? "不明なオプション「" + arg + "」です。"
                                                    : "余分な引数「" + arg + "」があります。");
    }
    // Comes before the value is fetched, so an unknown option at the end is reported as unknown
    // and not as lacking a value.
    if (name != "--import" && name != "--output" && name != "--sheet" && name != "--indicators" &&
        name != "--header-row") {
      throw ImportUsageError("不明なオプション「" + arg + "」です。");
    }
    if (!value) {
      if (i + 1 >= args.size()) throw ImportUsageError("オプション「" + arg + "」の値がありません。");
      // Takes the next argument even if it starts with a dash, and advances i so that the loop
      // does not read it again as an option.
      value = args[++i];
    }
    // Stores the value in its slot, refusing a second use instead of letting the later one win.
    auto once = [&](std::optional<std::string>& slot) {
      if (slot) throw ImportUsageError("オプション「" + name + "」が 2 回以上指定されています。");
      slot = *value;
    };
    if (name == "--import") {
      once(o.table);
    } else if (name == "--output") {
      once(o.output);
    } else if (name == "--sheet") {
      once(o.sheet);
    } else if (name == "--header-row") {
      once(o.headerRow);
    } else {
      // Repeats are allowed here: the columns of each --indicators are appended in order.
      for (std::string& c : SplitColumns(*value)) o.indicators.push_back(std::move(c));
    }
  }
  if (!o.table) throw ImportUsageError("取り込む表を --import で指定してください。");
  if (!o.output) throw ImportUsageError("書き込むデータファイルを -o で指定してください。");
  if (o.headerRow) {
    if (o.noHeader) throw ImportUsageError("--header-row と --no-header は一緒には使えません。");
    const std::string& text = *o.headerRow;
    std::size_t row = 0;
    // The whole text must be used up: "3" gives 3, while "3a" stops early, "-1" and an empty text
    // do not parse, "0" is below 1 and a number too large for size_t sets ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (ec != std::errc() || end != text.data() + text.size() || row < 1) {
      throw ImportUsageError("--header-row の値「" + text + "」は 1 以上の整数ではありません。");
    }
    o.headerRowNumber = row;
  }
  return o;
}

// Puts the error title before each line of the text, so "a\nb" gives two titled lines, and returns
// the exit code for the caller to pass on.
int Failure(std::ostream& err, const std::string& text) {
  std::string_view rest = text;
  for (;;) {
    const std::size_t end = rest.find('\n');
    err << kImportErrorTitle << ": " << rest.substr(0, end) << '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  err.flush();
  return kExitFailed;
}

}  // namespace

namespace {
constexpr const char* kImportOutOfMemoryText = "メモリが不足しているため、表を取り込めませんでした。";
int ImportTable(const ImportOptions& o, const TableReadOptions& readOptions,
                const std::optional<platform::FileIdentity>& tableIdentity, std::ostream& out, std::ostream& err);
}  // namespace

bool WantsImport(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    // The "=" is part of the prefix, so a longer option name that merely begins with --import does
    // not match.
    if (arg == "--import" || arg.rfind("--import=", 0) == 0) return true;
  }
  return false;
}

int RunImportCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ImportOptions o;
  try {
    o = ParseImportArguments(args);
  } catch (const ImportUsageError& e) {
    err << "mra-cli: " << e.what() << '\n' << kImportUsageLine << "詳しくは mra-cli --help を参照してください。\n";
    err.flush();
    return kExitUsage;
  }
  if (o.help) {
    out << "使い方:\n" << kImportUsageLine << kImportHelp;
    out.flush();
    return kExitComplete;
  }

  TableReadOptions readOptions;
  readOptions.sheet = o.sheet.value_or("");
  readOptions.hasHeader = !o.noHeader;
  readOptions.headerRow = o.headerRowNumber;
  // The kind is judged from the path, so this is settled before the table is read.
  if (o.sheet && !IsWorkbook(TableKindOfPath(*o.table))) {
    err << "mra-cli: --sheet は .xlsx と .ods の表にだけ使えます。\n" << kImportUsageLine;
    err.flush();
    return kExitUsage;
  }
  // The data file may never replace the table it is made of, under any name.
  const std::optional<platform::FileIdentity> tableIdentity = platform::IdentityOf(*o.table);
  // tableIdentity is tested first because two empty optionals compare equal: without the test, two
  // paths that both lack an identity would pass for one file.
  if (tableIdentity && platform::IdentityOf(*o.output) == tableIdentity) {
    return Failure(err, DataFileIsAnInputMessage(*o.output));
  }
  // Running out of memory anywhere from here on is a message, never an abort.
  try {
    return ImportTable(o, readOptions, tableIdentity, out, err);
  } catch (const std::bad_alloc&) {
    return Failure(err, kImportOutOfMemoryText);
  }
}

namespace {

// Plans twice over the same table and summaries: once to look up the indicator columns, once with
// the choices made from them.
int ImportTable(const ImportOptions& o, const TableReadOptions& readOptions,
                const std::optional<platform::FileIdentity>& tableIdentity, std::ostream& /*out*/, std::ostream& err) {
  TableReadResult read = ReadTableFile(*o.table, readOptions);
  if (!read.table) return Failure(err, read.error);
  const NamedTable& table = *read.table;
  std::vector<ColumnSummary> summaries;
  SummarizeColumns(table, summaries);

  ImportChoices choices;
  // This plan, made without choices, serves the lookup by FindColumn; the choices need column
  // indexes, which are not known before it.
  const ImportPlan names = PlanImport(table, summaries, {});
  for (const std::string& column : o.indicators) {
    const std::optional<std::size_t> c = FindColumn(table, names, column);
    if (!c) {
      // A column name that is not found is a usage error, although it can be noticed only after
      // the table has been read.
      err << "mra-cli: --indicators の列「" << column << "」は表にありません。\n" << kImportUsageLine;
      err.flush();
      return kExitUsage;
    }
    // Keyed by column index, so naming a column twice has the same effect as naming it once.
    choices.indicators[*c] = "";
  }
  const ImportPlan plan = PlanImport(table, summaries, choices);
  if (!plan.error.empty()) return Failure(err, plan.error);

  const TableFormat& f = table.format;
  std::string format;
  if (IsWorkbook(f.kind)) {
    format = "シート「" + f.sheet + "」";
  } else {
    format = "文字コード " + EncodingText(f.encoding) + "、区切り " + SeparatorText(f.separator);
  }
  // The report and the notes come before the writing, so they are shown even when the writing then
  // fails.
  err << kImportTitle << ": " << format << "、" << plan.rows << " 行、" << plan.columns.size() << " 変数\n";
  for (const std::string& note : plan.notes) err << kImportTitle << ": " << note << '\n';
  std::string error;
  std::vector<platform::FileIdentity> inputs;
  // The identity taken before the reading goes to the writer as an input; the list stays empty
  // when none could be had.
  if (tableIdentity) inputs.push_back(*tableIdentity);
  if (!WriteDataFile(table, plan, TitleOfPath(*o.table), *o.output, error, nullptr, inputs)) return Failure(err, error);
  err.flush();
  return kExitComplete;
}

}  // namespace

}  // namespace mra
