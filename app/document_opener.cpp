#include "app/document_opener.h"

#include <QString>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#else
#include <QDesktopServices>
#include <QUrl>
#endif

namespace mra {

namespace {

class SystemDocumentOpener final : public DocumentOpener {
 public:
  void OpenDocument(const std::string& path) override {
    const QString file = QString::fromStdString(path);
#ifdef _WIN32
    // The wide call reaches every path, not only those the ANSI code page
    // can spell.
    const std::wstring wide = file.toStdWString();
    ShellExecuteW(GetDesktopWindow(), L"open", wide.c_str(), L"", L"C:\\", SW_SHOWNORMAL);
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
#endif
  }
};

}  // namespace

std::unique_ptr<DocumentOpener> MakeSystemDocumentOpener() { return std::make_unique<SystemDocumentOpener>(); }

}  // namespace mra
