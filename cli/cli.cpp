#include "cli/cli.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/candidates.h"
#include "analysis/confidence_level.h"
#include "analysis/new_samples.h"
#include "analysis/prediction.h"
#include "analysis/run.h"
#include "analysis/run_checks.h"
#include "analysis/summary.h"
#include "cli/import_mode.h"
#include "cli/prediction_text.h"
#include "cli/select_mode.h"
#include "cli/stream_messages.h"
#include "cli/summary_text.h"
#include "cli/workbook_mode.h"
#include "input/data_set.h"
#include "input/loader.h"
#include "input/ui_ports.h"
#include "platform/files.h"

#ifndef MRA_VERSION
#error "MRA_VERSION must be defined by the build"
#endif

namespace mra {

namespace {

constexpr std::string_view kUsageLine =
    "使い方: mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] -o REPORT DATAFILE\n"
    "        mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --summary [--level L] [-o REPORT] DATAFILE\n"
    "        mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --xlsx BOOK [--level L] [--summary]\n"
    "                [--predict NEWDATA] [-o REPORT] DATAFILE\n"
    "        mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --predict NEWDATA [--level L] [--summary]\n"
    "                [-o REPORT] DATAFILE\n"
    "        mra-cli --select METHOD [--f-in F] [--f-out F] [-d VAR] [-i VAR] [-e VAR[,VAR...]]\n"
    "                [--summary [--level L]] [-o REPORT] DATAFILE\n";

constexpr std::string_view kHelp =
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
    "\n"
    "--summary の出力は UTF-8 のタブ区切りテキストで、空行で区切った 5 つ（アイテムが\n"
    "あるときは 7 つ）の表です。\n"
    "  1. 項目<TAB>値: サンプル数、説明変数の数、決定係数、自由度調整済み決定係数、\n"
    "     残差標準誤差、F値、F値のp値、AIC、対数尤度、BIC、ダービン・ワトソン比、\n"
    "     精度の目安（条件数から見積もった、これらの値の正しい有効数字の桁数）\n"
    "     （--exclude-incomplete のときは、サンプル数の次に除外したサンプル数）。AIC は\n"
    "     レポートと同じ式で、--select の選択用AIC とは N だけで決まる差があります\n"
    "  2. 変数<TAB>回帰係数<TAB>標準誤差<TAB>t値<TAB>p値<TAB>95%信頼区間下限<TAB>\n"
    "     95%信頼区間上限<TAB>標準回帰係数<TAB>偏相関係数<TAB>VIF<TAB>許容度<TAB>\n"
    "     HC3標準誤差<TAB>HC3 t値<TAB>HC3 p値: 説明変数ごとに 1 行、最後に「定数」の行\n"
    "     （--level を指定すると、信頼区間の見出しの 95% はその水準になります）\n"
    "  3. No<TAB>識別名<TAB>実測値<TAB>予測値<TAB>残差<TAB>標準化残差<TAB>\n"
    "     スチューデント化残差<TAB>てこ比<TAB>クックの距離<TAB>DFFITS<TAB>COVRATIO<TAB>\n"
    "     DFBETAS:変数名（係数ごと、最後に DFBETAS:定数）<TAB>影響大（1 または 0）:\n"
    "     サンプルごとに 1 行\n"
    "  4. 検定<TAB>統計量<TAB>自由度<TAB>p値: Breusch-Pagan、White、Shapiro-Wilk、\n"
    "     Jarque-Bera の 4 行\n"
    "  5. 次元<TAB>固有値<TAB>条件指数<TAB>分散比率:定数<TAB>分散比率:変数名...:\n"
    "     各列を長さ 1 にした [1 X] の特異値の大きい順に 1 行\n"
    "  6. アイテム<TAB>カテゴリー<TAB>基準<TAB>度数<TAB>係数<TAB>カテゴリースコア:\n"
    "     アイテムのカテゴリーごとに 1 行（基準のカテゴリーが先頭、基準は 1 または 0）\n"
    "  7. アイテム<TAB>自由度<TAB>レンジ<TAB>偏相関係数<TAB>GVIF<TAB>GVIF^(1/(2*自由度)):\n"
    "     アイテムごとに 1 行、レンジの大きい順\n"
    "  6. と 7. はアイテムがあるときだけ書きます。アイテムは、-e に指定しない文字の列\n"
    "  「列名」（識別名でもかまいません）と、その 1 つを除くカテゴリーの 0/1 の列\n"
    "  「列名=カテゴリー」（表の取り込みが作る列）がすべて説明変数のときの、その列の\n"
    "  まとまりです。列のないカテゴリーが基準（係数 0）で、カテゴリースコアは係数から\n"
    "  度数で重み付けた平均を引いたもの（数量化I類）です\n"
    "数値は同じ値に読み戻せる最短の形（小数点は「.」）で、求められない値は空欄です。\n"
    "変数名と識別名の中のタブと改行は空白に置き換えます。分析を最後まで行えなかった\n"
    "ときは何も書きません。\n"
    "\n"
    "--predict の出力は同じ形の 1 つの表で、--summary もあるときはその後に空行を\n"
    "挟んで続きます。\n"
    "  No<TAB>識別名<TAB>予測値<TAB>標準誤差<TAB>95%信頼区間下限<TAB>95%信頼区間上限<TAB>\n"
    "  95%予測区間下限<TAB>95%予測区間上限<TAB>てこ比<TAB>備考: 新しいサンプルごとに 1 行\n"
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
    "「選択された変数」の見出しと選ばれた変数（データファイルの順に 1 行に 1 つ）です。\n"
    "  手順<TAB>操作<TAB>変数<TAB>F値<TAB>p値<TAB>決定係数<TAB>自由度調整済み決定係数<TAB>\n"
    "  選択用AIC<TAB>選択用BIC（操作は 開始、追加、除去）\n"
    "  変数の数<TAB>決定係数<TAB>自由度調整済み決定係数<TAB>選択用AIC<TAB>選択用BIC<TAB>\n"
    "  変数1<TAB>変数2...（モデルの変数を 1 つのセルに 1 つずつ）\n"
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

// A command line that cannot be followed; the text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::optional<std::string> dependent, identifier, output;
  std::vector<std::string> explanatory;  // as given, each item a VAR
  bool explanatoryGiven = false;
  std::optional<std::string> dataFile;
  bool summary = false;
  bool excludeIncomplete = false;
  std::optional<std::string> predict;  // the new samples' data file
  std::optional<std::string> xlsx;     // the results workbook
  double level = kDefaultLevel;        // of the intervals beside the report
  bool levelGiven = false;
  std::optional<std::string> select, fIn, fOut;  // as given
  bool help = false;
  bool version = false;
};

void SplitList(const std::string& list, std::vector<std::string>& items) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.empty()) {
      throw UsageError("説明変数の指定「" + list + "」に空の項目があります。");
    }
    items.push_back(std::move(item));
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

Options ParseArguments(const std::vector<std::string>& args) {
  Options o;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (o.dataFile) throw UsageError("データファイルは 1 つだけ指定してください（「" + arg + "」が余分です）。");
      o.dataFile = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      return o;
    }
    if (arg == "--version") {
      o.version = true;
      return o;
    }
    if (arg == "--summary") {
      o.summary = true;
      continue;
    }
    if (arg == "--exclude-incomplete") {
      o.excludeIncomplete = true;
      continue;
    }

    // An option with a value: "-d VAR", "-dVAR", "--dependent VAR", "--dependent=VAR".
    char key = 0;
    std::optional<std::string> value;
    const bool longForm = arg[1] == '-';
    if (!longForm) {
      key = arg[1];
      if (arg.size() > 2) value = arg.substr(2);
    } else {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      if (name == "dependent") key = 'd';
      if (name == "identifier") key = 'i';
      if (name == "explanatory") key = 'e';
      if (name == "output") key = 'o';
      // Long forms only: no letter of their own.
      if (name == "predict") key = 'P';
      if (name == "xlsx") key = 'X';
      if (name == "level") key = 'L';
      if (name == "select") key = 'S';
      if (name == "f-in") key = 'I';
      if (name == "f-out") key = 'O';
      if (key != 0 && equals != std::string::npos) value = arg.substr(equals + 1);
      if (key == 0) throw UsageError("不明なオプション「" + arg + "」です。");
    }
    const bool withShortForm = key == 'd' || key == 'i' || key == 'e' || key == 'o';
    const bool longOnly =
        longForm && (key == 'P' || key == 'X' || key == 'L' || key == 'S' || key == 'I' || key == 'O');
    if (!withShortForm && !longOnly) throw UsageError("不明なオプション「" + arg + "」です。");
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("オプション「" + arg + "」の値がありません。");
      value = args[++i];
    }
    auto once = [&](std::optional<std::string>& slot) {
      if (slot) throw UsageError("オプション「" + arg + "」が 2 回以上指定されています。");
      slot = *value;
    };
    switch (key) {
      case 'd':
        once(o.dependent);
        break;
      case 'i':
        once(o.identifier);
        break;
      case 'o':
        once(o.output);
        break;
      case 'e':
        o.explanatoryGiven = true;
        SplitList(*value, o.explanatory);
        break;
      case 'P':
        once(o.predict);
        break;
      case 'X':
        once(o.xlsx);
        break;
      case 'L': {
        if (o.levelGiven) throw UsageError("オプション「" + arg + "」が 2 回以上指定されています。");
        const std::optional<double> level = ParseConfidenceLevel(*value);
        if (!level) throw UsageError("--level の値「" + *value + "」は 0.5 以上 0.999 以下の数で指定してください。");
        o.level = *level;
        o.levelGiven = true;
        break;
      }
      case 'S':
        once(o.select);
        break;
      case 'I':
        once(o.fIn);
        break;
      case 'O':
        once(o.fOut);
        break;
    }
  }
  if (!o.select && (o.fIn || o.fOut)) throw UsageError("--f-in と --f-out は --select と一緒に指定してください。");
  // The selection chooses the model whose new samples --predict would need.
  if (o.select && o.predict) throw UsageError("--select と --predict は一緒に指定できません。");
  // The selection compares models over one set of samples, which leaving out
  // gaps would make depend on the candidates.
  if (o.select && o.excludeIncomplete) throw UsageError("--select と --exclude-incomplete は一緒に指定できません。");
  if (!o.output && !o.summary && !o.predict && !o.select && !o.xlsx)
    throw UsageError("レポートファイルを -o で指定してください。");
  if (o.levelGiven && !o.predict && !o.summary && !o.xlsx) {
    throw UsageError("--level は区間を書く --predict か --summary と一緒に指定してください。");
  }
  if (!o.dataFile) throw UsageError("データファイルを指定してください。");
  return o;
}

// The variable that VAR names: "#N" is the N-th variable, anything else a name
// that exactly one variable has.
int ResolveVariable(const std::string& var, const DataSet& data) {
  const int a = data.m_varCount;
  if (var.size() >= 2 && var[0] == '#' && var.find_first_not_of("0123456789", 1) == std::string::npos) {
    const std::string digits = var.substr(1);
    if (digits.size() > 6 || std::stoi(digits) < 1 || std::stoi(digits) > a) {
      throw UsageError("変数 " + var + " はありません。変数は #1 から #" + std::to_string(a) + " までです。");
    }
    return std::stoi(digits);
  }
  std::vector<int> matches;
  for (int i = 1; i <= a; ++i) {
    if (data.m_varNames[i] == var) matches.push_back(i);
  }
  if (matches.empty()) throw UsageError("変数「" + var + "」はデータファイルにありません。");
  if (matches.size() > 1) {
    std::string list;
    for (int m : matches) list += (list.empty() ? "#" : ", #") + std::to_string(m);
    throw UsageError("変数名「" + var + "」の変数が複数（" + list + "）あります。#N の形で番号を指定してください。");
  }
  return matches[0];
}

std::string Named(const DataSet& data, int i) {
  return "変数「" + data.m_varNames[i] + "」（#" + std::to_string(i) + "）";
}

std::string RoleText(const RoleProblem& problem, const DataSet& data) {
  switch (problem.fault) {
    case RoleFault::NoDependent:
      return "外的基準がありません。外的基準にする変数を -d で指定してください。";
    case RoleFault::DependentIsIdentifier:
      return Named(data, problem.variable) + "が外的基準と識別名の両方に指定されています。";
    case RoleFault::DependentIsExplanatory:
      return Named(data, problem.variable) + "が外的基準と説明変数の両方に指定されています。";
    case RoleFault::IdentifierIsExplanatory:
      return Named(data, problem.variable) + "が識別名と説明変数の両方に指定されています。";
    case RoleFault::ExplanatoryTwice:
      return Named(data, problem.variable) + "が説明変数に 2 回指定されています。";
    case RoleFault::NoExplanatory:
      break;
  }
  return "説明変数がありません。説明変数にする変数を -e で指定してください。";
}

// Assigns the roles as the dialog does: dependent, identifier, explanatory.
// The errors come in the order of the options: a role given twice before a
// name that does not exist is reported first. `candidates`, for a selection
// without -e: only its numeric variables are explanatory by default.
void AssignRoles(const Options& o, DataSet& data, const NumericColumns* candidates) {
  RoleChoice choice;
  choice.dependent = o.dependent ? ResolveVariable(*o.dependent, data) : 1;
  choice.identifier = o.identifier ? ResolveVariable(*o.identifier, data) : 0;  // 0: none
  std::exception_ptr unknownName;
  if (o.explanatoryGiven) {
    for (const std::string& var : o.explanatory) {
      try {
        choice.explanatory.push_back(ResolveVariable(var, data));
      } catch (const UsageError&) {
        unknownName = std::current_exception();
        break;
      }
    }
  } else if (candidates != nullptr) {
    choice.explanatory = DefaultCandidates(data.m_varCount, choice.dependent, choice.identifier, *candidates);
  } else {
    for (int i = 1; i <= data.m_varCount; ++i) {
      if (i != choice.dependent && choice.identifier != i) choice.explanatory.push_back(i);
    }
  }
  for (const RoleProblem& problem : FindRoleProblems(choice)) {
    if (problem.fault != RoleFault::NoExplanatory) throw UsageError(RoleText(problem, data));
  }
  if (unknownName) std::rethrow_exception(unknownName);
  const std::vector<RoleProblem> problems = FindRoleProblems(choice);
  if (!problems.empty()) throw UsageError(RoleText(problems.front(), data));

  data.m_varRoles = RolesOf(choice, data.m_varCount);
}

// The explanatory variables' names in model order (data-file order), and the
// identifier's name, as the run will have them.
std::vector<std::string> ExplanatoryNames(const DataSet& data) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < data.m_varRoles.size(); ++i) {
    if (data.m_varRoles[i] == VarRole::Explanatory) names.push_back(data.m_varNames[i]);
  }
  return names;
}

std::string IdentifierName(const DataSet& data) {
  std::string name;
  for (std::size_t i = 1; i < data.m_varRoles.size(); ++i) {
    if (data.m_varRoles[i] == VarRole::Identifier) name = data.m_varNames[i];
  }
  return name;
}

int UsageFailure(const std::string& text, std::ostream& err) {
  err << "mra-cli: " << text << '\n' << kUsageLine << "詳しくは mra-cli --help を参照してください。\n";
  err.flush();
  return kExitUsage;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunCli(args, out, err, out);
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& rawErr, std::ostream& summaryOut) {
  // Messages quote names, cells and paths: none of their control characters
  // reaches a terminal.
  VisibleTextStream err(rawErr);
  if (WantsImport(args)) return RunImportCli(args, out, err);
  Options options;
  try {
    options = ParseArguments(args);
  } catch (const UsageError& e) {
    return UsageFailure(e.what(), err);
  }
  if (options.help) {
    out << kUsageLine << kImportUsageLine << kHelp << kImportHelp;
    out.flush();
    return kExitComplete;
  }
  if (options.version) {
    out << "mra-cli " << MRA_VERSION << '\n';
    out.flush();
    return kExitComplete;
  }

  std::optional<SelectModeOptions> select;
  if (options.select) {
    std::string problem;
    select = ParseSelectOptions(*options.select, options.fIn, options.fOut, problem);
    if (!select) return UsageFailure(problem, err);
    select->output = options.output;
    select->summary = options.summary;
    select->level = options.level;
    select->xlsx = options.xlsx;
    select->dataFile = *options.dataFile;
  }

  StreamMessageSink messages(err);
  DataSet data;
  DiscardingTable table;
  // A selection's default candidates need to know which variables hold
  // numbers: only then are the cells read.
  NumericColumns kinds;
  const bool defaultCandidates = select && !options.explanatoryGiven;
  DataTable& cells = defaultCandidates ? static_cast<DataTable&>(kinds) : table;
  const SummaryWanted summaryWanted =
      options.summary || options.predict || options.xlsx ? SummaryWanted::Yes : SummaryWanted::No;
  const IncompleteSamples incomplete =
      options.excludeIncomplete ? IncompleteSamples::Exclude : IncompleteSamples::Refuse;
  std::optional<RunResult> result;
  if (!select && !options.predict) {
    // The plain run reads the file once: its head, the roles, then the rows
    // converted as the load reads them.
    DataFileStream stream;
    WorkControl control;
    const StreamStatus head = stream.ReadHead(*options.dataFile, table, data, messages, control);
    if (head == StreamStatus::Failed) return kExitFailed;
    if (head == StreamStatus::Loaded) {
      try {
        AssignRoles(options, data, nullptr);
      } catch (const UsageError& e) {
        return UsageFailure(e.what(), err);
      }
      result =
          LoadAndRunAnalysis(stream, table, data, options.output.value_or(""), messages, summaryWanted, incomplete);
    }
  }
  if (!result) {
    if (!LoadDataFile(*options.dataFile, cells, data, messages)) return kExitFailed;
    try {
      AssignRoles(options, data, defaultCandidates ? &kinds : nullptr);
    } catch (const UsageError& e) {
      return UsageFailure(e.what(), err);
    }
  }
  if (select) return RunSelectMode(*select, data, messages, summaryOut);

  // The new samples are read and matched before the run, so that a file
  // that cannot serve fails before any report is written.
  std::optional<NewSampleTable> newSamples;
  if (options.predict) {
    const std::optional<platform::FileIdentity> newData = platform::IdentityOf(*options.predict);
    if (options.output && newData && platform::IdentityOf(*options.output) == newData) {
      messages.ShowMessage("レポートファイル「" + *options.output +
                               "」は新しいサンプルのファイル (--predict) と同じファイルのため、書き込めません。"
                               "別のファイル名を指定してください。",
                           kWarningTitle, MessageIcon::Exclamation);
      return kExitFailed;
    }
    std::vector<std::string> wanted = ExplanatoryNames(data);
    for (std::string& item : ItemColumnNames(wanted)) wanted.push_back(std::move(item));
    if (!IdentifierName(data).empty()) wanted.push_back(IdentifierName(data));
    newSamples = ReadNewSamplesFile(*options.predict, messages, wanted);
    if (!newSamples) return kExitFailed;
    const std::string problem = FindNewSampleProblem(ExplanatoryNames(data), IdentifierName(data), *newSamples);
    if (!problem.empty()) {
      messages.ShowMessage(problem, kWarningTitle, MessageIcon::Exclamation);
      return kExitFailed;
    }
  }

  if (!result) result = RunAnalysis(options.output.value_or(""), data, messages, summaryWanted, incomplete);
  if (result->outcome != RunOutcome::Complete) return kExitFailed;
  if (options.summary || options.predict || options.xlsx) {
    if (!result->summary) return kExitFailed;  // the run has said why
    SetConfidenceLevel(*result->summary, options.level);
    if (options.summary) WriteSummaryText(*result->summary, summaryOut);
    std::optional<Prediction> prediction;
    if (options.predict) {
      prediction = PredictNewSamples(result->summary->prediction, *newSamples, options.level);
      if (options.summary) summaryOut << '\n';
      summaryOut << PredictionText(*prediction);
    }
    summaryOut.flush();
    if (options.xlsx) {
      std::vector<std::string> inputs = {*options.dataFile};
      if (options.output) inputs.push_back(*options.output);
      if (options.predict) inputs.push_back(*options.predict);
      if (!WriteResultsWorkbook(*options.xlsx, inputs, *options.dataFile, DependentName(data), *result->summary,
                                prediction ? &*prediction : nullptr, nullptr, messages)) {
        return kExitFailed;
      }
    }
  }
  return kExitComplete;
}

}  // namespace mra
