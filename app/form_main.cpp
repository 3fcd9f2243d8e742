#include "app/form_main.h"

#include <algorithm>
#include <functional>

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionHeader>

#include "app/analysis_command.h"
#include "app/common/app_icon.h"
#include "app/common/collected_messages.h"
#include "app/common/desktop_settings.h"
#include "app/common/remembered_folders.h"
#include "app/common/start_folder.h"
#include "app/common/twips.h"
#include "app/common/worker_thread.h"
#include "app/data_table_model.h"
#include "app/data_table_view.h"
#include "app/form_version.h"
#include "app/import_command.h"
#include "app/product.h"
#include "app/results/results_window.h"
#include "app/selection_command.h"
#include "app/status_panels.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {

namespace {

constexpr int kClientWidth = 9345;  // twips, when the window opens
constexpr int kClientHeight = 6405;
constexpr int kStatusHeight = 375;
constexpr int kColumnWidth = 1440;
constexpr int kTableMargins = 40;  // twips, above and below the table
constexpr char kFirstHint[] = "最初にファイルを指定してください。";
constexpr int kProgressInterval = 50;  // ms between two looks at a load's progress

// The loader's table while it works on another thread: the cells go into a
// model no view shows, which the window's model takes when the load ends.
// A file rejected at its head line never clears it, and the window's table
// then stays as it was.
// The first clearing also asks the UI thread to empty the window's table, so
// the previous file's cells are given back before the new ones are read.
class LoadBuffer final : public DataTable {
 public:
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override {
    Clear();
    cells.RemoveAllRows();
  }
  void RemoveAllColumns() override {
    Clear();
    cells.RemoveAllColumns();
  }
  void AddColumn(std::string_view header) override { cells.AddColumn(header); }
  void AddRow(std::string_view text) override { cells.AddRow(text); }
  void AddSubItem(std::string_view text) override { cells.AddSubItem(text); }
  void AddRowWithCells(std::string_view text, std::span<const std::string_view> row) override {
    cells.AddRowWithCells(text, row);
  }

  DataTableModel cells;
  bool cleared = false;
  std::function<void()> onFirstClear;  // runs on the load's thread

 private:
  void Clear() {
    if (cleared) return;
    cleared = true;
    if (onFirstClear) onFirstClear();
  }
};

}  // namespace

// One load: everything its thread writes, which the UI thread reads only
// once the thread has ended.
struct FormMain::LoadJob {
  QString path;
  bool dropped = false;  // a drop: a table refused at its head line may be imported instead
  LoadBuffer table;
  DataSet data;  // a copy of the window's, handed back at the end
  CollectedMessages messages;
  bool loaded = false;
  WorkerThread worker;  // last: its thread writes the members above
};

// The area below the menu bar, in which the table and the status bar are
// placed by hand: the layout is the window's own rule, not a Qt layout's.
class FormMain::ClientArea final : public QWidget {
 public:
  ClientArea(QWidget* parent, std::function<void()> onResize) : QWidget(parent), onResize_(std::move(onResize)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    onResize_();
  }

 private:
  std::function<void()> onResize_;
};

FormMain::FormMain(DataSet& dataSet, const UiServices& services, QWidget* parent)
    : QMainWindow(parent), data_(dataSet), services_(services) {
  askImport_ = [](QWidget* owner, const QString& path) {
    return QMessageBox::question(owner, QStringLiteral("表の取り込み"),
                                 QStringLiteral("%1\nはこのプログラムのデータファイルの形式ではありません。\n"
                                                "表として取り込みますか？")
                                     .arg(path)) == QMessageBox::Yes;
  };
  setWindowTitle(QString::fromUtf8(kMainCaption));
  setWindowIcon(ApplicationIcon());

  client_ = new ClientArea(this, [this] { LayoutClientArea(); });
  client_->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client_);

  model_ = new DataTableModel(this);
  table_ = new DataTableView(client_);
  table_->setObjectName(QStringLiteral("ListView1"));
  table_->setModel(model_);
  table_->horizontalHeader()->setDefaultSectionSize(TwipsToPixelsX(*this, kColumnWidth));
  connect(table_, &DataTableView::filesDropped, this, &FormMain::OpenDroppedFiles);

  status_ = new StatusPanels(client_);
  status_->setObjectName(QStringLiteral("StatusBar1"));
  status_->setFixedHeight(TwipsToPixelsY(*this, kStatusHeight));
  status_->SetText(QString::fromUtf8(kFirstHint));

  BuildMenus();
  client_->setMinimumSize(MinimumClientSize());

  loadProgress_.setInterval(kProgressInterval);
  connect(&loadProgress_, &QTimer::timeout, this, [this] {
    if (load_) status_->ShowProgress(load_->worker.Control().Permille());
  });
  connect(status_, &StatusPanels::cancelClicked, this, [this] {
    if (load_) load_->worker.Control().Cancel();
  });
  connect(status_, &StatusPanels::folderClicked, this, &FormMain::OpenReportFolder);
  // Esc stops a load as the status bar's キャンセル does (that button takes
  // no focus, so the keyboard has no other way to it).
  auto* stopLoad = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stopLoad, &QShortcut::activated, this, [this] {
    if (load_) load_->worker.Control().Cancel();
  });

  const QSize clientSize(TwipsToPixelsX(*this, kClientWidth), TwipsToPixelsY(*this, kClientHeight));
  const QSize windowSize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, windowSize, screen->availableGeometry()));
  } else {
    resize(windowSize);
  }
}

FormMain::~FormMain() {
  if (!load_) return;
  load_->worker.StopAndJoin();
}

QSize FormMain::MinimumClientSize() const {
  // Every panel shows its text whole (a path then loses its middle), the
  // menus fit in one line, and the table keeps room for its header, three
  // rows and a scroll bar.
  const int width = std::max({status_->MinimumWidthFor(QString::fromUtf8(kFirstHint)), menuBar()->sizeHint().width(),
                              TwipsToPixelsX(*this, kColumnWidth + kTableMargins)});
  // The header has no sections yet: measure one as the style draws it.
  const QHeaderView& header = *table_->horizontalHeader();
  QStyleOptionHeader section;
  section.initFrom(&header);
  section.text = QStringLiteral("No");
  const QSize label(header.fontMetrics().horizontalAdvance(section.text), header.fontMetrics().height());
  const int headerHeight =
      header.style()->sizeFromContents(QStyle::CT_HeaderSection, &section, label, &header).height();
  const int frame = 2 * table_->frameWidth();
  const int scrollBar = table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_);
  const int tableHeight = frame + headerHeight + 3 * table_->verticalHeader()->defaultSectionSize() + scrollBar;
  return {width, status_->height() + TwipsToPixelsY(*this, kTableMargins) + tableHeight};
}

void FormMain::BuildMenus() {
  QMenu* menuFile = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  menuFile->setObjectName(QStringLiteral("menuFile"));
  // 「…」: the command asks for the file first.
  menuFileOpen_ = menuFile->addAction(QStringLiteral("開く(&O)…"), this, &FormMain::OnOpenCommand);
  menuFileOpen_->setObjectName(QStringLiteral("menuFileOpen"));
  menuFileOpen_->setShortcut(QKeySequence::Open);
  menuFileImport_ = menuFile->addAction(QStringLiteral("表を取り込む(&I)…"), this, &FormMain::OnImportCommand);
  menuFileImport_->setObjectName(QStringLiteral("menuFileImport"));
  menuFilePaste_ = menuFile->addAction(QStringLiteral("貼り付けて取り込む(&V)"), this, &FormMain::OnPasteImportCommand);
  menuFilePaste_->setObjectName(QStringLiteral("menuFilePaste"));
  menuFilePaste_->setShortcut(QKeySequence::Paste);
  menuFile->addSeparator()->setObjectName(QStringLiteral("menuFileLine2"));
  menuFileRecent_ = menuFile->addMenu(QStringLiteral("最近使ったファイル(&R)"));
  menuFileRecent_->setObjectName(QStringLiteral("menuFileRecent"));
  menuFileRecent_->menuAction()->setObjectName(QStringLiteral("menuFileRecent"));
  menuFileReportFolder_ =
      menuFile->addAction(QStringLiteral("レポートのフォルダーを開く(&D)"), this, &FormMain::OpenReportFolder);
  menuFileReportFolder_->setObjectName(QStringLiteral("menuFileReportFolder"));
  menuFileReportFolder_->setEnabled(false);
  RebuildRecentMenu();
  QAction* menuFileLine1 = menuFile->addSeparator();
  menuFileLine1->setObjectName(QStringLiteral("menuFileLine1"));
  QAction* menuFileExit = menuFile->addAction(QStringLiteral("終了(&X)"), this, &QWidget::close);
  menuFileExit->setObjectName(QStringLiteral("menuFileExit"));

  QMenu* menuTool = menuBar()->addMenu(QStringLiteral("分析(&A)"));
  menuTool->setObjectName(QStringLiteral("menuTool"));
  menuTool_ = menuTool->menuAction();
  menuToolMRA1_ = menuTool->addAction(QString::fromUtf8(kAnalysisName), this, &FormMain::OnAnalysisCommand);
  menuToolMRA1_->setObjectName(QStringLiteral("menuToolMRA1"));
  menuToolSelect_ = menuTool->addAction(QStringLiteral("変数選択(&S)…"), this, &FormMain::OnSelectionCommand);
  menuToolSelect_->setObjectName(QStringLiteral("menuToolSelect"));
  menuTool->addSeparator()->setObjectName(QStringLiteral("menuToolLine1"));
  // An option of every later run, kept until the program ends.
  menuToolExcludeIncomplete_ = menuTool->addAction(QStringLiteral("欠測値のあるサンプルを除いて分析する"));
  menuToolExcludeIncomplete_->setObjectName(QStringLiteral("menuToolExcludeIncomplete"));
  menuToolExcludeIncomplete_->setCheckable(true);

  // A command on the menu bar itself: it shows the results of the last run
  // that completed, and is disabled while there are none.
  menuResult_ = menuBar()->addAction(QStringLiteral("結果(&R)"), this, &FormMain::ShowResults);
  menuResult_->setObjectName(QStringLiteral("menuResult"));
  menuResult_->setEnabled(false);

  QMenu* menuHep = menuBar()->addMenu(QStringLiteral("補助(&H)"));
  menuHep->setObjectName(QStringLiteral("menuHep"));
  QAction* menuHelpGuide = menuHep->addAction(QStringLiteral("使い方(&U)"), this, &FormMain::OnGuideCommand);
  menuHelpGuide->setObjectName(QStringLiteral("menuHelpGuide"));
  menuHelpGuide->setShortcut(QKeySequence::HelpContents);
  QAction* menuHelpVersion = menuHep->addAction(QStringLiteral("バージョン(&V)"), this, &FormMain::OnVersionCommand);
  menuHelpVersion->setObjectName(QStringLiteral("menuHelpVersion"));
}

void FormMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Sizes may have changed while the window was minimized.
  if (event->type() == QEvent::WindowStateChange) LayoutClientArea();
}

void FormMain::closeEvent(QCloseEvent* event) {
  // The program ends with this window: an open results window would keep it
  // running.
  if (resultsWindow_ != nullptr) resultsWindow_->close();
  QMainWindow::closeEvent(event);
}

void FormMain::LayoutClientArea() {
  if (isMinimized()) return;
  const int widthPx = client_->width();
  const int heightPx = client_->height();
  const int statusPx = status_->height();
  const TwipsRect table =
      LayoutDataTable(PixelsToTwipsX(*this, widthPx), PixelsToTwipsY(*this, heightPx), PixelsToTwipsY(*this, statusPx));
  table_->setGeometry(TwipsToPixels(*this, table));
  status_->setGeometry(0, heightPx - statusPx, widthPx, statusPx);
}

void FormMain::OpenDataFile(const QString& path) { StartLoad(path, false); }

void FormMain::StartLoad(const QString& path, bool dropped) {
  if (load_) return;
  status_->SetText(path);
  status_->ShowFolderButton(false);
  load_ = std::make_unique<LoadJob>();
  LoadJob& job = *load_;
  job.path = path;
  job.dropped = dropped;
  job.worker.Control().atCheck = loadCheckHook_;
  job.data = data_;
  // Queued before the load's end, so it always runs first.
  job.table.onFirstClear = [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          model_->RemoveAllRows();
          model_->RemoveAllColumns();
        },
        Qt::QueuedConnection);
  };
  SetLoading(true);
  job.worker.Start(
      [&job, file = path.toStdString()](WorkControl& control) {
        DataTableModel::LoadScope scope(job.table.cells);
        job.loaded = LoadDataFile(file, job.table, job.data, job.messages, control);
      },
      [this] { QMetaObject::invokeMethod(this, &FormMain::FinishLoad, Qt::QueuedConnection); });
}

void FormMain::FinishLoad() {
  if (!load_) return;
  const std::unique_ptr<LoadJob> job = std::move(load_);
  job->worker.Join();
  if (job->table.cleared) model_->TakeContents(job->table.cells);
  data_ = std::move(job->data);
  unreadFile_ = job->loaded ? QString() : job->path;
  SetLoading(false);
  if (job->loaded && services_.settings != nullptr) {
    services_.settings->AddRecentFile(QFileInfo(job->path).absoluteFilePath());
    RebuildRecentMenu();
  }
  table_->scrollToTop();
  // A dropped table that is not a data file (its head line refused, so
  // nothing changed) may be imported instead; declined, the loader's
  // message is shown as always.
  if (job->dropped && !job->loaded && !job->table.cleared && job->messages.OnlyStops() && IsTablePath(job->path) &&
      askImport_(this, job->path)) {
    Q_EMIT loadFinished(false);
    ImportTable(job->path, {});
    return;
  }
  job->messages.ShowOn(services_.messages);
  Q_EMIT loadFinished(job->loaded);
}

void FormMain::WaitForLoad() {
  while (load_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void FormMain::SetLoading(bool loading) {
  menuFileOpen_->setEnabled(!loading);
  menuFileImport_->setEnabled(!loading);
  menuFilePaste_->setEnabled(!loading);
  menuFileRecent_->setEnabled(!loading);
  menuTool_->setEnabled(!loading);
  menuToolMRA1_->setEnabled(!loading);
  menuToolSelect_->setEnabled(!loading);
  table_->SetDropsEnabled(!loading);
  if (loading) {
    status_->ShowProgress(0);
    loadProgress_.start();
  } else {
    loadProgress_.stop();
    status_->HideProgress();
  }
}

void FormMain::OnOpenCommand() {
  FileDialogRequest request;
  request.title = QStringLiteral("数量化Ⅱ類での処理用ファイルの指定");
  request.filter = QStringLiteral("数量化Ⅱ類での処理用ファイル (*.csv;*.txt)|*.csv;*.txt");
  // The documents folder until a data file has been opened or saved: the
  // dialog then starts where that was.
  request.initialFolder = WritableStartFolder(QString());
  request.kind = FileKind::kData;
  const QString path = services_.fileDialogs.GetOpenFileName(this, request);
  if (path.isEmpty()) return;
  OpenDataFile(path);
}

void FormMain::OpenDroppedFiles(const QStringList& paths) {
  if (paths.isEmpty() || load_) return;
  const QString& path = paths.first();
  if (!platform::IsOrdinaryFile(path.toStdString())) return;
  StartLoad(path, true);
}

void FormMain::OnImportCommand() {
  if (load_) return;
  const QString path = services_.fileDialogs.GetOpenFileName(this, TableOpenRequest(WritableStartFolder(QString())));
  if (path.isEmpty()) return;
  ImportTable(path, {});
}

void FormMain::OnPasteImportCommand() {
  if (load_) return;
  const QString text = QGuiApplication::clipboard()->text();
  if (text.trimmed().isEmpty()) {
    services_.messages.ShowMessage(
        "クリップボードに取り込めるセルがありません。表計算ソフトでセルをコピーしてください。", "表の取り込み",
        MessageIcon::Information);
    return;
  }
  ImportTable({}, text);
}

void FormMain::ImportTable(const QString& path, const QString& pasted) {
  ImportRequest request;
  request.path = path;
  request.pasted = pasted;
  request.saveFolder = WritableStartFolder(QString::fromStdString(data_.m_dataDir));
  const QString written = RunImportCommand(this, services_, request);
  // The data file is then loaded as if it had been opened.
  if (!written.isEmpty()) OpenDataFile(written);
}

void FormMain::OnAnalysisCommand() {
  if (load_) return;
  AnalysisCommandResult result = RunAnalysisCommand(
      this, data_, services_, unreadFile_.toStdString(),
      menuToolExcludeIncomplete_->isChecked() ? IncompleteSamples::Exclude : IncompleteSamples::Refuse);
  TakeRun(result);
}

void FormMain::TakeRun(AnalysisCommandResult& result) {
  if (!result.ran) return;
  if (!result.report.empty()) {
    report_ = QDir::toNativeSeparators(QString::fromStdString(result.report));
    status_->SetText(QStringLiteral("レポート: ") + report_);
    status_->ShowFolderButton(true);
    menuFileReportFolder_->setEnabled(true);
  }
  if (!result.summary) {
    // An incomplete run, or one without a report: the results shown before
    // belong to another run.
    results_.reset();
    menuResult_->setEnabled(selection_ != nullptr);
    if (resultsWindow_ != nullptr) resultsWindow_->Clear();
    return;
  }
  results_ = std::make_shared<const RunSummary>(std::move(*result.summary));
  menuResult_->setEnabled(true);
  ShowResults();
}

NumericColumns FormMain::NumericKinds() const {
  NumericColumns kinds;
  model_->Replay(kinds);
  return kinds;
}

void FormMain::OnSelectionCommand() {
  if (load_ || analysingChosen_) return;
  std::shared_ptr<const SelectionRun> selection =
      RunSelectionCommand(this, data_, NumericKinds(), services_, unreadFile_.toStdString());
  if (!selection) return;
  selection_ = std::move(selection);
  selectionSource_ = data_.m_fingerprint;
  menuResult_->setEnabled(true);
  ShowResults();
  resultsWindow_->ShowSelectionTab();
}

void FormMain::AnalyseChosenVariables() {
  if (!selection_ || load_ || analysingChosen_) return;
  // The chosen variables are those of the file the selection read.
  if (!data_.m_fingerprint || data_.m_fingerprint != selectionSource_) {
    services_.messages.ShowMessage(
        "変数選択の後に別のデータファイルを開いたため、選択された変数では分析できません。"
        "もう一度変数選択を行ってください。",
        kWarningTitle, MessageIcon::Exclamation);
    return;
  }
  analysingChosen_ = true;
  const std::shared_ptr<const SelectionRun> selection = selection_;
  AnalysisCommandResult result = mra::AnalyseChosenVariables(resultsWindow_, data_, *selection, services_);
  analysingChosen_ = false;
  TakeRun(result);
}

void FormMain::ShowResults() {
  if (!results_ && !selection_) return;
  if (resultsWindow_ == nullptr) {
    resultsWindow_ = new ResultsWindow(services_, this);
    resultsWindow_->setWindowIcon(windowIcon());
  }
  if (results_ && !resultsWindow_->Shows(results_)) {
    QString dependent;
    for (std::size_t i = 1; i < data_.m_varRoles.size() && i < data_.m_varNames.size(); ++i) {
      if (data_.m_varRoles[i] == VarRole::Dependent) dependent = QString::fromStdString(data_.m_varNames[i]);
    }
    resultsWindow_->SetSummary(results_, QString::fromStdString(data_.m_dataFile), dependent);
  }
  if (selection_ && !resultsWindow_->ShowsSelection(selection_)) {
    resultsWindow_->SetSelection(selection_, [this] { AnalyseChosenVariables(); });
  }
  resultsWindow_->show();
  resultsWindow_->raise();
  resultsWindow_->activateWindow();
}

void FormMain::RebuildRecentMenu() {
  menuFileRecent_->clear();
  const QStringList files = services_.settings != nullptr ? services_.settings->RecentFiles() : QStringList();
  for (qsizetype i = 0; i < files.size(); ++i) {
    // &1 to &8: each entry has its key.
    QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]);
    QAction* entry = menuFileRecent_->addAction(label);
    entry->setObjectName(QStringLiteral("menuFileRecent%1").arg(i + 1));
    connect(entry, &QAction::triggered, this, [this, path = files[i]] { OpenRecentFile(path); });
  }
  if (files.isEmpty()) menuFileRecent_->addAction(QStringLiteral("（なし）"))->setEnabled(false);
}

void FormMain::OpenRecentFile(const QString& path) {
  if (load_) return;
  if (!platform::IsOrdinaryFile(path.toStdString())) {
    if (services_.settings != nullptr) services_.settings->RemoveRecentFile(path);
    RebuildRecentMenu();
    services_.messages.ShowMessage(
        "「" + path.toStdString() + "」が見つかりません。最近使ったファイルの一覧から外しました。",
        "最近使ったファイル", MessageIcon::Exclamation);
    return;
  }
  OpenDataFile(path);
}

void FormMain::OpenReportFolder() {
  if (report_.isEmpty()) return;
  const QString folder = QDir::toNativeSeparators(QFileInfo(report_).absolutePath());
  if (!services_.opener.OpenFolder(folder.toStdString())) {
    services_.messages.ShowMessage(
        "フォルダーを開くプログラムが見つかりませんでした。レポートは「" + report_.toStdString() + "」にあります。",
        kWarningTitle, MessageIcon::Information);
  }
}

void FormMain::OnGuideCommand() {
  const QString guide = QDir::toNativeSeparators(
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("guide/index.html")));
  if (!QFileInfo(guide).isFile()) {
    services_.messages.ShowMessage("使い方のページ「" + guide.toStdString() + "」が見つかりません。", "使い方",
                                   MessageIcon::Exclamation);
    return;
  }
  if (!services_.opener.OpenPage(guide.toStdString())) {
    services_.messages.ShowMessage("使い方のページを開くプログラムが見つかりませんでした。「" + guide.toStdString() +
                                       "」をブラウザーで開いてください。",
                                   "使い方", MessageIcon::Information);
  }
}

void FormMain::OnVersionCommand() {
  FormVersion version(this);
  version.exec();
}

}  // namespace mra
