#include "app/results/prediction_tab.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "analysis/confidence_level.h"
#include "analysis/new_samples.h"
#include "app/common/qt_text.h"
#include "app/common/remembered_folders.h"
#include "app/results/result_table_model.h"
#include "app/results/results_tables.h"
#include "input/loader.h"
#include "platform/files.h"
#include "tables/prediction_csv.h"

namespace mra {

namespace {

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(Utf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

using Shared = std::shared_ptr<const Prediction>;

ResultColumn FigureColumn(const QString& header, const Shared& p, Figure PredictionRow::*figure) {
  return ResultColumn{header, [p, figure](int row) {
                        return ResultCell::Of(CellForm::Number, p->rows[static_cast<std::size_t>(row)].*figure);
                      }};
}

ResultTableModel* MakePredictionTable(const Shared& p, QObject* parent) {
  const QString percent = Utf8(LevelPercentText(p->level));
  std::vector<ResultColumn> columns;
  columns.push_back({Utf8("No"), [p](int row) {
                       return ResultCell::OfText(std::to_string(p->rows[static_cast<std::size_t>(row)].number));
                     }});
  if (p->hasIdentifier) {
    columns.push_back({Utf8("識別名"),
                       [p](int row) { return ResultCell::OfText(p->rows[static_cast<std::size_t>(row)].identifier); }});
  }
  columns.push_back(FigureColumn(Utf8("予測値"), p, &PredictionRow::predicted));
  columns.push_back(FigureColumn(Utf8("標準誤差"), p, &PredictionRow::standardError));
  columns.push_back(FigureColumn(percent + Utf8("信頼区間下限"), p, &PredictionRow::confidenceLow));
  columns.push_back(FigureColumn(percent + Utf8("信頼区間上限"), p, &PredictionRow::confidenceHigh));
  columns.push_back(FigureColumn(percent + Utf8("予測区間下限"), p, &PredictionRow::predictionLow));
  columns.push_back(FigureColumn(percent + Utf8("予測区間上限"), p, &PredictionRow::predictionHigh));
  columns.push_back(FigureColumn(Utf8("てこ比"), p, &PredictionRow::leverage));
  columns.push_back(
      {Utf8("備考"), [p](int row) { return ResultCell::OfText(p->rows[static_cast<std::size_t>(row)].note); }});
  return new ResultTableModel(static_cast<int>(p->rows.size()), std::move(columns), parent);
}

void FitColumns(QTableView& table) {
  const QAbstractItemModel* model = table.model();
  if (model == nullptr) return;
  const QFontMetrics fm(table.font());
  table.verticalHeader()->setDefaultSectionSize(fm.height() + fm.height() / 4 + 2);
  constexpr int kMeasuredRows = 500;
  const int rows = std::min(model->rowCount(), kMeasuredRows);
  for (int column = 0; column < model->columnCount(); ++column) {
    int width = fm.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < rows; ++row)
      width = std::max(width, fm.horizontalAdvance(model->data(model->index(row, column)).toString()));
    table.setColumnWidth(column, std::min(width, fm.height() * 24) + fm.height());
  }
}

}  // namespace

PredictionTab::PredictionTab(const UiServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("tabPrediction"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  QPushButton* load = Button("cmdPredictLoad", "新しいサンプルのファイルを開く...", this);
  QPushButton* paste = Button("cmdPredictPaste", "セルを貼り付け", this);
  paste->setToolTip(Utf8("表計算ソフトでコピーしたセル（1 行目は列名）を新しいサンプルにします"));
  top->addWidget(load);
  top->addWidget(paste);
  top->addSpacing(fontMetrics().height());
  auto* levelLabel = new QLabel(Utf8("区間の水準(&L):"), this);
  level_ = new QDoubleSpinBox(this);
  level_->setObjectName(QStringLiteral("spinPredictLevel"));
  level_->setLocale(QLocale::c());
  level_->setDecimals(1);
  level_->setRange(kLowestLevel * 100, kHighestLevel * 100);
  level_->setSingleStep(0.5);
  level_->setSuffix(QStringLiteral("%"));
  level_->setValue(kDefaultLevel * 100);
  levelLabel->setBuddy(level_);
  top->addWidget(levelLabel);
  top->addWidget(level_);
  top->addSpacing(fontMetrics().height());
  // All commands at the left, where they stay in view however wide the window is.
  copy_ = Button("cmdPredictCopy", "表をコピー", this);
  save_ = Button("cmdPredictSave", "CSVで保存...", this);
  top->addWidget(copy_);
  top->addWidget(save_);
  top->addStretch();
  layout->addLayout(top);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblPredictSource"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(status_);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("tablePrediction"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setWordWrap(false);
  table_->setCornerButtonEnabled(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copyRows = new QAction(Utf8("選択した行をコピー(&C)"), table_);
  copyRows->setShortcut(QKeySequence::Copy);
  copyRows->setShortcutContext(Qt::WidgetShortcut);
  connect(copyRows, &QAction::triggered, this, [this] {
    if (table_->model() == nullptr) return;
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
      OnCopy();
      return;
    }
    std::set<int> rows;
    for (const QModelIndex& index : selected) rows.insert(index.row());
    QGuiApplication::clipboard()->setText(
        TabSeparatedRows(*table_->model(), std::vector<int>(rows.begin(), rows.end())));
  });
  table_->addAction(copyRows);
  auto* copyAll = new QAction(Utf8("表全体をコピー(&A)"), table_);
  connect(copyAll, &QAction::triggered, this, &PredictionTab::OnCopy);
  table_->addAction(copyAll);
  auto* pasteAction = new QAction(Utf8("セルを貼り付け(&P)"), table_);
  pasteAction->setShortcut(QKeySequence::Paste);
  pasteAction->setShortcutContext(Qt::WidgetShortcut);
  connect(pasteAction, &QAction::triggered, this, &PredictionTab::OnPaste);
  table_->addAction(pasteAction);
  layout->addWidget(table_, 1);

  gaps_ = new QLabel(this);
  gaps_->setObjectName(QStringLiteral("lblPredictNotes"));
  gaps_->setWordWrap(true);
  gaps_->setText(Utf8("備考の「外挿」: てこ比が分析したどのサンプルよりも大きく、データの範囲の外での予測です。"));
  layout->addWidget(gaps_);

  connect(load, &QPushButton::clicked, this, &PredictionTab::OnLoad);
  connect(paste, &QPushButton::clicked, this, &PredictionTab::OnPaste);
  connect(copy_, &QPushButton::clicked, this, &PredictionTab::OnCopy);
  connect(save_, &QPushButton::clicked, this, &PredictionTab::OnSave);
  connect(level_, &QDoubleSpinBox::valueChanged, this, [this] { Predict(); });
  ShowNothing(
      Utf8("新しいサンプルを、ファイルか、表計算ソフトからコピーしたセル"
           "（1 行目は列名）で指定してください。列は説明変数と名前で対応させます。"));
}

void PredictionTab::SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile) {
  summary_ = std::move(summary);
  dataFile_ = dataFile;
  folder_ = QFileInfo(dataFile).absolutePath();
  samples_.reset();
  QStringList names;
  if (summary_) {
    for (const std::string& name : summary_->prediction.names) names << Utf8(name);
  }
  ShowNothing(Utf8("新しいサンプルを、ファイルか、表計算ソフトからコピーしたセル"
                   "（1 行目は列名）で指定してください。必要な列: ") +
              names.join(Utf8("、")) +
              (summary_ && !summary_->prediction.identifierName.empty()
                   ? Utf8("（識別名の列「") + Utf8(summary_->prediction.identifierName) + Utf8("」があれば使います）")
                   : QString()));
}

void PredictionTab::ShowNothing(const QString& why) {
  prediction_.reset();
  QAbstractItemModel* old = table_->model();
  table_->setModel(nullptr);
  delete old;
  status_->setText(why);
  copy_->setEnabled(false);
  save_->setEnabled(false);
}

void PredictionTab::OnLoad() {
  FileDialogRequest request;
  request.title = Utf8("新しいサンプルのファイルを開く");
  request.filter = Utf8("データファイルと表 (*.csv;*.txt;*.tsv;*.xlsx)|*.csv;*.txt;*.tsv;*.xlsx");
  request.initialFolder = folder_;
  request.kind = FileKind::kNewSamples;
  const QString path = services_.fileDialogs.GetOpenFileName(this, request);
  if (path.isEmpty()) return;
  std::optional<NewSampleTable> samples = ReadNewSamplesFile(path.toStdString(), services_.messages, WantedColumns());
  if (!samples) return;  // the loader has said why
  folder_ = QFileInfo(path).absolutePath();
  Take(std::move(*samples), QFileInfo(path).fileName(), path.toStdString());
}

std::vector<std::string> PredictionTab::WantedColumns() const {
  if (!summary_) return {};
  std::vector<std::string> wanted = summary_->prediction.names;
  if (!summary_->prediction.identifierName.empty()) wanted.push_back(summary_->prediction.identifierName);
  return wanted;
}

void PredictionTab::OnPaste() { PasteCells(QGuiApplication::clipboard()->text()); }

void PredictionTab::PasteCells(const QString& text) {
  NewSampleTable samples = NewSamplesFromPastedText(text.toStdString());
  if (samples.columns.empty()) {
    services_.messages.ShowMessage(
        "貼り付けるセルがありません。表計算ソフトで列名の行を含めてセルをコピーしてから貼り付けてください。",
        kWarningTitle, MessageIcon::Exclamation);
    return;
  }
  Take(std::move(samples), Utf8("貼り付けたセル"), {});
}

void PredictionTab::Take(NewSampleTable samples, const QString& source, const std::string& file) {
  if (!summary_) return;
  const std::string problem =
      FindNewSampleProblem(summary_->prediction.names, summary_->prediction.identifierName, samples);
  if (!problem.empty()) {
    // What is shown stays: the user can correct the cells and try again.
    services_.messages.ShowMessage(problem, kWarningTitle, MessageIcon::Exclamation);
    return;
  }
  samples_ = std::move(samples);
  source_ = source;
  samplesFile_ = file;
  Predict();
}

void PredictionTab::Predict() {
  if (!summary_ || !samples_) return;
  auto prediction =
      std::make_shared<const Prediction>(PredictNewSamples(summary_->prediction, *samples_, level_->value() / 100));
  prediction_ = prediction;
  QAbstractItemModel* old = table_->model();
  table_->setModel(MakePredictionTable(prediction, this));
  delete old;
  FitColumns(*table_);
  const auto outside = std::count_if(prediction->rows.begin(), prediction->rows.end(),
                                     [](const PredictionRow& r) { return r.note == kExtrapolation; });
  const auto empty = std::count_if(prediction->rows.begin(), prediction->rows.end(),
                                   [](const PredictionRow& r) { return !r.predicted.value; });
  status_->setText(
      Utf8("%1: %2 サンプル（外挿 %3、空欄 %4）").arg(source_).arg(prediction->rows.size()).arg(outside).arg(empty));
  copy_->setEnabled(true);
  save_->setEnabled(true);
}

void PredictionTab::OnCopy() {
  if (table_->model() == nullptr) return;
  QGuiApplication::clipboard()->setText(TabSeparatedTable(*table_->model()));
}

void PredictionTab::OnSave() {
  if (!prediction_) return;
  FileDialogRequest request;
  request.title = Utf8("予測をCSVファイルに保存");
  request.filter = Utf8("CSVファイル (*.csv)|*.csv");
  request.initialFolder = folder_;
  request.fileName = Utf8("予測.csv");
  request.defaultSuffix = QStringLiteral("csv");
  request.kind = FileKind::kPrediction;
  const QString path = services_.fileDialogs.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  const std::string target = platform::ResolveLinks(path.toStdString());
  if (const auto samples = platform::IdentityOf(samplesFile_); samples && platform::IdentityOf(target) == samples) {
    services_.messages.ShowMessage("新しいサンプルのファイルには保存できません。別のファイル名を指定してください。",
                                   kWarningTitle, MessageIcon::Exclamation);
    return;
  }
  switch (SavePredictionCsv(target, *prediction_, platform::IdentityOf(dataFile_.toStdString()))) {
    case platform::ReplaceStatus::Done:
      return;
    case platform::ReplaceStatus::Guarded:
      services_.messages.ShowMessage("分析したデータファイルには保存できません。別のファイル名を指定してください。",
                                     kWarningTitle, MessageIcon::Exclamation);
      return;
    case platform::ReplaceStatus::Failed:
      break;
  }
  services_.messages.ShowMessage("予測を「" + path.toStdString() + "」に保存できませんでした。", kWarningTitle,
                                 MessageIcon::Exclamation);
}

}  // namespace mra
