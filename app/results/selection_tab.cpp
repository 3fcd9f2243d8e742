/*
 * Shows one finished variable selection in a widget: a line on the method, then a splitter with
 * the steps above and the chosen variables, their figures and notes below. The constructor fills
 * everything from the shared, read-only SelectionRun; afterwards SetDigits rewrites only the line
 * of figures. The tab computes no statistics and starts no analysis itself: its button calls the
 * function passed to the constructor.
 */
#include "app/results/selection_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/results/result_table_view.h"
#include "report/window_text.h"
#include "tables/selection_tables.h"

namespace mra {

namespace {

// The chosen model's figures with `digits` significant digits, as the
// tables beside show theirs.
QString ModelLine(const SelectionRun& run, int digits) {
  const ModelFigures& m = run.result.chosen;
  auto n = [digits](double v) { return QString::fromStdString(WindowNumberText(v, digits)); };
  // The count fills %1 through its own arg call; the call with four strings then fills the lowest
  // markers left, %2 to %5, in one pass.
  return Utf8("変数 %1 個、決定係数 %2、自由度調整済み決定係数 %3、選択用AIC %4、選択用BIC %5")
      .arg(m.variables.size())
      .arg(n(m.r2), n(m.adjustedR2), n(m.aic), n(m.bic));
}

}  // namespace

// Limits appear only for the partial F methods, and only those the method takes from the settings:
// F-in when it adds variables, F-out when it removes them. They are formatted with the default
// digits of WindowNumberText, so SetDigits does not affect them.
QString SelectionMethodText(const SelectionSettings& settings) {
  const SelectionMethod m = settings.method;
  auto limit = [](double v) { return QString::fromStdString(WindowNumberText(v)); };
  switch (m) {
    case SelectionMethod::Stepwise:
      return Utf8("変数増減法（偏F値、F-in %1、F-out %2）").arg(limit(settings.fIn), limit(settings.fOut));
    case SelectionMethod::Forward:
      return Utf8("変数増加法（偏F値、F-in %1）").arg(limit(settings.fIn));
    case SelectionMethod::Backward:
      return Utf8("変数減少法（偏F値、F-out %1）").arg(limit(settings.fOut));
    case SelectionMethod::AicBoth:
      return Utf8("変数増減法（AIC）");
    case SelectionMethod::AicForward:
      return Utf8("変数増加法（AIC）");
    case SelectionMethod::AicBackward:
      return Utf8("変数減少法（AIC）");
    case SelectionMethod::BicBoth:
      return Utf8("変数増減法（BIC）");
    case SelectionMethod::BicForward:
      return Utf8("変数増加法（BIC）");
    case SelectionMethod::BicBackward:
      return Utf8("変数減少法（BIC）");
    case SelectionMethod::AllAic:
      return Utf8("すべての組み合わせ（AIC 最小）");
    case SelectionMethod::AllBic:
      return Utf8("すべての組み合わせ（BIC 最小）");
    case SelectionMethod::AllAdjustedR2:
      return Utf8("すべての組み合わせ（自由度調整済み決定係数 最大）");
  }
  return {};
}

SelectionTab::SelectionTab(std::shared_ptr<const SelectionRun> selection, std::function<void()> analyse,
                           QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)) {
  setObjectName(QStringLiteral("tabSelection"));
  // Read through the member, because the parameter has been moved from and is null by now. The
  // selection must not be null, as it is dereferenced here without a check.
  const SelectionRun& run = *selection_;
  auto* layout = new QVBoxLayout(this);

  QLabel* what = Note("lblSelectionMethod", this);
  // names[0] is the criterion variable and the rest are candidates, so six names are shown as five
  // candidates.
  what->setText(Utf8("方法: %1。外的基準: %2。候補 %3 個、サンプル数 %4。")
                    .arg(SelectionMethodText(run.settings), QString::fromStdString(run.names[0]))
                    .arg(run.names.size() - 1)
                    .arg(run.sampleCount));
  layout->addWidget(what);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setChildrenCollapsible(false);
  auto* stepsPage = new QWidget;
  auto* stepsLayout = new QVBoxLayout(stepsPage);
  stepsLayout->setContentsMargins(0, 0, 0, 0);
  steps_ = new ResultTableView("tableSelectionSteps", stepsPage);
  stepsLayout->addLayout(HeadingWithCopy(
      IsAllSubsets(run.result.method) ? Utf8("変数の数ごとの最良のモデル（残差平方和が最小）") : Utf8("手順"),
      "cmdCopySteps", steps_, stepsPage));
  steps_->Show(Holding(SelectionStepsTable(run), selection_));
  stepsLayout->addWidget(steps_, 1);
  splitter->addWidget(stepsPage);

  auto* chosenPage = new QWidget;
  auto* chosenLayout = new QVBoxLayout(chosenPage);
  chosenLayout->setContentsMargins(0, 0, 0, 0);
  chosen_ = new ResultTableView("tableChosenVariables", chosenPage);
  QHBoxLayout* chosenRow = HeadingWithCopy(Utf8("選択された変数"), "cmdCopyChosen", chosen_, chosenPage);
  QPushButton* analyseButton = Button("cmdAnalyseChosen", Utf8("この変数で分析する"), chosenPage);
  chosenRow->addWidget(analyseButton);
  chosenLayout->addLayout(chosenRow);
  figures_ = Note("lblChosenModel", chosenPage);
  // Writes the first text into figures_, so the label has to exist before this call.
  SetDigits(digits_);
  chosenLayout->addWidget(figures_);
  chosen_->Show(Holding(ChosenVariablesTable(run), selection_));
  // When only the constant was chosen the table is hidden, and SetDigits adds a sentence that says
  // so.
  chosen_->setVisible(!run.result.chosen.variables.empty());
  chosenLayout->addWidget(chosen_, 1);

  QStringList notes;
  for (const ExcludedCandidate& candidate : run.result.excluded) {
    notes << QString::fromStdString(ExclusionText(run, candidate));
  }
  if (run.result.stoppedAtRepeat) notes << Utf8("手順が前のモデルに戻るため、そこで変数選択を終えました。");
  notes << Utf8("値が同じときは、データファイルで前にある変数を優先しています。");
  notes << Utf8(
      "選択用AIC と選択用BIC は R の extractAIC の値です。概要タブの AIC と BIC とはサンプル数だけで決まる差があり、"
      "どちらで比べてもモデルの順位は同じです。");
  QLabel* noteLabel = Note("lblSelectionNotes", chosenPage);
  noteLabel->setText(notes.join(QLatin1Char('\n')));
  chosenLayout->addWidget(noteLabel);
  splitter->addWidget(chosenPage);
  // Extra height is shared about 3 to 2 between the steps and the chosen variables.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  analyseButton->setEnabled(!run.result.chosen.variables.empty());
  // The connection owns the function from here on. Calling an empty std::function would throw,
  // hence the test.
  connect(analyseButton, &QPushButton::clicked, this, [analyse = std::move(analyse)] {
    if (analyse) analyse();
  });
}

// Builds the whole text anew from the run, so repeated calls never pile up the sentence for an
// empty model.
void SelectionTab::SetDigits(int digits) {
  digits_ = digits;
  const SelectionRun& run = *selection_;
  QString text = ModelLine(run, digits);
  if (run.result.chosen.variables.empty()) {
    text +=
        Utf8("\nどの候補もモデルに入りませんでした（定数項だけのモデルが選ばれました）。分析する変数はありません。");
  }
  figures_->setText(text);
}

}  // namespace mra
