#include "app/results/results_window.h"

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
#include "app/common/qt_text.h"
#include "app/results/items_tab.h"
#include "app/results/overview_tab.h"
#include "app/results/plots_tab.h"
#include "app/results/prediction_tab.h"
#include "app/results/result_table_view.h"
#include "app/results/samples_tab.h"
#include "app/results/selection_tab.h"
#include "report/window_text.h"

namespace mra {

namespace {

const QString kDigitsKey = QStringLiteral("results/digits");
// Read at a glance, as a spreadsheet's regression output is: six significant
// digits tell R² 0.989765 from 0.987846 and a coefficient to a part in a million.
constexpr int kDefaultDigits = 6;

int KeptDigits(const DesktopSettings* settings) {
  const int digits = settings != nullptr ? settings->Number(kDigitsKey, kDefaultDigits) : kDefaultDigits;
  for (const int offered : {4, 6, 10, 15, kAllDigits}) {
    if (digits == offered) return digits;
  }
  return kDefaultDigits;
}

}  // namespace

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
  itemsTab_->hide();
  layout->addWidget(tabs_);
  overviewTab_->SelectDigits(digits_);
  connect(overviewTab_, &OverviewTab::digitsChosen, this, [this](int digits) {
    digits_ = digits;
    if (services_.settings != nullptr) services_.settings->SetNumber(kDigitsKey, digits);
    ApplyDigits();
  });
  ApplyDigits();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* close = Button("cmdClose", Utf8("閉じる"), this);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  // Esc closes the window, as it closes the program's dialogs.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  const QFontMetrics fm(font());
  QSize wanted(fm.height() * 62, fm.height() * 46);
  if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
    wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  resize(wanted);
}

void ResultsWindow::SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile) {
  summary_ = std::move(summary);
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
  const int itemsAt = tabs_->indexOf(itemsTab_);
  if (!summary_->items.empty() && itemsAt < 0) {
    tabs_->insertTab(tabs_->indexOf(predictionTab_) + 1, itemsTab_, Utf8("数量化I類"));
  } else if (summary_->items.empty() && itemsAt >= 0) {
    tabs_->removeTab(itemsAt);
    itemsTab_->hide();
  }
}

void ResultsWindow::SetSelection(std::shared_ptr<const SelectionRun> selection, std::function<void()> analyse) {
  auto* tab = new SelectionTab(std::move(selection), std::move(analyse));
  if (selectionTab_ != nullptr) {
    const int at = tabs_->indexOf(selectionTab_);
    tabs_->removeTab(at);
    delete selectionTab_;
  }
  selectionTab_ = tab;
  tabs_->addTab(tab, Utf8("変数選択"));
  ApplyDigits();
  // The run's tabs hold nothing of this data file until it has been analysed.
  EnableRunTabs(summary_ != nullptr);
  ShowSelectionTab();
}

void ResultsWindow::ApplyDigits() {
  for (ResultTableView* table : findChildren<ResultTableView*>()) table->SetDigits(digits_);
  // The figures table's width is its columns'.
  if (summary_) overviewTab_->FitColumns();
}

void ResultsWindow::EnableRunTabs(bool enabled) {
  for (int tab = 0; tab < tabs_->count(); ++tab) {
    if (tabs_->widget(tab) != selectionTab_) tabs_->setTabEnabled(tab, enabled);
  }
}

bool ResultsWindow::ShowsSelection(const std::shared_ptr<const SelectionRun>& selection) const {
  return selectionTab_ != nullptr && selectionTab_->Shows(selection);
}

void ResultsWindow::ShowSelectionTab() {
  if (selectionTab_ != nullptr) tabs_->setCurrentWidget(selectionTab_);
}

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
  if (event->type() == QEvent::FontChange && summary_) {
    overviewTab_->FitColumns();
    samplesTab_->FitColumns();
    itemsTab_->FitColumns();
  }
}

}  // namespace mra
