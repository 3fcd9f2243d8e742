/*
 * Builds the application, its services and the main window, opens a file named on the command
 * line, and runs the event loop until the program quits.
 */
#include "app/desktop_program.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/analysis_command.h"
#include "app/common/app_icon.h"
#include "app/common/desktop_settings.h"
#include "app/common/focus_keeper.h"
#include "app/common/remembered_folders.h"
#include "app/form_main.h"
#include "app/japanese.h"
#include "app/qt_ui_services.h"
#include "input/data_set.h"

namespace mra {

// The first argument is the program itself, the second the file; a relative path is resolved
// against the current folder.
QString DataFileArgument(const QStringList& arguments) {
  if (arguments.size() < 2 || arguments.at(1).isEmpty()) return {};
  return QDir::toNativeSeparators(QFileInfo(arguments.at(1)).absoluteFilePath());
}

int RunDesktopProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallJapaneseTranslations(app);
  UseJapaneseFont(app);
  QApplication::setWindowIcon(ApplicationIcon());

  // The window and the services hold references to these objects, so they are declared first and,
  // destroyed in reverse order, outlive their users.
  DataSet data;
  QtMessageSink messages;
  QtFileDialogs systemDialogs;
  DesktopSettings settings(DesktopSettings::UserFile());
  RememberingFileDialogs fileDialogs(systemDialogs, settings);
  const auto opener =
      MakeSystemDocumentOpener([&messages](const std::string& report) { ShowReportNotOpened(messages, report); });
  const UiServices services{messages, fileDialogs, *opener, &settings};

  FormMain window(data, services);
  const FocusKeeper focus(window);
  window.show();
  const QString file = DataFileArgument(QApplication::arguments());
  // The file takes the same way as one dropped on the window.
  if (!file.isEmpty()) window.OpenDroppedFiles({file});
  return QApplication::exec();
}

}  // namespace mra
