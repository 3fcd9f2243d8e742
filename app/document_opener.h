#pragma once
// Opening a finished report with the program that the desktop associates
// with its file type.

#include <memory>
#include <string>

namespace mra {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // `path` is the full path, UTF-8. Whether the desktop managed to open the
  // file is not reported: it shows its own messages when it cannot.
  virtual void OpenDocument(const std::string& path) = 0;
};

// The desktop's own opener: the shell's "open" operation on Windows (in a
// normal window, working folder C:\), the default opener (xdg-open and the
// like) elsewhere.
std::unique_ptr<DocumentOpener> MakeSystemDocumentOpener();

}  // namespace mra
