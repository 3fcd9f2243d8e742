#include "app/common/document_opener.h"

#include <QString>

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types windows.h declares; this line keeps the include sorter off.
#include <shellapi.h>
#else
#include <QDesktopServices>
#include <QUrl>
#endif

namespace mra {

namespace {

class SystemDocumentOpener final : public DocumentOpener {
 public:
  bool OpenDocument(const std::string& path) override {
    const QString file = QString::fromStdString(path);
#ifdef _WIN32
    // The wide call reaches every path, not only those the ANSI code page
    // can spell.
    const std::wstring wide = file.toStdWString();
    // The shell tells the user itself when no program is associated.
    ShellExecuteW(GetDesktopWindow(), L"open", wide.c_str(), L"", L"C:\\", SW_SHOWNORMAL);
    return true;
#else
    // False when the desktop has no launcher at all (no xdg-open).
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
#endif
  }
};

}  // namespace

std::unique_ptr<DocumentOpener> MakeSystemDocumentOpener() { return std::make_unique<SystemDocumentOpener>(); }

}  // namespace mra
