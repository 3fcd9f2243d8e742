/*
 * Carries one import from source to saved file as a chain of steps, each of which can end it with
 * an empty result. The slow steps, reading and writing, run through one helper that moves them to
 * another thread and brings back a success flag and an error text. The read fills a source that is
 * moved into the preview dialog, which calls back into the same read when the user changes an
 * option. After the dialog is accepted, the write takes the table and plan from it, so the dialog
 * object has to live until the writing is over.
 */
#include "app/import_command.h"

#include <functional>
#include <new>

#include <QDir>
#include <QFileInfo>

#include "app/common/progress_run.h"
#include "app/common/remembered_folders.h"
#include "app/import_dialog.h"
#include "import/data_file_writer.h"
#include "import/import_plan.h"
#include "import/table_reader.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {

namespace {

constexpr const char* kImportErrorTitle = "表の取り込みエラー";

// Runs `work` on another thread behind the progress window; its result.
// Running out of memory there is a failure with its message in `error`, and
// the window stays.
bool RunImportStep(QWidget* owner, const QString& working, const QString& stopping,
                   const std::function<bool(WorkControl&)>& work, std::string& error, MessageSink& messages) {
  // The work changes this flag and the caller's `error` by reference from the other thread. They
  // are read here once RunWithProgress has returned, so this relies on it not returning before the
  // work has ended.
  bool result = false;
  RunWithProgress(
      owner, {QStringLiteral("表の取り込み"), working, stopping, {}},
      [&](WorkControl& control, MessageSink&) {
        try {
          result = work(control);
        } catch (const std::bad_alloc&) {
          error = "メモリが不足しているため、表を取り込めませんでした。";
          result = false;
        }
      },
      messages);
  return result;
}

// Fills `source` with the table and its column counts. On failure `source` may hold a table
// without summaries, so callers drop it and use `error` instead.
bool ReadSource(QWidget* owner, const ImportRequest& request, const TableReadOptions& options, ImportSource& source,
                std::string& error, MessageSink& messages) {
  return RunImportStep(
      owner, QStringLiteral("表を読んでいます…"), QStringLiteral("表の読み込みを中止しています…"),
      [&](WorkControl& control) {
        // Pasted text is parsed without the control, so a request to stop takes effect at the
        // column summary at the earliest. A file read gets the control and can stop earlier.
        TableReadResult read = request.path.isEmpty() ? ReadPastedTable(request.pasted.toStdString(), options)
                                                      : ReadTableFile(request.path.toStdString(), options, &control);
        if (!read.table) {
          error = read.error;
          return false;
        }
        source.table = std::move(*read.table);
        if (!SummarizeColumns(source.table, source.summaries, &control)) {
          error = kTableReadCancelledText;
          return false;
        }
        return true;
      },
      error, messages);
}

}  // namespace

FileDialogRequest TableOpenRequest(const QString& initialFolder) {
  FileDialogRequest request;
  request.title = QStringLiteral("取り込む表の指定");
  // The patterns here and the suffixes in IsTablePath list the same five kinds; a new kind has to
  // be added to both.
  request.filter = QStringLiteral("表 (*.xlsx;*.ods;*.csv;*.tsv;*.txt)|*.xlsx;*.ods;*.csv;*.tsv;*.txt");
  request.initialFolder = initialFolder;
  request.kind = FileKind::kTable;
  return request;
}

bool IsTablePath(const QString& path) {
  // The suffix is what follows the last dot, in lower case, so "sales.2020.CSV" gives "csv" and
  // passes. The file itself is not opened.
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("xlsx") || suffix == QLatin1String("ods") || suffix == QLatin1String("csv") ||
         suffix == QLatin1String("tsv") || suffix == QLatin1String("txt");
}

QString RunImportCommand(QWidget* owner, const UiServices& services, const ImportRequest& request) {
  TableReadOptions options;
  ImportSource source;
  std::string error;
  auto tell = [&](const std::string& text) {
    // A cancelled read needs no message: the user asked for it.
    if (text != kTableReadCancelledText)
      services.messages.ShowMessage(text, kImportErrorTitle, MessageIcon::Exclamation);
  };
  if (!ReadSource(owner, request, options, source, error, services.messages)) {
    tell(error);
    return {};
  }
  const QString sourceText = request.path.isEmpty() ? QStringLiteral("貼り付けたセル") : request.path;
  ImportDialog dialog(owner, sourceText, std::move(source), options,
                      [&](const TableReadOptions& wanted, ImportSource& fresh) {
                        // Runs when the user changes an option, after construction is complete, so
                        // using `dialog` inside its own initializer works. The dialog owns the
                        // progress window here, and a failure is told before false goes back, as
                        // the dialog itself shows no message.
                        std::string why;
                        if (ReadSource(&dialog, request, wanted, fresh, why, services.messages)) return true;
                        tell(why);
                        return false;
                      });
  if (dialog.exec() != QDialog::Accepted) return {};

  FileDialogRequest save;
  save.title = QStringLiteral("データファイルの保存");
  save.filter = QStringLiteral("データファイル (*.csv)|*.csv");
  save.defaultSuffix = QStringLiteral("csv");
  // A data file: 開く later starts where it was saved.
  save.kind = FileKind::kData;
  // Pasted cells have no path to derive a name from, so they get a fixed name in the caller's
  // folder. A table file gets both folder and name from the proposed path.
  if (request.path.isEmpty()) {
    save.initialFolder = request.saveFolder;
    save.fileName = QStringLiteral("貼り付け_mra.csv");
  } else {
    const QString proposed = QString::fromStdString(ProposedDataFilePath(request.path.toStdString()));
    save.initialFolder = QDir::toNativeSeparators(QFileInfo(proposed).absolutePath());
    save.fileName = QFileInfo(proposed).fileName();
  }
  QString target = services.fileDialogs.GetSaveFileName(owner, save);
  if (target.isEmpty()) return {};
  const std::string title =
      request.path.isEmpty() ? std::string("貼り付けたセル") : TitleOfPath(request.path.toStdString());
  // The table itself is never replaced, under any of its names.
  std::vector<platform::FileIdentity> inputs;
  if (const auto table = platform::IdentityOf(request.path.toStdString()); table && !request.path.isEmpty()) {
    // Compares file identities and not path texts, so another spelling of the same path is caught
    // too. A target without an identity compares unequal and goes on.
    if (platform::IdentityOf(target.toStdString()) == table) {
      tell(DataFileIsAnInputMessage(target.toStdString()));
      return {};
    }
    inputs.push_back(*table);
  }
  const bool written = RunImportStep(
      owner, QStringLiteral("データファイルを書き込んでいます…"), QStringLiteral("書き込みを中止しています…"),
      [&](WorkControl& control) {
        // The dialog has closed by now, so no widget can change the table or the plan while the
        // other thread reads them by reference.
        return WriteDataFile(dialog.Source().table, dialog.Plan(), title, target.toStdString(), error, &control,
                             inputs);
      },
      error, services.messages);
  if (!written) {
    tell(error);
    return {};
  }
  return target;
}

}  // namespace mra
