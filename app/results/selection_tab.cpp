#include "app/results/selection_tab.h"

#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/results/result_table_model.h"
#include "app/results/result_text.h"
#include "app/results/results_tables.h"

namespace mra {

namespace {

using Selection = std::shared_ptr<const SelectionRun>;

QLabel* Heading(const char* text, QWidget* parent) {
  auto* label = new QLabel(Utf8(text), parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(Utf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

std::string Names(const SelectionRun& run, const std::vector<int>& variables, const char* joint) {
  std::string text;
  for (std::size_t i = 0; i < variables.size(); ++i) {
    if (i > 0) text += joint;
    text += run.names[static_cast<std::size_t>(variables[i])];
  }
  return text;
}

ResultCell Number(double v) { return ResultCell::Of(CellForm::Number, Figure::Of(v)); }
ResultCell Optional(CellForm form, const std::optional<double>& v) {
  return ResultCell::Of(form, v ? Figure::Of(*v) : Figure::Missing("開始のモデルにはありません"));
}

// The four figures of a model, as the last columns of a row.
std::vector<ResultColumn> FigureColumns(const std::function<const ModelFigures&(int)>& model) {
  return {
      {Utf8("決定係数"), [model](int row) { return Number(model(row).r2); }},
      {Utf8("自由度調整済み決定係数"), [model](int row) { return Number(model(row).adjustedR2); }},
      {Utf8("AIC"), [model](int row) { return Number(model(row).aic); }},
      {Utf8("BIC"), [model](int row) { return Number(model(row).bic); }},
  };
}

ResultTableModel* MakeStepsTable(const Selection& s, QObject* parent) {
  const SelectionResult& r = s->result;
  std::vector<ResultColumn> columns;
  int rows = 0;
  if (IsAllSubsets(r.method)) {
    rows = static_cast<int>(r.bestOfSize.size());
    auto model = [s](int row) -> const ModelFigures& { return s->result.bestOfSize[static_cast<std::size_t>(row)]; };
    columns = {
        {Utf8("変数の数"),
         [model](int row) { return ResultCell::OfText(std::to_string(model(row).variables.size())); }},
        {Utf8("変数"), [s, model](int row) { return ResultCell::OfText(Names(*s, model(row).variables, "+")); }},
    };
    for (ResultColumn& c : FigureColumns(model)) columns.push_back(std::move(c));
  } else {
    rows = static_cast<int>(r.steps.size());
    auto step = [s](int row) -> const SelectionStep& { return s->result.steps[static_cast<std::size_t>(row)]; };
    columns = {
        {Utf8("手順"), [](int row) { return ResultCell::OfText(std::to_string(row)); }},
        {Utf8("操作"),
         [step](int row) {
           const StepAction a = step(row).action;
           return ResultCell::OfText(a == StepAction::Start ? "開始" : a == StepAction::Add ? "追加" : "除去");
         }},
        {Utf8("変数"),
         [s, step](int row) {
           const int v = step(row).variable;
           return ResultCell::OfText(v == 0 ? std::string() : s->names[static_cast<std::size_t>(v)]);
         }},
        {Utf8("F値"), [step](int row) { return Optional(CellForm::Number, step(row).f); }},
        {Utf8("p値"), [step](int row) { return Optional(CellForm::PValue, step(row).p); }},
    };
    for (ResultColumn& c : FigureColumns([step](int row) -> const ModelFigures& { return step(row).model; })) {
      columns.push_back(std::move(c));
    }
  }
  return new ResultTableModel(rows, std::move(columns), parent);
}

ResultTableModel* MakeChosenTable(const Selection& s, QObject* parent) {
  auto variable = [s](int row) -> const ChosenVariable& {
    return s->result.chosenVariables[static_cast<std::size_t>(row)];
  };
  std::vector<ResultColumn> columns = {
      {Utf8("変数"),
       [s, variable](int row) {
         return ResultCell::OfText(s->names[static_cast<std::size_t>(variable(row).variable)]);
       }},
      {Utf8("偏F値"), [variable](int row) { return Number(variable(row).f); }},
      {Utf8("p値"), [variable](int row) { return ResultCell::Of(CellForm::PValue, Figure::Of(variable(row).p)); }},
  };
  return new ResultTableModel(static_cast<int>(s->result.chosenVariables.size()), std::move(columns), parent);
}

QTableView* Table(const char* name, QAbstractItemModel* model, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setHighlightSections(false);
  table->resizeColumnsToContents();
  return table;
}

QString ModelLine(const SelectionRun& run) {
  const ModelFigures& m = run.result.chosen;
  auto n = [](double v) { return QString::fromStdString(WindowNumberText(v)); };
  return Utf8("変数 %1 個、決定係数 %2、自由度調整済み決定係数 %3、AIC %4、BIC %5")
      .arg(m.variables.size())
      .arg(n(m.r2), n(m.adjustedR2), n(m.aic), n(m.bic));
}

}  // namespace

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
  const SelectionRun& run = *selection_;
  auto* layout = new QVBoxLayout(this);

  auto* what = new QLabel(this);
  what->setObjectName(QStringLiteral("lblSelectionMethod"));
  what->setWordWrap(true);
  what->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
  auto* stepsRow = new QHBoxLayout;
  stepsRow->addWidget(
      Heading(IsAllSubsets(run.result.method) ? "変数の数ごとの最良のモデル（残差平方和が最小）" : "手順", stepsPage));
  stepsRow->addStretch();
  QPushButton* copySteps = Button("cmdCopySteps", "表をコピー", stepsPage);
  stepsRow->addWidget(copySteps);
  stepsLayout->addLayout(stepsRow);
  steps_ = Table("tableSelectionSteps", MakeStepsTable(selection_, this), stepsPage);
  stepsLayout->addWidget(steps_, 1);
  splitter->addWidget(stepsPage);

  auto* chosenPage = new QWidget;
  auto* chosenLayout = new QVBoxLayout(chosenPage);
  chosenLayout->setContentsMargins(0, 0, 0, 0);
  auto* chosenRow = new QHBoxLayout;
  chosenRow->addWidget(Heading("選択された変数", chosenPage));
  chosenRow->addStretch();
  QPushButton* copyChosen = Button("cmdCopyChosen", "表をコピー", chosenPage);
  chosenRow->addWidget(copyChosen);
  QPushButton* analyseButton = Button("cmdAnalyseChosen", "この変数で分析する", chosenPage);
  chosenRow->addWidget(analyseButton);
  chosenLayout->addLayout(chosenRow);
  auto* figures = new QLabel(chosenPage);
  figures->setObjectName(QStringLiteral("lblChosenModel"));
  figures->setWordWrap(true);
  figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QString figuresText = ModelLine(run);
  if (run.result.chosen.variables.empty()) {
    figuresText +=
        Utf8("\nどの候補もモデルに入りませんでした（定数項だけのモデルが選ばれました）。分析する変数はありません。");
  }
  figures->setText(figuresText);
  chosenLayout->addWidget(figures);
  chosen_ = Table("tableChosenVariables", MakeChosenTable(selection_, this), chosenPage);
  chosen_->setVisible(!run.result.chosen.variables.empty());
  chosenLayout->addWidget(chosen_, 1);

  QStringList notes;
  for (const ExcludedCandidate& candidate : run.result.excluded) {
    notes << QString::fromStdString(ExclusionText(run, candidate));
  }
  if (run.result.stoppedAtRepeat) notes << Utf8("手順が前のモデルに戻るため、そこで変数選択を終えました。");
  notes << Utf8("値が同じときは、データファイルで前にある変数を優先しています。");
  auto* noteLabel = new QLabel(notes.join(QLatin1Char('\n')), chosenPage);
  noteLabel->setObjectName(QStringLiteral("lblSelectionNotes"));
  noteLabel->setWordWrap(true);
  noteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  chosenLayout->addWidget(noteLabel);
  splitter->addWidget(chosenPage);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  analyseButton->setEnabled(!run.result.chosen.variables.empty());
  connect(analyseButton, &QPushButton::clicked, this, [analyse = std::move(analyse)] {
    if (analyse) analyse();
  });
  connect(copySteps, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(TabSeparatedTable(*steps_->model())); });
  connect(copyChosen, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(TabSeparatedTable(*chosen_->model())); });
}

}  // namespace mra
