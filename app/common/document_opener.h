#pragma once
// Opening a finished report with the program that the desktop associates
// with its file type.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <QString>
#include <QStringList>

namespace mra {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // `path` is the full path, UTF-8. Returns false only when no program could
  // even be asked to open the file; a program that fails later is reported
  // as the opener was told when it was made.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Shows the folder `folder` (UTF-8) in the desktop's file manager; false
  // when no program could be asked.
  virtual bool OpenFolder(const std::string& /*folder*/) { return false; }
  // Shows the HTML page at `path` (UTF-8) in the desktop's browser; false
  // when no program could be asked.
  virtual bool OpenPage(const std::string& /*path*/) { return false; }
};

// The desktop's own opener: the shell's "open" operation on Windows (in a
// normal window, working folder C:\; false when no program is associated
// with the file's type, so the caller says where the report is). Elsewhere the program that
// ReportLaunchCommand names, started as a program of its own and watched
// for a few seconds: when it ends with a failure by then (xdg-open without
// a program for the file type), `launchFailed` is called with the path.
std::unique_ptr<DocumentOpener> MakeSystemDocumentOpener(std::function<void(const std::string& path)> launchFailed);

// Where the desktop is not Windows.
struct LaunchCommand {
  QString program;  // empty: nothing to start
  QStringList arguments;
  friend bool operator==(const LaunchCommand&, const LaunchCommand&) = default;
};

// LibreOffice's CSV import options: comma-separated, quoted with ", code
// page 932 ("Japanese (Windows-932)"; plain Shift_JIS lacks ① and ㈱),
// from line 1.
inline constexpr char kCalcCodePage932Filter[] = "Text - txt - csv (StarCalc):44,34,60,1";

// The command that opens the report at `path`: where `csvHandler` (the
// desktop entry that `xdg-mime query default text/csv` names) is
// LibreOffice Calc and `findProgram` finds LibreOffice, Calc with its CSV
// import set to the report's code page; otherwise xdg-open. `findProgram`
// gives the full path of a program on the PATH, or an empty text.
//   "/r/a.csv", "libreoffice-calc.desktop" ->
//       /usr/bin/libreoffice --calc "--infilter=Text - txt - csv (StarCalc):44,34,60,1" /r/a.csv
//   "/r/a.csv", "org.gnome.gedit.desktop"  -> /usr/bin/xdg-open /r/a.csv
LaunchCommand ReportLaunchCommand(const QString& path, const QString& csvHandler,
                                  const std::function<QString(const QString& name)>& findProgram);

// Starts `command` as a program of its own (it outlives this one) and
// watches it for `watch`. Returns false when it cannot be started. Calls
// `failed`, from the event loop, when it ends with a failure within that
// time; one still running then, or ending well, is left alone.
bool LaunchWatched(const LaunchCommand& command, std::chrono::milliseconds watch, std::function<void()> failed);

}  // namespace mra
