#include "app/import_command.h"

#include <atomic>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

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
constexpr int kProgressDelay = 500;    // ms before the progress window shows
constexpr int kProgressInterval = 50;  // ms between two looks at the progress

// Runs `work` on another thread while the window shows its progress with a
// キャンセル button (after a moment, so a small table never flashes one).
bool RunWithProgress(QWidget* owner, const QString& label, const std::function<bool(WorkControl&)>& work) {
  WorkControl control;
  std::atomic<bool> done{false};
  bool result = false;
  QProgressDialog progress(label, QStringLiteral("キャンセル"), 0, 1000, owner);
  progress.setObjectName(QStringLiteral("ImportProgress"));
  progress.setWindowTitle(QStringLiteral("表の取り込み"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(kProgressDelay);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.setValue(0);
  QObject::connect(&progress, &QProgressDialog::canceled, [&] { control.Cancel(); });
  QTimer ticker;
  ticker.setInterval(kProgressInterval);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    // A window closed meanwhile (終了) ends the work: nothing is left to show it.
    if (owner != nullptr && !owner->window()->isVisible()) control.Cancel();
    const int permille = control.Permille();
    if (!progress.wasCanceled() && permille > progress.value()) progress.setValue(permille);
  });
  ticker.start();
  std::thread worker([&] {
    result = work(control);
    done.store(true);
  });
  while (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, kProgressInterval);
  worker.join();
  ticker.stop();
  return result;
}

bool ReadSource(QWidget* owner, const ImportRequest& request, const TableReadOptions& options, ImportSource& source,
                std::string& error) {
  return RunWithProgress(owner, QStringLiteral("表を読んでいます…"), [&](WorkControl& control) {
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
  });
}

}  // namespace

FileDialogRequest TableOpenRequest(const QString& initialFolder) {
  FileDialogRequest request;
  request.title = QStringLiteral("取り込む表の指定");
  request.filter = QStringLiteral("表 (*.xlsx;*.ods;*.csv;*.tsv;*.txt)|*.xlsx;*.ods;*.csv;*.tsv;*.txt");
  request.initialFolder = initialFolder;
  request.kind = FileKind::kTable;
  return request;
}

bool IsTablePath(const QString& path) {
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
  if (!ReadSource(owner, request, options, source, error)) {
    tell(error);
    return {};
  }
  const QString sourceText = request.path.isEmpty() ? QStringLiteral("貼り付けたセル") : request.path;
  ImportDialog dialog(owner, sourceText, std::move(source), options,
                      [&](const TableReadOptions& wanted, ImportSource& fresh) {
                        std::string why;
                        if (ReadSource(&dialog, request, wanted, fresh, why)) return true;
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
    if (platform::IdentityOf(target.toStdString()) == table) {
      tell(DataFileIsAnInputMessage(target.toStdString()));
      return {};
    }
    inputs.push_back(*table);
  }
  const bool written =
      RunWithProgress(owner, QStringLiteral("データファイルを書き込んでいます…"), [&](WorkControl& control) {
        return WriteDataFile(dialog.Source().table, dialog.Plan(), title, target.toStdString(), error, &control,
                             inputs);
      });
  if (!written) {
    tell(error);
    return {};
  }
  return target;
}

}  // namespace mra
