#pragma once
// The system's own file dialogs on Windows (the common dialogs of comdlg32):
// they keep no settings of this program, unlike Qt's dialog, whose folder
// history goes to the registry.

#include <optional>
#include <string>

namespace mra {

struct FileDialogSpec {
  bool save = false;             // false: open an existing file
  std::string title;             // empty: the dialog's own title
  std::string description;       // the one filter entry, "レポートファイル (*.csv;*.txt)"
  std::string patterns;          // "*.csv;*.txt"
  std::string initialFolder;     // UTF-8
  std::string fileName;          // the name proposed; empty: none
  std::string defaultExtension;  // "csv", added to a name without one; empty: none
  void* owner = nullptr;         // the owner window (HWND), modal over it
};

// Windows: shows the dialog and returns the chosen full path (UTF-8), an
// empty text when the user cancelled. A save dialog asks before an existing
// file is replaced. Elsewhere: nothing (the caller shows its own dialog).
std::optional<std::string> ShowSystemFileDialog(const FileDialogSpec& spec);

}  // namespace mra
