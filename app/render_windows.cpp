// mra-render: draws every window of the desktop program into PNG files, so
// that their look can be checked without a desktop.
//
//   mra-render OUTPUT_DIR [DATA_FILE [DEPENDENT [IDENTIFIER]]]
//
// With DEPENDENT (and IDENTIFIER), variable positions from 1, the data file
// is analysed with every other variable explanatory (the report goes to a
// temporary folder), and the results window is drawn too, each tab and a
// plot with the label of a pointed-at sample.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Messages that would need a person are written to the standard error. Each
// drawn window's size hint must stay the same over two layout passes.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "analysis/form_execute_mra1.h"
#include "analysis/run.h"
#include "analysis/run_checks.h"
#include "analysis/summary.h"
#include "app/common/app_icon.h"
#include "app/form_main.h"
#include "app/form_version.h"
#include "app/japanese.h"
#include "app/qt_ui_services.h"
#include "app/results/results_window.h"
#include "app/results/scatter_plot.h"

namespace {

class StderrMessages final : public mra::MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, mra::MessageIcon /*icon*/) override {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
  }
};

class NoOpener final : public mra::DocumentOpener {
 public:
  bool OpenDocument(const std::string& /*path*/) override { return true; }
};

// Whether two layout passes give the window the same size hint: one that
// feeds on the size it was given makes a window grow by itself on a real
// screen, although a drawing of it looks right.
bool StableSizeHint(QWidget& widget) {
  QWidget& window = *widget.window();
  QSize hints[2];
  for (QSize& hint : hints) {
    if (window.layout() != nullptr) window.layout()->activate();
    QApplication::processEvents();
    hint = window.sizeHint();
  }
  if (hints[0] == hints[1]) return true;
  std::fprintf(stderr, "FAILED %s: size hint %dx%d, then %dx%d\n", qPrintable(window.objectName()), hints[0].width(),
               hints[0].height(), hints[1].width(), hints[1].height());
  return false;
}

bool Save(QWidget& widget, const QDir& dir, const char* name) {
  const QString file = dir.filePath(QString::fromLatin1(name));
  const bool ok = widget.grab().save(file);
  std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
  return StableSizeHint(widget) && ok;
}

// Grabs the modal window that `open` shows, then closes it.
bool SaveModal(const QDir& dir, const char* name, const std::function<void()>& open) {
  bool ok = false;
  QTimer::singleShot(200, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ok = Save(*modal, dir, name);
      modal->close();
    }
  });
  open();
  return ok;
}

// Runs the analysis with the roles of argv[3] and argv[4] and draws the
// results window's tabs. Every other variable is explanatory, but a text
// column named as the start of others' "NAME=" (an item's column) is left out.
bool SaveResults(QWidget& owner, mra::DataSet& data, const mra::UiServices& services, const QDir& dir, char** argv) {
  const int dependent = std::atoi(argv[3]);
  const int identifier = argv[4] != nullptr ? std::atoi(argv[4]) : 0;
  mra::RoleChoice choice{dependent, identifier, {}};
  for (int v = 1; v <= data.m_varCount; ++v) {
    const std::string prefix = data.m_varNames[static_cast<std::size_t>(v)] + "=";
    const bool itemColumn = std::any_of(data.m_varNames.begin(), data.m_varNames.end(),
                                        [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    if (v != dependent && v != identifier && !itemColumn) choice.explanatory.push_back(v);
  }
  data.m_varRoles = mra::RolesOf(choice, data.m_varCount);
  const QTemporaryDir temp;
  const std::string report = temp.filePath(QStringLiteral("report.csv")).toStdString();
  mra::RunResult run = mra::RunAnalysis(report, data, services.messages);
  if (run.outcome != mra::RunOutcome::Complete) return false;
  auto summary = std::make_shared<const mra::RunSummary>(std::move(*run.summary));
  mra::ResultsWindow results(services, &owner);
  results.SetSummary(summary, QString::fromStdString(data.m_dataFile));
  results.show();
  QApplication::processEvents();
  auto* tabs = results.findChild<QTabWidget*>(QStringLiteral("tabResults"));
  bool ok = true;
  const std::array<const char*, 3> names{"results-overview.png", "results-samples.png", "results-plots.png"};
  for (int tab = 0; tab < tabs->count() && tab < static_cast<int>(names.size()); ++tab) {
    tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    ok = Save(results, dir, names[static_cast<std::size_t>(tab)]) && ok;
  }
  // The tab of a run with items, after 予測.
  if (auto* items = results.findChild<QWidget*>(QStringLiteral("tabItems"));
      items != nullptr && tabs->indexOf(items) >= 0) {
    tabs->setCurrentWidget(items);
    QApplication::processEvents();
    ok = Save(results, dir, "results-items.png") && ok;
  }
  if (auto* plot = results.findChild<mra::ScatterPlot*>(QStringLiteral("plotObservedFitted"));
      plot != nullptr && plot->PointCount() > 0) {
    const QPointF at = plot->PointPosition(0);
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QApplication::processEvents();
    ok = Save(*plot, dir, "results-plot-hover.png") && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // An option where the folder belongs is a request for help, not a folder
  // to create.
  if (argc < 2 || argc > 5 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: mra-render OUTPUT_DIR [DATA_FILE [DEPENDENT [IDENTIFIER]]]\n");
    return argc >= 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help") ? 0 : 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  mra::InstallJapaneseTranslations(app);
  mra::UseJapaneseFont(app);
  QApplication::setWindowIcon(mra::ApplicationIcon());

  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(dir.path())) {
    return 1;
  }

  mra::DataSet data;
  StderrMessages messages;
  mra::QtFileDialogs fileDialogs;
  NoOpener opener;
  const mra::UiServices services{messages, fileDialogs, opener};

  mra::FormMain window(data, services);
  window.show();
  if (argc > 2) {
    window.OpenDataFile(QString::fromLocal8Bit(argv[2]));
    window.WaitForLoad();
  }
  QApplication::processEvents();
  bool ok = Save(window, dir, "main.png");

  if (QMenu* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("menuFile"))) {
    file->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    QApplication::processEvents();
    ok = Save(*file, dir, "menu-file.png") && ok;
    file->close();
  }

  mra::FormVersion version(&window);
  version.show();
  QApplication::processEvents();
  ok = Save(version, dir, "version.png") && ok;
  version.close();

  mra::FormExecuteMRA1 dialog(data, messages, fileDialogs, &window);
  dialog.show();
  QApplication::processEvents();
  ok = Save(dialog, dir, "analysis-dialog.png") && ok;
  dialog.close();

  mra::FileDialogRequest request;
  request.title = QStringLiteral("数量化Ⅱ類での処理用ファイルの指定");
  request.filter = QStringLiteral("数量化Ⅱ類での処理用ファイル (*.csv;*.txt)|*.csv;*.txt");
  request.initialFolder = QCoreApplication::applicationDirPath();
  ok = SaveModal(dir, "open-dialog.png", [&] { fileDialogs.GetOpenFileName(&window, request); }) && ok;
  request.title.clear();
  request.filter = QStringLiteral("レポートファイル (*.csv;*.txt)|*.csv;*.txt");
  ok = SaveModal(dir, "save-dialog.png", [&] { fileDialogs.GetSaveFileName(&window, request); }) && ok;

  if (argc > 3) ok = SaveResults(window, data, services, dir, argv) && ok;

  mra::QtMessageSink boxes;
  ok = SaveModal(dir, "message.png",
                 [&] { boxes.ShowMessage("説明変数が選択されていません。", "警告", mra::MessageIcon::Stop); }) &&
       ok;
  return ok ? 0 : 1;
}
