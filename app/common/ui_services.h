#pragma once
// What the windows need from the desktop besides their own widgets: message
// boxes, file dialogs and the document opener. The program passes the real
// ones, the tests recorders, so no test ever waits for a person.

#include <QString>

#include "app/common/document_opener.h"
#include "input/ui_ports.h"

class QWidget;

namespace mra {

struct FileDialogRequest {
  QString title;          // empty: the dialog's own title
  QString filter;         // "description|pattern;pattern", one entry
  QString initialFolder;  // where the dialog starts
  QString fileName;       // the name it proposes
  QString defaultSuffix;  // added to a typed name without extension; empty: none
  // The kind of file (a FileKind name of remembered_folders.h): the dialog
  // then starts in the folder last used for that kind, where one has been.
  QString kind;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Modal over `parent`. Return the chosen full path, or an empty text when
  // the user cancelled.
  virtual QString GetOpenFileName(QWidget* parent, const FileDialogRequest& request) = 0;
  // Asks before an existing file is replaced.
  virtual QString GetSaveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
};

class DesktopSettings;

struct UiServices {
  MessageSink& messages;
  FileDialogs& fileDialogs;
  DocumentOpener& opener;
  // The user's kept settings; none: nothing is remembered (most tests).
  DesktopSettings* settings = nullptr;
};

}  // namespace mra
