#pragma once
// Opening a finished report with the program that the desktop associates
// with its file type.

#include <memory>
#include <string>

namespace mra {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // `path` is the full path, UTF-8. Returns false only when no program could
  // even be asked to open the file and the desktop said nothing about it; a
  // program that then fails shows its own messages.
  virtual bool OpenDocument(const std::string& path) = 0;
};

// The desktop's own opener: the shell's "open" operation on Windows (in a
// normal window, working folder C:\), the default opener (xdg-open and the
// like) elsewhere.
std::unique_ptr<DocumentOpener> MakeSystemDocumentOpener();

}  // namespace mra
