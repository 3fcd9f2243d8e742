#include "app/results/overview_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "analysis/confidence_level.h"
#include "app/common/qt_text.h"
#include "app/results/checks_part.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "report/window_text.h"
#include "tables/summary_tables.h"

namespace mra {

OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent) {
  // Figures and warnings above, the coefficients and the checks below, each
  // table with all its rows: they are a few rows each, and a table that
  // scrolls inside a scrolling tab hides rows that the tab has room for.
  auto* content = new QWidget;
  auto* parts = new QVBoxLayout(content);
  parts->setContentsMargins(0, 0, 0, 0);
  auto* topPage = new QWidget;
  auto* top = new QHBoxLayout(topPage);
  top->setContentsMargins(0, 0, 0, 0);

  auto* modelPart = new QVBoxLayout;
  model_ = new ResultTableView("tableModel", topPage);
  modelPart->addLayout(HeadingWithCopy(Utf8("モデルの当てはまり"), "cmdCopyModel", model_, topPage));
  // As wide as its cells, a width FitModelTable sets once per run.
  model_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  model_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  model_->horizontalHeader()->setStretchLastSection(true);
  model_->ShowWholeRows();
  modelPart->addWidget(model_);
  modelPart->addStretch();
  top->addLayout(modelPart, 0);

  auto* sidePart = new QVBoxLayout;
  pivots_ = new ResultTableView("tablePivotWarnings", topPage);
  pivots_->horizontalHeader()->setStretchLastSection(true);
  pivots_->ShowWholeRows();
  sidePart->addLayout(
      HeadingWithCopy(Utf8("ピボットの警告（多重共線性の疑い）"), "cmdCopyPivotWarnings", pivots_, topPage));
  pivotNone_ = Note("lblPivotNone", topPage);
  pivotNone_->setText(Utf8("ピボットの警告はありません。"));
  sidePart->addWidget(pivotNone_);
  sidePart->addWidget(pivots_);
  sidePart->addStretch();
  QLabel* legend = Note("lblLegend", topPage);
  legend->setText(Utf8("回帰係数の有意性の記号: ") + QString::fromLatin1(kSignificanceLegend));
  sidePart->addWidget(legend);
  coefficientGaps_ = Note("lblCoefficientGaps", topPage);
  sidePart->addWidget(coefficientGaps_);
  accuracy_ = Note("lblAccuracyNote", topPage);
  sidePart->addWidget(accuracy_);
  top->addLayout(sidePart, 1);
  parts->addWidget(topPage);

  auto* bottomPage = new QWidget;
  auto* bottom = new QVBoxLayout(bottomPage);
  bottom->setContentsMargins(0, 0, 0, 0);
  coefficients_ = new ResultTableView("tableCoefficients", bottomPage);
  coefficients_->ShowWholeRows();
  QHBoxLayout* coefficientRow = HeadingWithCopy(Utf8("回帰係数"), "cmdCopyCoefficients", coefficients_, bottomPage);
  auto* levelLabel = new QLabel(Utf8("信頼区間の水準(&L):"), bottomPage);
  level_ = new QComboBox(bottomPage);
  level_->setObjectName(QStringLiteral("comboLevel"));
  for (const double level : {0.90, 0.95, 0.99}) level_->addItem(QString::fromStdString(LevelPercentText(level)), level);
  level_->setCurrentIndex(1);
  levelLabel->setBuddy(level_);
  connect(level_, &QComboBox::currentIndexChanged, this, [this] { ShowCoefficients(); });
  // The window's display precision, beside the level: the copies, the
  // saved files, the report and --summary keep every digit whatever it is.
  auto* digitsLabel = new QLabel(Utf8("表示桁数(&D):"), bottomPage);
  digits_ = new QComboBox(bottomPage);
  digits_->setObjectName(QStringLiteral("comboDigits"));
  for (const int digits : {4, 6, 10, 15}) digits_->addItem(Utf8("%1 桁").arg(digits), digits);
  digits_->addItem(Utf8("すべて"), kAllDigits);
  digits_->setToolTip(Utf8("表の数値の有効桁数（コピーと保存は常にすべての桁）"));
  digitsLabel->setBuddy(digits_);
  connect(digits_, &QComboBox::currentIndexChanged, this,
          [this] { Q_EMIT digitsChosen(digits_->currentData().toInt()); });
  // Before the copy button, which stays at the row's end.
  const int copyAt = coefficientRow->count() - 1;
  coefficientRow->insertWidget(copyAt, levelLabel);
  coefficientRow->insertWidget(copyAt + 1, level_);
  coefficientRow->insertWidget(copyAt + 2, digitsLabel);
  coefficientRow->insertWidget(copyAt + 3, digits_);
  bottom->addLayout(coefficientRow);
  bottom->addWidget(coefficients_);
  parts->addWidget(bottomPage);
  checks_ = new ChecksPart;
  parts->addWidget(checks_);
  // The room the tables leave stays below them.
  parts->addStretch();

  // Up and down only: a table wider than the window scrolls sideways itself,
  // with its heading and copy button in view.
  page_ = new QScrollArea;
  page_->setObjectName(QStringLiteral("scrollOverview"));
  page_->setWidgetResizable(true);
  page_->setFrameShape(QFrame::NoFrame);
  page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page_->setWidget(content);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(page_);
}

void OverviewTab::SetSummary(std::shared_ptr<const RunSummary> summary) {
  summary_ = std::move(summary);
  model_->Show(Holding(ModelFiguresTable(*summary_), summary_));
  ShowCoefficients();
  pivots_->Show(Holding(PivotWarningTable(*summary_), summary_));
  checks_->SetSummary(summary_);
  FitModelTable();
  const bool anyPivot = !summary_->pivotWarnings.empty();
  pivots_->setVisible(anyPivot);
  pivotNone_->setVisible(!anyPivot);
  accuracy_->setText(QString::fromStdString(AccuracyNote(*summary_)));
  accuracy_->setVisible(!accuracy_->text().isEmpty());
  ArrangeOnce();
}

double OverviewTab::Level() const { return level_->currentData().toDouble(); }

void OverviewTab::ShowCoefficients() {
  if (!summary_) return;
  const ResultTableModel* shown =
      coefficients_->Show(Holding(CoefficientTable(*summary_, level_->currentData().toDouble()), summary_));
  coefficientGaps_->setText(GapText(*shown));
  coefficientGaps_->setVisible(!coefficientGaps_->text().isEmpty());
}

void OverviewTab::FitColumns() {
  if (!summary_) return;
  coefficients_->FitColumns();
  pivots_->FitColumns();
  checks_->FitColumns();
  // The figures table is fitted by FitModelTable.
  FitModelTable();
}

void OverviewTab::FitModelTable() {
  if (model_->model() == nullptr) return;
  // The width comes from the widths the columns were given, with room for
  // the vertical scroll bar whether it shows or not; never from the view's
  // size hint (it counts a showing scroll bar twice, and the stretched last
  // column then fills what it was given, so every layout pass would widen
  // it) nor from the header (its stretched last column is the view's width).
  const int columns = model_->FitColumns();
  const int frame = 2 * model_->frameWidth();
  const int scrollBar = model_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, model_);
  model_->setFixedWidth(columns + frame + scrollBar);
}

void OverviewTab::SelectDigits(int digits) {
  const int at = digits_->findData(digits);
  if (at < 0) return;
  const QSignalBlocker quiet(digits_);
  digits_->setCurrentIndex(at);
}

void OverviewTab::ArrangeOnce() {
  page_->verticalScrollBar()->setValue(0);
  for (ResultTableView* table : {model_, pivots_, coefficients_}) table->scrollToTop();
}

}  // namespace mra
