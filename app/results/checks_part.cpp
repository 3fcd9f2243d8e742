/*
 * Builds a widget that stacks two copyable tables, each with a note below it, and fills them from
 * a run's summary. The constructor creates the tables and notes once; each SetSummary then
 * replaces what they show, and FitColumns passes the request on to both tables.
 */
#include "app/results/checks_part.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "tables/summary_tables.h"

namespace mra {

namespace {

// A heading with its copy button, a table and a note under it.
ResultTableView* AddCheckTable(QVBoxLayout* layout, QWidget* parent, const char* heading, const char* button,
                               const char* tableName, const char* noteName, QLabel** note) {
  auto* table = new ResultTableView(tableName, parent);
  table->horizontalHeader()->setStretchLastSection(true);
  table->ShowWholeRows();
  // The heading row takes the table for its copy button, so the table has to exist before the row
  // placed above it.
  layout->addLayout(HeadingWithCopy(Utf8(heading), button, table, parent));
  layout->addWidget(table);
  *note = Note(noteName, parent);
  layout->addWidget(*note);
  return table;
}

}  // namespace

ChecksPart::ChecksPart(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Full width, so that the readings of the tests show whole.
  tests_ = AddCheckTable(layout, this, "残差の検定", "cmdCopyResidualTests", "tableResidualTests", "lblResidualTests",
                         &testNote_);
  condition_ = AddCheckTable(layout, this, "条件指数と分散比率", "cmdCopyCondition", "tableCondition", "lblCondition",
                             &conditionNote_);
}

// The summary is dereferenced at once, so it must not be null.
void ChecksPart::SetSummary(const std::shared_ptr<const RunSummary>& summary) {
  tests_->Show(Holding(ResidualTestTable(*summary), summary));
  condition_->Show(Holding(ConditionTable(*summary), summary));
  testNote_->setText(
      Utf8("判定は有意水準 5% で読んだものです（Breusch-Pagan と White は残差の分散の一様性、"
           "Shapiro-Wilk と Jarque-Bera は残差の正規性の検定）。"));
  // The appended text begins with the full stop that closes conditionReading, so the reading has
  // to arrive without one of its own.
  conditionNote_->setText(QString::fromStdString(summary->conditionReading) +
                          Utf8("。各列を長さ 1 にした [1 X] の特異値から求めています。"));
}

void ChecksPart::FitColumns() {
  tests_->FitColumns();
  condition_->FitColumns();
}

}  // namespace mra
