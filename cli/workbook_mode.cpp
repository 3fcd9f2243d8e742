/*
 * Saves the results of a run as a workbook and names its dependent variable. WriteResultsWorkbook
 * gathers the identities of the run's files, fills a ResultsWorkbook and turns the outcome of
 * saving into true or a message. A build without MRA_HAVE_WORKBOOK gives a message and false.
 */
#include "cli/workbook_mode.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "input/loader.h"
#include "platform/files.h"
#include "tables/workbook.h"

namespace mra {

namespace {

// The local date and time, "2027-01-04 23:40".
std::string Now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

std::string DependentName(const DataSet& data) {
  // Starts at 1, so entry 0 is not looked at; the first dependent variable wins, and without one
  // the name is empty.
  for (std::size_t i = 1; i < data.m_varRoles.size(); ++i) {
    if (data.m_varRoles[i] == VarRole::Dependent) return data.m_varNames[i];
  }
  return {};
}

bool WriteResultsWorkbook(const std::string& path, const std::vector<std::string>& files, const std::string& dataFile,
                          const std::string& dependent, const RunSummary& summary, const Prediction* prediction,
                          const SelectionRun* selection, MessageSink& messages) {
#if MRA_HAVE_WORKBOOK
  std::vector<platform::FileIdentity> guarded;
  for (const std::string& file : files) {
    // A file without an identity is left out of the guarded list.
    if (const std::optional<platform::FileIdentity> identity = platform::IdentityOf(file)) guarded.push_back(*identity);
  }
  ResultsWorkbook book;
  // The book keeps the addresses of the caller's summary, prediction and selection, which must
  // live until the saving is done; the last two may be null.
  book.summary = &summary;
  book.level = summary.level;
  book.prediction = prediction;
  book.selection = selection;
  book.dataFile = dataFile;
  book.date = Now();
  book.version = MRA_VERSION;
  book.model = ModelInWords(dependent, summary);
  const WorkbookOutcome outcome = SaveResultsWorkbook(path, book, guarded);
  if (outcome.status == platform::ReplaceStatus::Done) return true;
  // Told apart from other failures because choosing another file name solves it; the other message
  // carries the reason from the outcome.
  if (outcome.status == platform::ReplaceStatus::Guarded) {
    messages.ShowMessage("ブック「" + path +
                             "」は分析に使うファイル（データファイル、レポート、新しいサンプルのファイル）と同じファイ"
                             "ルのため、書き込めません。別のファイル名を指定してください。",
                         kWarningTitle, MessageIcon::Exclamation);
  } else {
    messages.ShowMessage("ブック「" + path + "」を書き込めませんでした。\n" + outcome.reason, kWarningTitle,
                         MessageIcon::Exclamation);
  }
  return false;
#else
  (void)path, (void)files, (void)dataFile, (void)dependent, (void)summary, (void)prediction, (void)selection;
  messages.ShowMessage(
      "このビルドには Excel 形式のブックを書き込む機能がありません（libxlsxwriter なしでビルドされています）。",
      kWarningTitle, MessageIcon::Exclamation);
  return false;
#endif
}

}  // namespace mra
