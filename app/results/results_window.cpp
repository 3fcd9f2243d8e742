/*
 * Holds the tabs that show one run and, when there is one, a variable selection, and saves their
 * content as a workbook or a PDF. SetSummary passes the shared summary on to each run tab, while
 * SetSelection replaces the selection tab as a whole. The chosen number of digits lives here and
 * is pushed to the tables by ApplyDigits, which has to run again whenever new tables are created.
 * Both saves collect their input on the window's thread, do the work inside RunWithProgress and
 * report failures only after it has returned.
 */
#include "app/results/results_window.h"

#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/common/desktop_settings.h"
#include "app/common/progress_run.h"
#include "app/common/qt_text.h"
#include "app/common/remembered_folders.h"
#include "app/results/items_tab.h"
#include "app/results/overview_tab.h"
#include "app/results/plots_tab.h"
#include "app/results/prediction_tab.h"
#include "app/results/result_table_view.h"
#include "app/results/results_pdf.h"
#include "app/results/samples_tab.h"
#include "app/results/selection_tab.h"
#include "input/file_error_text.h"
#include "input/loader.h"
#include "platform/files.h"
#include "platform/replacing_file.h"
#include "report/window_text.h"
#include "tables/workbook.h"

namespace mra {

namespace {

// The Windows build's saves of the workbook and the PDF write nothing yet (and
// the PDF's drawing on the worker thread can crash there): their buttons are
// offered where they work.
#ifdef _WIN32
constexpr bool kSavesWork = false;
#else
constexpr bool kSavesWork = true;
#endif

// Read by KeptDigits when the window is built and written when the user picks another precision,
// so both must use the same key.
const QString kDigitsKey = QStringLiteral("results/digits");
// Read at a glance, as a spreadsheet's regression output is: six significant
// digits tell R² 0.989765 from 0.987846 and a coefficient to a part in a million.
constexpr int kDefaultDigits = 6;

// Accepts a stored number only if it is one of the offered choices. A stored 7, for example, falls
// back to 6, as does a missing settings object.
int KeptDigits(const DesktopSettings* settings) {
  const int digits = settings != nullptr ? settings->Number(kDigitsKey, kDefaultDigits) : kDefaultDigits;
  for (const int offered : {4, 6, 10, 15, kAllDigits}) {
    if (digits == offered) return digits;
  }
  return kDefaultDigits;
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent; the parent then only owns
// it. The tabs are created once here and refilled by SetSummary, except the selection tab, which
// does not exist until SetSelection.
ResultsWindow::ResultsWindow(const UiServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), digits_(KeptDigits(services.settings)) {
  setObjectName(QStringLiteral("FormResults"));
  setWindowTitle(Utf8("分析結果"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabResults"));
  overviewTab_ = new OverviewTab(this);
  tabs_->addTab(overviewTab_, Utf8("概要"));
  samplesTab_ = new SamplesTab(this);
  tabs_->addTab(samplesTab_, Utf8("残差"));
  plotsTab_ = new PlotsTab(services_, this);
  tabs_->addTab(plotsTab_, Utf8("グラフ"));
  predictionTab_ = new PredictionTab(services_, this);
  tabs_->addTab(predictionTab_, Utf8("予測"));
  // A tab only for a run with items, after 予測.
  itemsTab_ = new ItemsTab(this);
  // Until it is added to the tab widget this is a plain child of the window, and Qt would show it
  // with the window, on top of the other content.
  itemsTab_->hide();
  layout->addWidget(tabs_);
  // Done before the signal is connected, so this first choice cannot run the handler below and
  // write the setting back.
  overviewTab_->SelectDigits(digits_);
  connect(overviewTab_, &OverviewTab::digitsChosen, this, [this](int digits) {
    digits_ = digits;
    // Without a settings object the choice still applies, but only for the life of this window.
    if (services_.settings != nullptr) services_.settings->SetNumber(kDigitsKey, digits);
    ApplyDigits();
  });
  ApplyDigits();
  auto* buttons = new QHBoxLayout;
  saveWorkbook_ = Button("cmdSaveWorkbook", Utf8("Excel 形式で保存(&X)…"), this);
  connect(saveWorkbook_, &QPushButton::clicked, this, &ResultsWindow::SaveWorkbook);
  // SaveWorkbook has an empty body in a build without the workbook library, so its button is
  // hidden there.
  saveWorkbook_->setVisible(MRA_HAVE_WORKBOOK != 0 && kSavesWork);
  buttons->addWidget(saveWorkbook_);
  savePdf_ = Button("cmdSavePdf", Utf8("PDF で保存(&P)…"), this);
  connect(savePdf_, &QPushButton::clicked, this, &ResultsWindow::SavePdf);
  savePdf_->setVisible(kSavesWork);
  buttons->addWidget(savePdf_);
  buttons->addStretch();
  QPushButton* close = Button("cmdClose", Utf8("閉じる"), this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Esc closes the window, as it closes the program's dialogs.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  const QFontMetrics fm(font());
  // The size follows the font: a line height of 16 asks for 992 by 736. Each side is then limited
  // to nine tenths of the free screen, so with 1280 by 720 available the window opens at 992 by
  // 648.
  QSize wanted(fm.height() * 62, fm.height() * 46);
  if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  resize(wanted);
}

// The summary must not be null, since its items are read below. The parameter is moved from in the
// first statement, so everything after it uses summary_.
void ResultsWindow::SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile,
                               const QString& dependent) {
  summary_ = std::move(summary);
  dataFile_ = dataFile;
  dependent_ = dependent;
  EnableRunTabs(true);
  // A run of the chosen variables shows its figures first.
  if (selectionTab_ != nullptr && tabs_->currentWidget() == selectionTab_) tabs_->setCurrentIndex(0);
  const QFileInfo file(dataFile);
  setWindowTitle(Utf8("分析結果 - ") + file.fileName());
  overviewTab_->SetSummary(summary_);
  samplesTab_->SetSummary(summary_);
  plotsTab_->SetSummary(summary_, file.absolutePath());
  predictionTab_->SetSummary(summary_, dataFile);
  itemsTab_->SetSummary(summary_);
  // indexOf gives −1 while the items tab is not shown. The two branches therefore act only on a
  // change: a run with items after another with items leaves the tab where it is.
  const int itemsAt = tabs_->indexOf(itemsTab_);
  if (!summary_->items.empty() && itemsAt < 0) {
    tabs_->insertTab(tabs_->indexOf(predictionTab_) + 1, itemsTab_, Utf8("数量化I類"));
  } else if (summary_->items.empty() && itemsAt >= 0) {
    // removeTab does not delete the page, so itemsTab_ stays valid and can be inserted again for a
    // later run.
    tabs_->removeTab(itemsAt);
    itemsTab_->hide();
  }
}

// Each selection gets a new tab, built with its data and its command. It has no parent at first;
// addTab hands it to the tab widget.
void ResultsWindow::SetSelection(std::shared_ptr<const SelectionRun> selection, std::function<void()> analyse) {
  auto* tab = new SelectionTab(std::move(selection), std::move(analyse));
  if (selectionTab_ != nullptr) {
    const int at = tabs_->indexOf(selectionTab_);
    // Removing the tab leaves the page itself alive, so it is deleted explicitly. selectionTab_ is
    // set to the new page right after, before anything else reads it.
    tabs_->removeTab(at);
    delete selectionTab_;
  }
  selectionTab_ = tab;
  tabs_->addTab(tab, Utf8("変数選択"));
  // The new tab's tables have not been told the chosen precision yet.
  ApplyDigits();
  // The run's tabs hold nothing of this data file until it has been analysed.
  EnableRunTabs(summary_ != nullptr);
  ShowSelectionTab();
}

void ResultsWindow::ApplyDigits() {
  // findChildren searches all descendants, so tables in tabs that are not current, and in the
  // items tab while it is taken out, are reached as well.
  for (ResultTableView* table : findChildren<ResultTableView*>()) table->SetDigits(digits_);
  if (selectionTab_ != nullptr) selectionTab_->SetDigits(digits_);
  // The figures table's width is its columns'.
  if (summary_) overviewTab_->FitColumns();
}

// Proposes a name beside the data file. completeBaseName drops only the last suffix, so "a.b.csv"
// is offered as "a.b_分析結果.xlsx" for a workbook.
QString ResultsWindow::AskDestination(const QString& title, const QString& filter, const QString& name,
                                      const QString& suffix, const QString& kind) {
  FileDialogRequest request;
  request.title = title;
  request.filter = filter;
  request.initialFolder = QFileInfo(dataFile_).absolutePath();
  request.fileName = QFileInfo(dataFile_).completeBaseName() + Utf8("_分析結果.") + suffix;
  (void)name;
  request.defaultSuffix = suffix;
  request.kind = kind;
  return services_.fileDialogs.GetSaveFileName(this, request);
}

void ResultsWindow::SaveFailed(const QString& path, const QString& reason) {
  // The form of arg with two arguments fills both places in one pass, so a "%2" inside the path is
  // not taken for a place marker.
  services_.messages.ShowMessage(Utf8("ファイルを保存できませんでした。\n%1: %2").arg(path, reason).toStdString(),
                                 kWarningTitle, MessageIcon::Exclamation);
}

// Copies or borrows what the tabs show now, then writes it in a task with progress. The level and
// the prediction are read from the tabs, so the file matches the screen.
void ResultsWindow::SaveWorkbook() {
#if MRA_HAVE_WORKBOOK
  if (!summary_) return;
  const QString path = AskDestination(Utf8("Excel 形式で保存"), Utf8("Excel ブック (*.xlsx)|*.xlsx"), {},
                                      QStringLiteral("xlsx"), FileKind::kResults);
  if (path.isEmpty()) return;
  ResultsWorkbook book;
  // A borrowed pointer: summary_ must keep the record until RunWithProgress has returned.
  book.summary = summary_.get();
  book.level = overviewTab_->Level();
  book.prediction = predictionTab_->Shown();
  book.selection = selectionTab_ != nullptr ? selectionTab_->Selection() : nullptr;
  book.dataFile = dataFile_.toStdString();
  book.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
  book.version = MRA_VERSION;
  book.model = ModelInWords(dependent_.toStdString(), *summary_);
  // The workbook gets a real number of digits: kAllDigits is passed on as 15, other choices
  // unchanged.
  book.digits = digits_ == kAllDigits ? 15 : digits_;
  // The plots are widgets, so their pictures are taken here on the window's thread, not in the
  // task. Each is encoded as PNG in memory through a buffer that writes into `png`.
  for (const auto& [caption, image] : plotsTab_->Pictures()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    book.pictures.push_back({caption.toStdString(), png.toStdString()});
  }
  std::vector<platform::FileIdentity> guarded;
  // The data file is guarded by its identity and not by its path, so another spelling of the path
  // does not matter. If no identity can be obtained the list stays empty.
  if (const auto identity = platform::IdentityOf(dataFile_.toStdString())) guarded.push_back(*identity);
  WorkbookOutcome outcome;
  const std::string target = platform::ResolveLinks(path.toStdString());
  // The task captures locals by reference, and `outcome` is read only once the call is over.
  RunWithProgress(
      this, {Utf8("Excel 形式で保存"), Utf8("ブックを書き込んでいます…"), Utf8("中止しています…"), {}},
      [&](WorkControl& control, MessageSink&) { outcome = SaveResultsWorkbook(target, book, guarded, &control); },
      services_.messages);
  // A stop by the user is not an error: a failed outcome that was cancelled ends without a
  // message.
  if (outcome.status == platform::ReplaceStatus::Guarded) {
    SaveFailed(path, Utf8("データファイルと同じファイルには保存できません。"));
  } else if (outcome.status == platform::ReplaceStatus::Failed && !outcome.cancelled) {
    SaveFailed(path, QString::fromStdString(outcome.reason));
  }
#endif
}

// Follows the same steps as SaveWorkbook, but the document is first built whole in memory and then
// written in one call.
void ResultsWindow::SavePdf() {
  if (!summary_) return;
  const QString path =
      AskDestination(Utf8("PDF で保存"), Utf8("PDF (*.pdf)|*.pdf"), {}, QStringLiteral("pdf"), FileKind::kResults);
  if (path.isEmpty()) return;
  ResultsDocument document;
  document.summary = summary_.get();
  document.level = overviewTab_->Level();
  document.prediction = predictionTab_->Shown();
  document.selection = selectionTab_ != nullptr ? selectionTab_->Selection() : nullptr;
  document.dataFile = dataFile_;
  document.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  document.version = QStringLiteral(MRA_VERSION);
  document.model = QString::fromStdString(ModelInWords(dependent_.toStdString(), *summary_));
  document.digits = digits_;
  document.plots = plotsTab_->Pictures();
  std::optional<platform::FileIdentity> guarded = platform::IdentityOf(dataFile_.toStdString());
  platform::ReplaceStatus status = platform::ReplaceStatus::Done;
  platform::FileError error;
  bool stopped = false;
  const std::string target = platform::ResolveLinks(path.toStdString());
  RunWithProgress(
      this, {Utf8("PDF で保存"), Utf8("PDF を作成しています…"), Utf8("中止しています…"), {}},
      [&](WorkControl& control, MessageSink&) {
        const QByteArray bytes = ResultsPdf(document, &control);
        // Empty bytes mean the drawing was stopped. Finish() is asked before writing, and when it
        // refuses, the destination is left untouched.
        if (bytes.isEmpty() || !control.Finish()) {
          stopped = true;
          return;
        }
        // The view does not copy the bytes; they stay alive until the write returns.
        status = platform::WriteReplacing(
            target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), guarded, error);
      },
      services_.messages);
  if (stopped) return;
  if (status == platform::ReplaceStatus::Guarded) {
    SaveFailed(path, Utf8("データファイルと同じファイルには保存できません。"));
  } else if (status == platform::ReplaceStatus::Failed) {
    SaveFailed(path, QString::fromStdString(FileErrorText(error)));
  }
}

void ResultsWindow::EnableRunTabs(bool enabled) {
  for (int tab = 0; tab < tabs_->count(); ++tab) {
    // With no selection tab the pointer is null and matches no page, so every tab is switched.
    if (tabs_->widget(tab) != selectionTab_) tabs_->setTabEnabled(tab, enabled);
  }
}

bool ResultsWindow::ShowsSelection(const std::shared_ptr<const SelectionRun>& selection) const {
  return selectionTab_ != nullptr && selectionTab_->Shows(selection);
}

void ResultsWindow::ShowSelectionTab() {
  if (selectionTab_ != nullptr) tabs_->setCurrentWidget(selectionTab_);
}

// Leaves the selection tab usable. With summary_ empty the save commands return at once and a font
// change refits nothing, until SetSummary fills the window again.
void ResultsWindow::Clear() {
  close();
  summary_.reset();
  EnableRunTabs(false);
}

void ResultsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  overviewTab_->ArrangeOnce();
}

void ResultsWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Column widths were fitted to the old font, so they are measured again.
  if (event->type() == QEvent::FontChange && summary_) {
    overviewTab_->FitColumns();
    samplesTab_->FitColumns();
    itemsTab_->FitColumns();
  }
}

}  // namespace mra
