#include "app/common/document_opener.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the types windows.h declares; this line keeps the include sorter off.
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

extern char** environ;
#endif

namespace mra {

LaunchCommand ReportLaunchCommand(const QString& path, const QString& csvHandler,
                                  const std::function<QString(const QString& name)>& findProgram) {
  const QString handler = csvHandler.toLower();
  if (handler.contains(QStringLiteral("libreoffice")) && handler.contains(QStringLiteral("calc"))) {
    for (const QString& name : {QStringLiteral("libreoffice"), QStringLiteral("soffice")}) {
      const QString program = findProgram(name);
      if (program.isEmpty()) continue;
      return {program,
              {QStringLiteral("--calc"), QStringLiteral("--infilter=") + QString::fromLatin1(kCalcCodePage932Filter),
               path}};
    }
  }
  const QString xdgOpen = findProgram(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) return {};
  return {xdgOpen, {path}};
}

#ifndef _WIN32

namespace {

// The program the desktop opens CSV files with, as its desktop entry's
// name; empty when the desktop does not say.
QString CsvHandler() {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/csv")});
  if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

}  // namespace

bool LaunchWatched(const LaunchCommand& command, std::chrono::milliseconds watch, std::function<void()> failed) {
  if (command.program.isEmpty()) return false;
  std::vector<QByteArray> words;
  words.push_back(command.program.toLocal8Bit());
  for (const QString& argument : command.arguments) words.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A session of its own: the program stays when this one or its terminal
  // closes.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return false;

  // Polled, not waited for: the window stays responsive. After the watch the
  // program is only reaped when it ends.
  auto* poll = new QTimer(QCoreApplication::instance());
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  poll->setInterval(100);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, pid, clock, watch, failed = std::move(failed)] {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    const bool watching = clock->elapsed() <= watch.count();
    if (ended == 0) {
      if (!watching) poll->setInterval(1000);
      return;
    }
    poll->stop();
    poll->deleteLater();
    const bool success = ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (watching && !success && failed) failed();
  });
  poll->start();
  return true;
}

#endif

namespace {

class SystemDocumentOpener final : public DocumentOpener {
 public:
  explicit SystemDocumentOpener(std::function<void(const std::string& path)> launchFailed)
      : launchFailed_(std::move(launchFailed)) {}

  bool OpenDocument(const std::string& path) override {
    const QString file = QString::fromStdString(path);
#ifdef _WIN32
    // The wide call reaches every path, not only those the ANSI code page
    // can spell.
    const std::wstring wide = file.toStdWString();
    // Without a program for the type the shell says nothing: the caller
    // then tells where the report is. Results above 32 are successes.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetDesktopWindow(), L"open", wide.c_str(), L"", L"C:\\", SW_SHOWNORMAL));
    return result > 32;
#else
    const LaunchCommand command = ReportLaunchCommand(
        file, CsvHandler(), [](const QString& name) { return QStandardPaths::findExecutable(name); });
    // xdg-open fails a few seconds at most after it has looked for a
    // program; a spreadsheet it waits for is a success.
    return LaunchWatched(command, std::chrono::seconds(5), [this, path] {
      if (launchFailed_) launchFailed_(path);
    });
#endif
  }

  bool OpenFolder(const std::string& folder) override { return OpenWithDesktop(folder); }
  bool OpenPage(const std::string& path) override { return OpenWithDesktop(path); }

 private:
  // The desktop's own program for a folder or a page.
  static bool OpenWithDesktop(const std::string& file) {
    const QString path = QString::fromStdString(file);
#ifdef _WIN32
    const std::wstring wide = path.toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetDesktopWindow(), L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    return LaunchWatched({QStandardPaths::findExecutable(QStringLiteral("xdg-open")), {path}}, std::chrono::seconds(0),
                         {});
#endif
  }

  std::function<void(const std::string& path)> launchFailed_;
};

}  // namespace

std::unique_ptr<DocumentOpener> MakeSystemDocumentOpener(std::function<void(const std::string& path)> launchFailed) {
  return std::make_unique<SystemDocumentOpener>(std::move(launchFailed));
}

}  // namespace mra
