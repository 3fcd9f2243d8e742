#pragma once
// The import commands of the main window: a table file (.xlsx, .csv, .tsv,
// .txt) or cells pasted from the clipboard, read with progress, shown in the
// preview, written as a data file of the program's own layout under a name
// the user gives.

#include <QString>

#include "app/common/ui_services.h"

class QWidget;

namespace mra {

struct ImportRequest {
  QString path;        // the table file; empty for pasted cells
  QString pasted;      // the clipboard's text, for pasted cells
  QString saveFolder;  // where the save dialog starts for pasted cells
};

// Returns the data file written, or an empty text when nothing was (the user
// cancelled, or a message has said why).
QString RunImportCommand(QWidget* owner, const UiServices& services, const ImportRequest& request);

// The open dialog's request for a table.
FileDialogRequest TableOpenRequest(const QString& initialFolder);

// Whether a path is of a kind that can be imported.
bool IsTablePath(const QString& path);

}  // namespace mra
