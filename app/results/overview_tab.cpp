#include "app/results/overview_tab.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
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
  // Figures and warnings above, the coefficients below; the user can give
  // the coefficients more room with the splitter.
  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->setObjectName(QStringLiteral("splitOverview"));
  splitter_->setChildrenCollapsible(false);
  auto* topPage = new QWidget;
  auto* top = new QHBoxLayout(topPage);
  top->setContentsMargins(0, 0, 0, 0);

  auto* modelPart = new QVBoxLayout;
  model_ = new ResultTableView("tableModel", topPage);
  modelPart->addLayout(HeadingWithCopy(Utf8("モデルの当てはまり"), "cmdCopyModel", model_, topPage));
  // As wide as its cells, a width FitModelTable sets once per run; scrolls
  // only when the splitter makes it low.
  model_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  model_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  model_->horizontalHeader()->setStretchLastSection(true);
  // Its rows first, up to its full height; the room left stays below it.
  modelPart->addWidget(model_, 1);
  modelPart->addStretch();
  top->addLayout(modelPart, 0);

  auto* sidePart = new QVBoxLayout;
  pivots_ = new ResultTableView("tablePivotWarnings", topPage);
  pivots_->horizontalHeader()->setStretchLastSection(true);
  sidePart->addLayout(
      HeadingWithCopy(Utf8("ピボットの警告（多重共線性の疑い）"), "cmdCopyPivotWarnings", pivots_, topPage));
  pivotNone_ = Note("lblPivotNone", topPage);
  pivotNone_->setText(Utf8("ピボットの警告はありません。"));
  sidePart->addWidget(pivotNone_);
  sidePart->addWidget(pivots_, 1);
  sidePart->addStretch();
  QLabel* legend = Note("lblLegend", topPage);
  legend->setText(Utf8("回帰係数の有意性の記号: ") + QString::fromLatin1(kSignificanceLegend));
  sidePart->addWidget(legend);
  coefficientGaps_ = Note("lblCoefficientGaps", topPage);
  sidePart->addWidget(coefficientGaps_);
  accuracy_ = Note("lblAccuracyNote", topPage);
  sidePart->addWidget(accuracy_);
  top->addLayout(sidePart, 1);
  splitter_->addWidget(topPage);

  auto* bottomPage = new QWidget;
  auto* bottom = new QVBoxLayout(bottomPage);
  bottom->setContentsMargins(0, 0, 0, 0);
  coefficients_ = new ResultTableView("tableCoefficients", bottomPage);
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
  bottom->addWidget(coefficients_, 1);
  splitter_->addWidget(bottomPage);
  checks_ = new ChecksPart;
  splitter_->addWidget(checks_);
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { userMoved_ = true; });
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter_);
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
  if (isVisible()) ArrangeOnce();
}

void OverviewTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) ArrangeOnce();
}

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
  const int height = model_->horizontalHeader()->sizeHint().height() +
                     model_->verticalHeader()->defaultSectionSize() * model_->model()->rowCount() + frame;
  model_->setMaximumHeight(height);
}

void OverviewTab::SelectDigits(int digits) {
  const int at = digits_->findData(digits);
  if (at < 0) return;
  const QSignalBlocker quiet(digits_);
  digits_->setCurrentIndex(at);
}

void OverviewTab::ArrangeOnce() {
  if (userMoved_) return;
  const int total = splitter_->height() - 2 * splitter_->handleWidth();
  if (total <= 0) return;
  const QWidget* bottom = splitter_->widget(1);
  const int rows = coefficients_->model() != nullptr ? coefficients_->model()->rowCount() : 0;
  const int coefficientsNeed = bottom->height() - coefficients_->height() + coefficients_->HeightOfRows(rows);
  // The figures table's own hint is no measure of its rows: its full height
  // is the one FitModelTable allows.
  const int topNeed = splitter_->widget(0)->sizeHint().height() - model_->sizeHint().height() + model_->maximumHeight();
  const int checksNeed = checks_->WantedHeight();
  const int needed = topNeed + coefficientsNeed + checksNeed;
  QList<int> sizes;
  if (needed <= total) {
    // Room for every row: what is left goes to the coefficients, the table
    // that can use it (a run with more variables next).
    sizes = {topNeed, total - topNeed - checksNeed, checksNeed};
  } else {
    // The coefficients first, then the checks, then the figures above,
    // which keep at least a quarter; what is left goes to the coefficients.
    const int coefficients = std::min(coefficientsNeed, total / 3);
    const int checks = std::min(checksNeed, total * 2 / 5);
    const int top = std::max(total / 4, std::min(topNeed, total - coefficients - checks));
    sizes = {top, std::max(0, total - top - checks), checks};
  }
  splitter_->setSizes(sizes);
}

}  // namespace mra
