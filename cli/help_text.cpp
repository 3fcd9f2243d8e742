/*
 * Builds the long help text from fixed Japanese passages and from lists of table columns. The
 * lists are taken from the same table builders that produce the output, called with small example
 * data, so that a renamed or added column shows up in the help without an edit here. Headers and
 * ModelFigureNames extract the names, AddHeaders and Wrapped lay them out within the line width,
 * and HelpText joins the parts. The passages and the lists lean on each other's wording, so their
 * order is fixed.
 */
#include "cli/help_text.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/model_checks.h"
#include "analysis/prediction.h"
#include "analysis/run_summary.h"
#include "analysis/selection_run.h"
#include "tables/prediction_table.h"
#include "tables/selection_tables.h"
#include "tables/summary_tables.h"
#include "tables/table.h"

namespace mra {

namespace {

// Follows the usage lines, hence the blank line at the start. The defaults and ranges named here
// are plain text: a change in ParseArguments or in the confidence level's limits has to be
// repeated by hand.
constexpr std::string_view kOptions =
    "\n"
    "データファイル DATAFILE を読み込み、重回帰分析（単純版）を行って、その結果を\n"
    "レポートファイル REPORT に書き込みます。\n"
    "\n"
    "オプション:\n"
    "  -d, --dependent VAR     外的基準（従属変数）。省略時は 1 番目の変数\n"
    "  -i, --identifier VAR    識別名（サンプルの名前）の変数。省略時はなし\n"
    "  -e, --explanatory VAR[,VAR...]\n"
    "                          説明変数。繰り返して指定できます。省略時は外的基準と\n"
    "                          識別名以外のすべての変数\n"
    "  -o, --output REPORT     レポートファイル（既にあるファイルは上書きされます）。\n"
    "                          --summary のときは省略でき、省略するとレポートは\n"
    "                          書き込みません\n"
    "      --summary           分析を最後まで行えたとき、分析結果の数値を標準出力に\n"
    "                          書きます（下記）\n"
    "      --predict NEWDATA   分析を最後まで行えたとき、NEWDATA（DATAFILE と同じ形式の\n"
    "                          データファイル、または 1 行目が列名の表: .xlsx、.ods、.csv、\n"
    "                          .tsv、.txt）の新しいサンプルについて予測値と区間を標準出力に\n"
    "                          書きます（下記）。-o は省略できます\n"
    "      --xlsx BOOK         分析を最後まで行えたとき、分析結果を Excel 形式のブック\n"
    "                          BOOK (.xlsx) に書き込みます（下記）。-o は省略できます\n"
    "      --level L           信頼区間と予測区間の水準（0.5 以上 0.999 以下、省略時は 0.95）\n"
    "      --select METHOD     説明変数を -e の変数（候補）から選びます（下記）。-e を\n"
    "                          省略したときの候補は外的基準と識別名以外の数値の変数\n"
    "                          （空欄を除くすべての値が数値の変数）です。-o の\n"
    "                          レポートと --summary は選ばれた変数での分析のものです\n"
    "      --f-in F            変数を加える偏 F 値の下限（stepwise と forward、既定 2）\n"
    "      --f-out F           変数を除く偏 F 値の上限（stepwise と backward、既定 2、\n"
    "                          F-in 以下）\n"
    "      --exclude-incomplete\n"
    "                          外的基準か説明変数の値が空欄または数値でないサンプルを除いて\n"
    "                          分析します。除いたサンプルの数とデータの行番号（識別名）を\n"
    "                          メッセージで知らせます。省略時はそのようなサンプルがあると\n"
    "                          分析しません\n"
    "  -h, --help              この説明を表示して終了します\n"
    "      --version           バージョンを表示して終了します\n"
    "\n"
    "VAR はデータファイルにある変数名そのまま、または #N（N 番目の変数、1 から数えます）\n"
    "です。同じ名前の変数が複数あるときは #N で指定してください。\n"
    "\n";

// Continues after the list of summary tables. Its last paragraph introduces the prediction table,
// whose columns PredictionColumns adds directly below.
constexpr std::string_view kSummaryAfter =
    "数値は同じ値に読み戻せる最短の形（小数点は「.」）で、求められない値は空欄です。\n"
    "変数名と識別名の中のタブと改行は空白に置き換えます。分析を最後まで行えなかった\n"
    "ときは何も書きません。\n"
    "\n"
    "--predict の出力は同じ形の 1 つの表で、--summary もあるときはその後に空行を\n"
    "挟んで続きます。\n";

// Starts by explaining the prediction columns just listed and ends by announcing the selection's
// output, so SelectionColumns has to follow it.
constexpr std::string_view kPredictAfter =
    "NEWDATA の列は説明変数と名前で対応させ、ほかの列は使いません。識別名の変数と同じ\n"
    "名前の列があれば、その値を識別名とします。表の NEWDATA は表の取り込み (--import) と\n"
    "同じ規則で読みます: 列名はデータファイルに書く名前 (前後の空白を除き、カンマは「，」)、\n"
    "1,234 や 12% や △5 や ￥13 は数値、- や NA は値なしです。-o に NEWDATA と同じファイルは\n"
    "指定できません。値がない、または数値でないサンプルは空欄で、備考にその理由を\n"
    "書きます。てこ比が分析したどのサンプルよりも大きいときは備考を「外挿」とします。\n"
    "アイテムの 0/1 の列「列名=カテゴリー」の代わりに、アイテムの名前の列（「店舗」）に\n"
    "カテゴリーを書くこともできます。分析したデータにないカテゴリーのサンプルは空欄で、\n"
    "備考にその理由を書きます。\n"
    "--level を指定すると見出しの 95% はその水準になります。\n"
    "\n"
    "--xlsx のブックには、シート 概要（データファイル、モデル、保存日時、バージョン、\n"
    "モデルの当てはまり、ピボットの警告）、回帰係数、残差と影響、検定、条件指数、\n"
    "--predict のときは 予測、--select のときは 変数選択 があり、表の見出しは結果の\n"
    "ウィンドウと同じです。数値はすべて数値のセルで、倍精度の値をそのまま保ち、\n"
    "有効数字 15 桁の表示形式で表示します（p 値が 2.2e-16 未満のときは「< 2.2e-16」と\n"
    "表示）。変数名、識別名、記号、判定と注記は文字列のセルです。BOOK には\n"
    "データファイル、レポート、NEWDATA と同じファイルは指定できません。\n"
    "\n"
    "--select の METHOD:\n"
    "  stepwise (変数増減法), forward (変数増加法), backward (変数減少法): 偏 F 値で\n"
    "  aic-both, aic-forward, aic-backward: AIC で（R の step(..., k = 2) と同じ手順）\n"
    "  bic-both, bic-forward, bic-backward: BIC で（R の step(..., k = log N) と同じ）\n"
    "  all-aic, all-bic, all-adjr2: 候補 20 個までのすべての組み合わせから、各変数の数で\n"
    "    残差平方和が最小のモデルを求め、AIC、BIC、自由度調整済み決定係数で最良のもの\n"
    "*-both と stepwise, forward は変数なしから、*-backward と backward はすべての候補から\n"
    "始めます。値が同じときはデータファイルで前にある変数を優先します。\n"
    "出力は UTF-8 のタブ区切りテキストで、手順の表（all-* では変数の数ごとの表）、空行、\n"
    "「選択された変数」の見出しと選ばれた変数（データファイルの順に 1 行に 1 つ）です。\n";

// The exit codes are written out here as digits and must agree with the constants in
// cli/exit_codes.h.
constexpr std::string_view kSelectAfter =
    "選択用AIC と選択用BIC は R の extractAIC の N ln(残差平方和 / N) + 2 (k + 1) と\n"
    "N ln(残差平方和 / N) + ln N (k + 1) です（k は説明変数の数）。--summary の AIC と BIC とは\n"
    "N だけで決まる差があり、どちらで比べてもモデルの順位は同じです。\n"
    "--summary の出力は空行に続けて書きます。--select と\n"
    "--predict は一緒に指定できません。\n"
    "\n"
    "終了コード:\n"
    "  0  分析を最後まで行い、レポートを（-o のとき）最後まで書き込みました\n"
    "  1  データファイルを読み込めなかったか、分析を最後まで行えませんでした\n"
    "  2  使い方の誤り（不明なオプション、不明な変数名、変数の役割の重複、説明変数なし）\n"
    "\n"
    "メッセージは「タイトル: 本文」の形で標準エラー出力に書きます。\n"
    "\n"
    "Windows では、メッセージとこの説明をコンソールにはそのまま表示し、ファイルや\n"
    "パイプにリダイレクトされたときはシフト JIS（コードページ 932）で書きます。\n"
    "コードページ 932 にない文字は「?」になります。--summary の出力はデータなので、\n"
    "リダイレクトされたときも Linux などと同じ UTF-8（改行は LF）のままです。\n";

// The name the help gives a column or row of a variable.
constexpr const char* kVariable = "変数名";
// Together with kVariable this is both the name inside the example data and the word the reader
// sees; the headers built from it, such as "DFBETAS:定数", are looked up again in SummaryBlocks.
constexpr const char* kIntercept = "定数";

// A terminal's columns: every character outside ASCII that the help uses
// is full-width, two columns.
std::size_t Columns(std::string_view text) {
  // Counts characters by their first byte in UTF-8. A continuation byte has the form 10xxxxxx and
  // adds nothing, so "係数", six bytes, gives 4 columns, and "AIC、" gives 3 + 2 = 5.
  std::size_t columns = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      ++columns;
    } else if ((byte & 0xC0) != 0x80) {
      columns += 2;
    }
  }
  return columns;
}

// Lines of at most kWidth columns, each after the first indented by
// `indent`; a piece never breaks.
class Wrapped {
 public:
  // A limit for joining pieces, not for a single one: a piece that is wider by itself still gets a
  // line of its own and exceeds it.
  static constexpr std::size_t kWidth = 86;

  // `first` is the beginning of the first line, such as the number of a list entry; `indent`
  // should equal its width if later lines are to align with it.
  Wrapped(std::string first, std::size_t indent) : indent_(indent) { line_ = std::move(first); }
  // A piece that follows the previous one directly, or after a space
  // (which a line break replaces).
  void Add(const std::string& piece, bool spaced = false) {
    const std::string joined = spaced ? " " + piece : piece;
    // A line may be filled exactly: at 80 columns a piece of 6 still fits, one of 7 moves to the
    // next line. The first piece stays beside the opening text even if it is too wide, so that no
    // list number stands alone.
    if (!fresh_ && Columns(line_) + Columns(joined) > kWidth) {
      text_ += line_ + "\n";
      line_ = std::string(indent_, ' ') + piece;
    } else {
      line_ += joined;
    }
    fresh_ = false;
  }
  // The current line is still open and is added here without being stored, so calling this changes
  // nothing and more pieces may follow.
  std::string Text() const { return text_ + line_ + "\n"; }

 private:
  std::size_t indent_;
  std::string text_, line_;
  bool fresh_ = true;
};

// Goes through ShownIn so that columns meant for other places than the command line do not get
// into the help.
std::vector<std::string> Headers(const Table& table) {
  const Table shown = ShownIn(table, kCommandLine);
  std::vector<std::string> headers;
  headers.reserve(shown.columns.size());
  for (const Column& column : shown.columns) headers.push_back(column.header);
  return headers;
}

// The headers joined by <TAB>, each as `told` tells it where it says
// (an empty telling leaves the column to the one before).
void AddHeaders(Wrapped& lines, const std::vector<std::string>& headers,
                const std::map<std::string, std::string>& told = {}) {
  // Collected first and joined afterwards: a column told as empty then leaves no stray <TAB>, and
  // the colon goes to the last piece that is really shown. A key in `told` that matches no header
  // has no effect, and the plain header appears.
  std::vector<std::string> pieces;
  pieces.reserve(headers.size());
  for (const std::string& header : headers) {
    const auto it = told.find(header);
    if (it == told.end()) {
      pieces.push_back(header);
    } else if (!it->second.empty()) {
      pieces.push_back(it->second);
    }
  }
  // The <TAB> mark is part of its piece, so a line breaks between columns and not before the mark.
  for (std::size_t i = 0; i < pieces.size(); ++i) lines.Add(pieces[i] + (i + 1 < pieces.size() ? "<TAB>" : ":"));
}

// A summary with one explanatory variable (and one item), for its tables'
// columns and rows.
RunSummary Example(bool excluded, bool items = false) {
  // The figures keep their initial values, as the help uses only names and headers. The intercept
  // comes after the variable, the order that the descriptions of rows and DFBETAS columns state.
  RunSummary s;
  s.level = 0.95;
  s.hasIdentifier = true;
  CoefficientFigures variable, intercept;
  variable.name = kVariable;
  intercept.name = kIntercept;
  intercept.isIntercept = true;
  s.coefficients = {variable, intercept};
  // An empty entry is enough: its presence is what tells the tables that samples were left out.
  // The item below is likewise a blank one.
  if (excluded) s.excludedSamples.emplace();
  if (items) s.items.emplace_back();
  return s;
}

// How many tables --summary prints for `s`.
std::size_t Printed(const RunSummary& s) {
  std::size_t printed = 0;
  // `appears` is a set of bits, so a table shown in several places is counted as long as the
  // command line is among them.
  for (const Table& table : SummaryTables(s)) printed += (table.appears & kCommandLine) != 0 ? 1 : 0;
  return printed;
}

std::vector<std::string> ModelFigureNames(const RunSummary& s) {
  // The first column holds the names of the figures, one in each row.
  const Table shown = ShownIn(ModelFiguresTable(s), kCommandLine);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(shown.rows));
  for (int row = 0; row < shown.rows; ++row) names.push_back(shown.columns.front().cell(row).text);
  return names;
}

// Describes the summary's tables in a numbered list. The counts come from SummaryTables, but
// numbers 1 to 5 and their blocks are written by hand: a new table without items raises `printed`
// and needs a block here, or the numbering would leave a gap before the item tables.
std::string SummaryBlocks() {
  const RunSummary s = Example(false);
  const std::size_t printed = Printed(s);
  const std::size_t withItems = Printed(Example(false, true));
  std::string text = "--summary の出力は UTF-8 のタブ区切りテキストで、空行で区切った " + std::to_string(printed) +
                     " つ（アイテムが\nあるときは " + std::to_string(withItems) + " つ）の表です。\n";

  // The row that a run leaving samples out adds, and the one it follows.
  const std::vector<std::string> names = ModelFigureNames(s);
  const std::vector<std::string> withExcluded = ModelFigureNames(Example(true));
  // Finds the first position where the two lists differ. For A, B, C against A, X, B, C it stops
  // at 1, and the text then says that X comes after A. This relies on the longer list having one
  // more row that is not the first, because the entry before it is read as well.
  std::size_t added = 0;
  while (added < names.size() && names[added] == withExcluded[added]) ++added;
  {
    const std::vector<std::string> headers = Headers(ModelFiguresTable(s));
    // This table has a name column and a value column, so its headers are put in the opening text,
    // and the figures' names are what gets wrapped.
    Wrapped lines("  1. " + headers[0] + "<TAB>" + headers[1] + ":", 5);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string piece = names[i];
      if (i + 1 == names.size()) {
        // The explanation is attached only while this figure is the last one and has exactly this
        // name; after a renaming or reordering it would drop out without any error.
        if (piece == "精度の目安") piece += "（条件数から見積もった、これらの値の正しい有効数字の桁数）";
      } else {
        piece += "、";
      }
      lines.Add(piece, i == 0);
    }
    text += lines.Text();
    text += "     （--exclude-incomplete のときは、" + withExcluded[added - 1] + "の次に" + withExcluded[added] +
            "）。AIC は\n"
            "     レポートと同じ式で、--select の選択用AIC とは N だけで決まる差があります\n";
  }
  {
    Wrapped lines("  2. ", 5);
    // The level of the example is 0.95, which puts the 95% into the headers that the remark below
    // refers to.
    AddHeaders(lines, Headers(CoefficientTable(s, s.level)));
    lines.Add("説明変数ごとに 1 行、最後に「" + std::string(kIntercept) + "」の行", true);
    text += lines.Text() + "     （--level を指定すると、信頼区間の見出しの 95% はその水準になります）\n";
  }
  {
    Wrapped lines("  3. ", 5);
    // The example has one variable, but a real table has a DFBETAS column for each coefficient.
    // The variable's column is therefore told as the whole group, and the intercept's column is
    // emptied because that text already covers it.
    AddHeaders(lines, Headers(SampleTable(s)),
               {{"DFBETAS:" + std::string(kVariable),
                 "DFBETAS:" + std::string(kVariable) + "（係数ごと、最後に DFBETAS:" + kIntercept + "）"},
                {"DFBETAS:" + std::string(kIntercept), ""},
                {"影響大", "影響大（1 または 0）"}});
    lines.Add("サンプルごとに 1 行", true);
    text += lines.Text();
  }
  {
    Wrapped lines("  4. ", 5);
    AddHeaders(lines, Headers(ResidualTestTable(s)));
    const std::vector<std::string_view> tests = ResidualTestNames();
    for (std::size_t i = 0; i < tests.size(); ++i) {
      std::string piece(tests[i]);
      // Names are separated by "、", and the last one carries the total: three tests A, B and C
      // read "A、B、C の 3 行".
      piece += i + 1 < tests.size() ? "、" : " の " + std::to_string(tests.size()) + " 行";
      lines.Add(piece, i == 0);
    }
    text += lines.Text();
  }
  {
    Wrapped lines("  5. ", 5);
    // The dots after the variable's column stand for one such column per variable.
    AddHeaders(lines, Headers(ConditionTable(s)),
               {{"分散比率:" + std::string(kVariable), "分散比率:" + std::string(kVariable) + "..."}});
    lines.Add("各列を長さ 1 にした [1 X] の特異値の大きい順に 1 行", true);
    text += lines.Text();
  }
  // The item tables are numbered after the others: with 5 tables printed they become 6 and 7.
  const std::string first = std::to_string(printed + 1), second = std::to_string(printed + 2);
  {
    Wrapped lines("  " + first + ". ", 5);
    // The example has no items here, which suffices because only the headers are taken; the same
    // holds for the next table.
    AddHeaders(lines, Headers(ItemCategoryTable(s)));
    lines.Add("アイテムのカテゴリーごとに 1 行（基準のカテゴリーが先頭、基準は 1 または 0）", true);
    text += lines.Text();
  }
  {
    Wrapped lines("  " + second + ". ", 5);
    AddHeaders(lines, Headers(ItemTable(s)));
    lines.Add("アイテムごとに 1 行、レンジの大きい順", true);
    text += lines.Text();
  }
  text += "  " + first + ". と " + second +
          ". はアイテムがあるときだけ書きます。アイテムは、-e に指定しない文字の列\n"
          "  「列名」（識別名でもかまいません）と、その 1 つを除くカテゴリーの 0/1 の列\n"
          "  「列名=カテゴリー」（表の取り込みが作る列）がすべて説明変数のときの、その列の\n"
          "  まとまりです。列のないカテゴリーが基準（係数 0）で、カテゴリースコアは係数から\n"
          "  度数で重み付けた平均を引いたもの（数量化I類）です\n";
  return text;
}

// Uses a level of 0.95 because the passage that follows speaks of the 95% in the headers, and an
// identifier so that the example covers samples with names.
std::string PredictionColumns() {
  Prediction prediction;
  prediction.level = 0.95;
  prediction.hasIdentifier = true;
  Wrapped lines("  ", 2);
  AddHeaders(lines, Headers(PredictionTable(prediction)));
  lines.Add("新しいサンプルごとに 1 行", true);
  return lines.Text();
}

// Gives two column lists, one for the stepwise methods and one for the all-* methods, since their
// tables have different shapes.
std::string SelectionColumns() {
  SelectionRun steps;
  // Stepwise stands in for all methods that proceed by steps. No step is filled in, because the
  // headers are all that is needed.
  steps.result.method = SelectionMethod::Stepwise;
  std::vector<std::string> headers = Headers(SelectionStepsTable(steps));
  Wrapped stepLines("  ", 2);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    stepLines.Add(headers[i] + (i + 1 < headers.size() ? "<TAB>" : "（操作は 開始、追加、除去）"));
  }

  // Two sizes of model, for the columns of their variables.
  SelectionRun subsets;
  subsets.result.method = SelectionMethod::AllAic;
  // Models with one and with two variables: the larger one shows that the variables spread over
  // several columns, which the closing "..." then continues.
  subsets.result.bestOfSize.resize(2);
  subsets.result.bestOfSize[0].variables = {1};
  subsets.result.bestOfSize[1].variables = {1, 2};
  headers = Headers(SelectionStepsTable(subsets));
  Wrapped subsetLines("  ", 2);
  for (std::size_t i = 0; i < headers.size(); ++i) {
    subsetLines.Add(headers[i] + (i + 1 < headers.size() ? "<TAB>" : "...（モデルの変数を 1 つのセルに 1 つずつ）"));
  }
  return stepLines.Text() + subsetLines.Text();
}

}  // namespace

// The order is part of the text: each fixed passage ends by introducing the list after it or
// begins by explaining the one before. RunCli prints the usage lines ahead of this and the import
// help after it.
std::string HelpText() {
  std::string text(kOptions);
  text += SummaryBlocks();
  text += kSummaryAfter;
  text += PredictionColumns();
  text += kPredictAfter;
  text += SelectionColumns();
  text += kSelectAfter;
  return text;
}

}  // namespace mra
