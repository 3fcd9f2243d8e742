#include "app/desktop_program.h"

#include <QApplication>

#include "analysis/workspace.h"
#include "app/common/app_icon.h"
#include "app/form_main.h"
#include "app/japanese.h"
#include "app/qt_ui_services.h"
#include "input/data_set.h"

namespace mra {

int RunDesktopProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallJapaneseTranslations(app);
  UseJapaneseFont(app);
  QApplication::setWindowIcon(ApplicationIcon());

  DataSet data;
  AnalysisWorkspace workspace;
  QtMessageSink messages;
  QtFileDialogs fileDialogs;
  const auto opener = MakeSystemDocumentOpener();
  const UiServices services{messages, fileDialogs, *opener};

  FormMain window(data, workspace, services);
  window.show();
  return QApplication::exec();
}

}  // namespace mra
