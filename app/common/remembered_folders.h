#pragma once
// File dialogs that start where the user last went for the same kind of
// file, kept in the user's settings.

#include <QString>

#include "app/common/ui_services.h"

namespace mra {

class DesktopSettings;

// The kinds of file whose folders are remembered apart.
namespace FileKind {
inline const QString kData = QStringLiteral("data");    // data files: opened, and written by the import
inline const QString kTable = QStringLiteral("table");  // tables to import
inline const QString kReport = QStringLiteral("report");
inline const QString kNewSamples = QStringLiteral("new-samples");  // the prediction's new samples
inline const QString kPrediction = QStringLiteral("prediction");   // the prediction's CSV file
inline const QString kPlot = QStringLiteral("plot");               // graphs saved as PNG
inline const QString kResults = QStringLiteral("results");         // the results as a workbook or a PDF
}  // namespace FileKind

// Where a dialog for `request` starts: the folder last used for its kind
// when it still exists (and, for a save, takes new files); else the
// request's own folder under the same condition; else the documents folder
// (home where there is none).
QString RememberedStartFolder(const DesktopSettings& settings, const FileDialogRequest& request, bool save);

// The dialogs of `inner`, each request of a kind started in its remembered
// folder, and the folder of each file chosen remembered for its kind.
class RememberingFileDialogs final : public FileDialogs {
 public:
  RememberingFileDialogs(FileDialogs& inner, DesktopSettings& settings) : inner_(inner), settings_(settings) {}

  QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) override;
  QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) override;

 private:
  QString Run(QWidget* parent, const FileDialogRequest& request, bool save);

  FileDialogs& inner_;
  DesktopSettings& settings_;
};

}  // namespace mra
