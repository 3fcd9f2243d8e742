/*
 * Turns the arguments of mra-cli into one run and an exit status. ParseArguments checks the
 * command line by itself; the rest needs the data file, so variable names are resolved by
 * AssignRoles after its head or the whole file has been read. Roles must be set in the DataSet
 * before the analysis, the selection or the matching of new samples starts, since these read them
 * from there. Mistakes in the command line travel as UsageError and end in UsageFailure with
 * kExitUsage; failures of loading, running or writing give kExitFailed.
 */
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
#include "cli/help_text.h"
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

// Printed both after a usage error and at the top of the help. A new option needs a place here as
// well as in ParseArguments and in the help text.
constexpr std::string_view kUsageLine =
    "使い方: mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] -o REPORT DATAFILE\n"
    "        mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --summary [--level L] [-o REPORT] DATAFILE\n"
    "        mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --xlsx BOOK [--level L] [--summary]\n"
    "                [--predict NEWDATA] [-o REPORT] DATAFILE\n"
    "        mra-cli [-d VAR] [-i VAR] [-e VAR[,VAR...]] --predict NEWDATA [--level L] [--summary]\n"
    "                [-o REPORT] DATAFILE\n"
    "        mra-cli --select METHOD [--f-in F] [--f-out F] [-d VAR] [-i VAR] [-e VAR[,VAR...]]\n"
    "                [--summary [--level L]] [-o REPORT] DATAFILE\n";

// A command line that cannot be followed; the text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An optional without a value means "not given", which is also how a second use of the same option
// is noticed. The level has a default and so needs levelGiven for that.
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

// Appends to `items`, so that repeated -e options add up to one list. "x1,#3" gives "x1" (comma at
// 2, start moves to 3) and then "#3". An empty list, a doubled comma and a comma at either end all
// throw. Since every comma splits, a variable with a comma in its name can be given only as #N.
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

// Reads the arguments from left to right, then checks the combinations once all are known, so that
// the order of options does not matter. Only the first mistake is reported. A result with help or
// version set has skipped those checks and may lack a data file, so the caller must look at these
// two flags first.
Options ParseArguments(const std::vector<std::string>& args) {
  Options o;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as the data file too, and after "--" so does a name
    // that begins with "-".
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
      // Returns at once, so arguments after --help are not looked at; a mistake before it has
      // already thrown.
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
    // Everything after the letter is the value: "-dx" means "x", and "-d=x" means "=x".
    if (!longForm) {
      key = arg[1];
      if (arg.size() > 2) value = arg.substr(2);
    } else {
      const std::size_t equals = arg.find('=');
      // For "--level=0.9" the equals sign is at 7, so the name is the 5 characters from 2,
      // "level", and the value starts at 8.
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
      // "--output=" gives an empty value that is nevertheless present, so the next argument is not
      // taken in its place.
      if (key != 0 && equals != std::string::npos) value = arg.substr(equals + 1);
      // Also catches a flag written with a value, such as "--summary=x", because the flags were
      // compared as whole arguments above.
      if (key == 0) throw UsageError("不明なオプション「" + arg + "」です。");
    }
    const bool withShortForm = key == 'd' || key == 'i' || key == 'e' || key == 'o';
    // The capital letters are internal keys. Without the test of longForm, "-P file" would be
    // accepted as --predict, since a short option's letter goes into `key` unchecked.
    const bool longOnly =
        longForm && (key == 'P' || key == 'X' || key == 'L' || key == 'S' || key == 'I' || key == 'O');
    if (!withShortForm && !longOnly) throw UsageError("不明なオプション「" + arg + "」です。");
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("オプション「" + arg + "」の値がありません。");
      // Takes the next argument whatever it looks like: "-o -d" names the report "-d". `arg` still
      // refers to the option itself after the step, so later messages quote the option and not its
      // value.
      value = args[++i];
    }
    // Short and long forms share a slot, so "-d A --dependent B" is refused, as is the same value
    // given twice.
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
        // The slot test of `once` cannot serve here, because level holds its default from the
        // start.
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
  // From here on the checks concern combinations and need the complete set of options.
  if (!o.select && (o.fIn || o.fOut)) throw UsageError("--f-in と --f-out は --select と一緒に指定してください。");
  // The selection chooses the model whose new samples --predict would need.
  if (o.select && o.predict) throw UsageError("--select と --predict は一緒に指定できません。");
  // The selection compares models over one set of samples, which leaving out
  // gaps would make depend on the candidates.
  if (o.select && o.excludeIncomplete) throw UsageError("--select と --exclude-incomplete は一緒に指定できません。");
  // At least one kind of output must be asked for; the report is optional as soon as another one
  // is.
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
  // Only "#" followed by nothing but digits is a number. "#" alone and "#1a" are looked up as
  // names, while "#2" means the second variable even if some variable is called "#2".
  if (var.size() >= 2 && var[0] == '#' && var.find_first_not_of("0123456789", 1) == std::string::npos) {
    const std::string digits = var.substr(1);
    // The length is tested first: at most 6 digits fit an int, whereas a longer string could make
    // std::stoi throw std::out_of_range, which the callers do not catch. "#0" is refused because
    // variables count from 1.
    if (digits.size() > 6 || std::stoi(digits) < 1 || std::stoi(digits) > a) {
      throw UsageError("変数 " + var + " はありません。変数は #1 から #" + std::to_string(a) + " までです。");
    }
    return std::stoi(digits);
  }
  // Gathers every match instead of stopping at the first, so that an ambiguous name can be
  // reported with all its numbers, for example "#2, #5".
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

// NoExplanatory leaves the switch for the last return, which therefore also ends the function for
// a value that no case names.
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
  // Without -d the first variable is the dependent one.
  choice.dependent = o.dependent ? ResolveVariable(*o.dependent, data) : 1;
  choice.identifier = o.identifier ? ResolveVariable(*o.identifier, data) : 0;  // 0: none
  // An unknown name in -e is held back until the roles found so far have been checked. With "-d A
  // -e A,zzz" the double role of A is reported, not the missing zzz.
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
    // Needs the dependent variable and the identifier resolved above, since they are no
    // candidates.
    choice.explanatory = DefaultCandidates(data.m_varCount, choice.dependent, choice.identifier, *candidates);
  } else {
    for (int i = 1; i <= data.m_varCount; ++i) {
      // With no identifier the choice is 0, which equals no i, so nothing but the dependent
      // variable is left out.
      if (i != choice.dependent && choice.identifier != i) choice.explanatory.push_back(i);
    }
  }
  // NoExplanatory is passed over in this round: with "-e zzz" the list is empty only because the
  // name is unknown, and that is the error to report.
  for (const RoleProblem& problem : FindRoleProblems(choice)) {
    if (problem.fault != RoleFault::NoExplanatory) throw UsageError(RoleText(problem, data));
  }
  if (unknownName) std::rethrow_exception(unknownName);
  // Every other fault has thrown by now, so what can remain is an empty explanatory list.
  const std::vector<RoleProblem> problems = FindRoleProblems(choice);
  if (!problems.empty()) throw UsageError(RoleText(problems.front(), data));

  // Set last, so a UsageError leaves the roles in `data` as they were.
  data.m_varRoles = RolesOf(choice, data.m_varCount);
}

// The explanatory variables' names in model order (data-file order), and the
// identifier's name, as the run will have them.
std::vector<std::string> ExplanatoryNames(const DataSet& data) {
  std::vector<std::string> names;
  // Index 0 is skipped, as variables are numbered from 1. Before AssignRoles has run there are no
  // chosen roles to find here.
  for (std::size_t i = 1; i < data.m_varRoles.size(); ++i) {
    if (data.m_varRoles[i] == VarRole::Explanatory) names.push_back(data.m_varNames[i]);
  }
  return names;
}

// An empty result stands for "no identifier"; RunCli tests for it before asking for that column.
std::string IdentifierName(const DataSet& data) {
  std::string name;
  for (std::size_t i = 1; i < data.m_varRoles.size(); ++i) {
    if (data.m_varRoles[i] == VarRole::Identifier) name = data.m_varNames[i];
  }
  return name;
}

// Returns the exit status, so that a caller can report and leave in one statement.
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
  // Comes before ParseArguments, which would refuse --import as an unknown option.
  if (WantsImport(args)) return RunImportCli(args, out, err);
  Options options;
  try {
    options = ParseArguments(args);
  } catch (const UsageError& e) {
    return UsageFailure(e.what(), err);
  }
  if (options.help) {
    out << kUsageLine << kImportUsageLine << HelpText() << kImportHelp;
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
    // The selection's own options are checked before the data file is opened, so a wrong method
    // name is a usage error even when the file cannot be read.
    select = ParseSelectOptions(*options.select, options.fIn, options.fOut, problem);
    if (!select) return UsageFailure(problem, err);
    select->output = options.output;
    select->summary = options.summary;
    select->level = options.level;
    select->xlsx = options.xlsx;
    // The data file is present here: ParseArguments throws without one unless help or version is
    // set, and both have returned above.
    select->dataFile = *options.dataFile;
  }

  StreamMessageSink messages(err);
  DataSet data;
  DiscardingTable table;
  // A selection's default candidates need to know which variables hold
  // numbers: only then are the cells read.
  NumericColumns kinds;
  const bool defaultCandidates = select && !options.explanatoryGiven;
  // The cast gives both branches the common base type; two different derived classes would not
  // compile in one conditional expression.
  DataTable& cells = defaultCandidates ? static_cast<DataTable&>(kinds) : table;
  // Predictions and the workbook are made from the summary's figures, so they need it even when
  // --summary is not given.
  const SummaryWanted summaryWanted =
      options.summary || options.predict || options.xlsx ? SummaryWanted::Yes : SummaryWanted::No;
  const IncompleteSamples incomplete =
      options.excludeIncomplete ? IncompleteSamples::Exclude : IncompleteSamples::Refuse;
  std::optional<RunResult> result;
  // Prediction is kept out because the new samples must be checked between assigning the roles and
  // running; a selection does not use this run at all.
  if (!select && !options.predict) {
    // The plain run reads the file once: its head, the roles, then the rows
    // converted as the load reads them.
    DataFileStream stream;
    WorkControl control;
    // Failed ends the run and Loaded continues with the stream. Any other status leaves `result`
    // empty, and the file is loaded whole below.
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
  // Reached by --select, by --predict and by a file whose head could not be used for streaming.
  if (!result) {
    if (!LoadDataFile(*options.dataFile, cells, data, messages)) return kExitFailed;
    try {
      // `kinds` may be consulted only now, because the load fills it through `cells`.
      AssignRoles(options, data, defaultCandidates ? &kinds : nullptr);
    } catch (const UsageError& e) {
      return UsageFailure(e.what(), err);
    }
  }
  // The selection has its own output and exit status; nothing below applies to it.
  if (select) return RunSelectMode(*select, data, messages, summaryOut);

  // The new samples are read and matched before the run, so that a file
  // that cannot serve fails before any report is written.
  std::optional<NewSampleTable> newSamples;
  if (options.predict) {
    const std::optional<platform::FileIdentity> newData = platform::IdentityOf(*options.predict);
    // `newData` is tested by itself because two empty optionals compare equal: without it, two
    // files that both have no identity would be taken for the same one. Comparing identities
    // instead of paths also finds one file under two spellings.
    if (options.output && newData && platform::IdentityOf(*options.output) == newData) {
      messages.ShowMessage("レポートファイル「" + *options.output +
                               "」は新しいサンプルのファイル (--predict) と同じファイルのため、書き込めません。"
                               "別のファイル名を指定してください。",
                           kWarningTitle, MessageIcon::Exclamation);
      return kExitFailed;
    }
    std::vector<std::string> wanted = ExplanatoryNames(data);
    // The item columns are worked out once, from the explanatory names alone, before the loop
    // starts to extend `wanted`.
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

  // Skipped when the streaming path above has already run the analysis.
  if (!result) result = RunAnalysis(options.output.value_or(""), data, messages, summaryWanted, incomplete);
  if (result->outcome != RunOutcome::Complete) return kExitFailed;
  if (options.summary || options.predict || options.xlsx) {
    if (!result->summary) return kExitFailed;  // the run has said why
    // Must come before the writing below, so that the summary text and the workbook show intervals
    // at the level asked for.
    SetConfidenceLevel(*result->summary, options.level);
    if (options.summary) WriteSummaryText(*result->summary, summaryOut);
    std::optional<Prediction> prediction;
    if (options.predict) {
      // `newSamples` has a value whenever --predict was given, since a failed read has returned
      // above.
      prediction = PredictNewSamples(result->summary->prediction, *newSamples, options.level);
      // The blank line separates the prediction from the summary's tables, as the help promises.
      if (options.summary) summaryOut << '\n';
      summaryOut << PredictionText(*prediction);
    }
    // Flushed before the workbook is tried, so the figures are out even if writing it fails and
    // the status becomes kExitFailed.
    summaryOut.flush();
    if (options.xlsx) {
      // The files that the workbook must not overwrite. The report belongs to them although it is
      // an output.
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
