/*
 * Lays out the sample table between two notes and refills all three for each new summary, which
 * must not be null.
 */
#include "app/results/samples_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "tables/summary_tables.h"

namespace mra {

SamplesTab::SamplesTab(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  samples_ = new ResultTableView("tableSamples", this);
  layout->addLayout(HeadingWithCopy(Utf8("サンプルごとの予測値と残差"), "cmdCopySamples", samples_, this));
  influence_ = Note("lblInfluence", this);
  layout->addWidget(influence_);
  layout->addWidget(samples_, 1);
  gaps_ = Note("lblSampleGaps", this);
  layout->addWidget(gaps_);
}

void SamplesTab::SetSummary(const std::shared_ptr<const RunSummary>& summary) {
  // With N = 40 and k = 4, the limits in this note come to |DFFITS| > 1, |1 − COVRATIO| > 1/3 and
  // leverage > 0.3.
  influence_->setText(QString::fromStdString(summary->influenceReading) +
                      Utf8("（影響大の列に「*」: |DFBETAS| > 1、|DFFITS| > 3√(k/(N−k))、"
                           "|1 − COVRATIO| > 3k/(N−k)、クックの距離が F(k, N−k) の中央値を超える、"
                           "てこ比 > 3k/N のいずれか。k は係数の数）"));
  const ResultTableModel* shown = samples_->Show(Holding(SampleTable(*summary), summary));
  // Read from the model just shown, so it must follow Show; an empty note is hidden.
  gaps_->setText(GapText(*shown));
  gaps_->setVisible(!gaps_->text().isEmpty());
}

void SamplesTab::FitColumns() { samples_->FitColumns(); }

}  // namespace mra
