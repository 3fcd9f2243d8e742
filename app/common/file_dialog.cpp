/*
 * Turns a UTF-8 request into a Windows common dialog call and the chosen path back into UTF-8. The
 * structure handed to the system only points at the wide strings and the path buffer, so these are
 * locals that live until the call returns. Elsewhere no dialog is shown and the result is nullopt,
 * which a caller can tell from the empty text of a cancelled dialog.
 */
#include "app/common/file_dialog.h"

#ifdef _WIN32
#include "platform/wide.h"
// commdlg.h needs the types windows.h (included by wide.h) declares.
#include <commdlg.h>

#include <algorithm>
#include <vector>
#endif

namespace mra {

#ifdef _WIN32
using platform::wide::Narrow;
using platform::wide::Widen;
#endif

std::optional<std::string> ShowSystemFileDialog(const FileDialogSpec& spec) {
#ifdef _WIN32
  // "description\0patterns\0\0"
  std::wstring filter = Widen(spec.description);
  filter.push_back(L'\0');
  filter += Widen(spec.patterns);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  const std::wstring title = Widen(spec.title);
  const std::wstring folder = Widen(spec.initialFolder);
  const std::wstring extension = Widen(spec.defaultExtension);
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring proposed = Widen(spec.fileName);
  // The buffer carries the proposed name in and the chosen path out. Its last element stays zero:
  // a name of 40,000 units is cut to 32,767 and still ends in a null.
  const std::size_t kept = std::min(proposed.size(), file.size() - 1);
  std::copy(proposed.begin(), proposed.begin() + static_cast<std::ptrdiff_t>(kept), file.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = static_cast<HWND>(spec.owner);
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The process's working folder stays where it was.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  dialog.Flags |= spec.save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  const BOOL chosen = spec.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // Zero means cancelled or failed; both become the empty text.
  if (!chosen) return std::string();
  return Narrow(std::wstring_view(file.data()));
#else
  (void)spec;
  return std::nullopt;
#endif
}

}  // namespace mra
