/*
 * Predicts new samples with the model of the run shown, from a file or from pasted cells, and
 * shows, copies and saves the result. Both sources end in Take, which checks the columns and keeps
 * the samples; Predict then computes the whole table from them. A change of level calls Predict
 * again on the kept samples, without reading anything anew. prediction_ is empty whenever nothing
 * is shown, and OnSave relies on that. SetSummary drops the samples, so each run starts with an
 * empty table.
 */
#include "app/results/prediction_tab.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/confidence_level.h"
#include "analysis/new_samples.h"
#include "app/common/progress_run.h"
#include "app/common/qt_text.h"
#include "app/common/remembered_folders.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "input/file_error_text.h"
#include "input/loader.h"
#include "platform/files.h"
#include "tables/prediction_csv.h"
#include "tables/prediction_table.h"

namespace mra {

PredictionTab::PredictionTab(const UiServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("tabPrediction"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  QPushButton* load = Button("cmdPredictLoad", Utf8("新しいサンプルのファイルを開く..."), this);
  QPushButton* paste = Button("cmdPredictPaste", Utf8("セルを貼り付け"), this);
  paste->setToolTip(Utf8("表計算ソフトでコピーしたセル（1 行目は列名）を新しいサンプルにします"));
  top->addWidget(load);
  top->addWidget(paste);
  // The gap follows the font's height, so it grows with larger text.
  top->addSpacing(fontMetrics().height());
  auto* levelLabel = new QLabel(Utf8("区間の水準(&L):"), this);
  level_ = new QDoubleSpinBox(this);
  level_->setObjectName(QStringLiteral("spinPredictLevel"));
  // The C locale keeps the decimal point a full stop whatever the system's settings are.
  level_->setLocale(QLocale::c());
  level_->setDecimals(1);
  // The box works in percent and the analysis in fractions: 0.95 appears as 95.0%, and Predict
  // divides by 100 again. The range is set before the value, because the box clamps a value to the
  // range it has at that moment.
  level_->setRange(kLowestLevel * 100, kHighestLevel * 100);
  level_->setSingleStep(0.5);
  level_->setSuffix(QStringLiteral("%"));
  level_->setValue(kDefaultLevel * 100);
  levelLabel->setBuddy(level_);
  top->addWidget(levelLabel);
  top->addWidget(level_);
  top->addSpacing(fontMetrics().height());
  // All commands at the left, where they stay in view however wide the window is.
  copy_ = Button("cmdPredictCopy", Utf8("表をコピー"), this);
  save_ = Button("cmdPredictSave", Utf8("CSVで保存..."), this);
  top->addWidget(copy_);
  top->addWidget(save_);
  top->addStretch();
  layout->addLayout(top);

  status_ = Note("lblPredictSource", this);
  layout->addWidget(status_);

  table_ = new ResultTableView("tablePrediction", this);
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* pasteAction = new QAction(Utf8("セルを貼り付け(&P)"), table_);
  pasteAction->setShortcut(QKeySequence::Paste);
  // The paste key acts here only while the table has the focus, so the level box keeps its own
  // pasting of text.
  pasteAction->setShortcutContext(Qt::WidgetShortcut);
  connect(pasteAction, &QAction::triggered, this, &PredictionTab::OnPaste);
  table_->addAction(pasteAction);
  layout->addWidget(table_, 1);

  gaps_ = Note("lblPredictNotes", this);
  gaps_->setText(Utf8("備考の「外挿」: てこ比が分析したどのサンプルよりも大きく、データの範囲の外での予測です。"));
  layout->addWidget(gaps_);

  connect(load, &QPushButton::clicked, this, &PredictionTab::OnLoad);
  connect(paste, &QPushButton::clicked, this, &PredictionTab::OnPaste);
  connect(copy_, &QPushButton::clicked, this, &PredictionTab::OnCopy);
  connect(save_, &QPushButton::clicked, this, &PredictionTab::OnSave);
  // Connected after the first value was set, so building the tab predicts nothing.
  connect(level_, &QDoubleSpinBox::valueChanged, this, [this] { Predict(); });
  // Comes last, as it uses the table, the status line and both buttons.
  ShowNothing(
      Utf8("新しいサンプルを、ファイルか、表計算ソフトからコピーしたセル"
           "（1 行目は列名）で指定してください。列は説明変数と名前で対応させます。"));
}

// A null summary is accepted and leaves the tab without samples or column names. The level chosen
// stays as it was from run to run.
void PredictionTab::SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile) {
  summary_ = std::move(summary);
  dataFile_ = dataFile;
  folder_ = QFileInfo(dataFile).absolutePath();
  // Samples checked against the previous model need not have the columns of this one. source_ and
  // samplesFile_ keep their old values, but are not read until Take has set them again.
  samples_.reset();
  QStringList names;
  if (summary_) {
    for (const std::string& name : summary_->prediction.names) names << Utf8(name);
  }
  // The text lists the columns the new run needs, such as "x1、x2", and mentions the identifier's
  // column only if the run has one.
  ShowNothing(Utf8("新しいサンプルを、ファイルか、表計算ソフトからコピーしたセル"
                   "（1 行目は列名）で指定してください。必要な列: ") +
              names.join(Utf8("、")) +
              (summary_ && !summary_->prediction.identifierName.empty()
                   ? Utf8("（識別名の列「") + Utf8(summary_->prediction.identifierName) + Utf8("」があれば使います）")
                   : QString()));
}

// Empties the result but not samples_: a caller that wants the samples gone too has to reset them,
// as SetSummary does, or a change of level would bring the table back.
void PredictionTab::ShowNothing(const QString& why) {
  prediction_.reset();
  table_->Clear();
  status_->setText(why);
  copy_->setEnabled(false);
  save_->setEnabled(false);
}

void PredictionTab::OnLoad() {
  FileDialogRequest request;
  request.title = Utf8("新しいサンプルのファイルを開く");
  request.filter = Utf8("データファイルと表 (*.csv;*.txt;*.tsv;*.xlsx;*.ods)|*.csv;*.txt;*.tsv;*.xlsx;*.ods");
  request.initialFolder = folder_;
  request.kind = FileKind::kNewSamples;
  const QString path = services_.fileDialogs.GetOpenFileName(this, request);
  if (path.isEmpty()) return;
  // A table of many rows takes a moment: read behind the progress window.
  std::optional<NewSampleTable> samples;
  const std::vector<std::string> wanted = WantedColumns();
  // The work writes to `samples` and reads `path` and `wanted` by reference, so it relies on
  // RunWithProgress returning only once the work has ended.
  RunWithProgress(
      this,
      {Utf8("新しいサンプルの読み込み"), Utf8("新しいサンプルを読んでいます…"), Utf8("読み込みを中止しています…"), {}},
      [&](WorkControl& control, MessageSink& messages) {
        samples = ReadNewSamplesFile(path.toStdString(), messages, wanted, &control);
      },
      services_.messages, readCheckHook_);
  if (!samples) return;  // the loader has said why
  // Moved only after a successful read, so a failed one leaves the starting folder alone. The
  // dialog for saving the prediction starts here too.
  folder_ = QFileInfo(path).absolutePath();
  Take(std::move(*samples), QFileInfo(path).fileName(), path.toStdString());
}

// Names the columns worth reading from a file: the model's own names, the item columns that
// ItemColumnNames gives for them, and the identifier's if there is one. Without a run the list is
// empty.
std::vector<std::string> PredictionTab::WantedColumns() const {
  if (!summary_) return {};
  std::vector<std::string> wanted = summary_->prediction.names;
  for (std::string& item : ItemColumnNames(summary_->prediction.names)) wanted.push_back(std::move(item));
  if (!summary_->prediction.identifierName.empty()) wanted.push_back(summary_->prediction.identifierName);
  return wanted;
}

void PredictionTab::OnPaste() { PasteCells(QGuiApplication::clipboard()->text()); }

void PredictionTab::PasteCells(const QString& text) {
  NewSampleTable samples = NewSamplesFromPastedText(text.toStdString());
  // Without columns the message is shown and the samples and table already there stay.
  if (samples.columns.empty()) {
    services_.messages.ShowMessage(
        "貼り付けるセルがありません。表計算ソフトで列名の行を含めてセルをコピーしてから貼り付けてください。",
        kWarningTitle, MessageIcon::Exclamation);
    return;
  }
  // No path is passed, since the cells come from the clipboard and there is no file for OnSave to
  // protect.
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
  // Set together and only after the check has passed, so the samples, their label and their file
  // belong to the same source.
  samples_ = std::move(samples);
  source_ = source;
  samplesFile_ = file;
  Predict();
}

// Does nothing until there are both a run and samples, so the level can be changed in an empty
// tab.
void PredictionTab::Predict() {
  if (!summary_ || !samples_) return;
  auto prediction =
      std::make_shared<const Prediction>(PredictNewSamples(summary_->prediction, *samples_, level_->value() / 100));
  // The table and OnSave share this one immutable result, so a saved file holds the prediction on
  // screen, at the level it was computed for.
  prediction_ = prediction;
  table_->Show(Holding(PredictionTable(*prediction), prediction));
  const auto outside = std::count_if(prediction->rows.begin(), prediction->rows.end(),
                                     [](const PredictionRow& r) { return r.note == kExtrapolation; });
  // Counts the rows without a predicted value. They are still part of the total: 10 rows of which
  // 1 has no value are reported as 10 samples with 1 empty.
  const auto empty = std::count_if(prediction->rows.begin(), prediction->rows.end(),
                                   [](const PredictionRow& r) { return !r.predicted.value; });
  status_->setText(
      Utf8("%1: %2 サンプル（外挿 %3、空欄 %4）").arg(source_).arg(prediction->rows.size()).arg(outside).arg(empty));
  copy_->setEnabled(true);
  save_->setEnabled(true);
}

void PredictionTab::OnCopy() { table_->Copy(false); }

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
  // The comparison and the write both use the resolved path; the failure message shows the path as
  // the user chose it.
  const std::string target = platform::ResolveLinks(path.toStdString());
  // The identity of the samples' file is tested first: where there is none, as with pasted cells,
  // two missing identities could otherwise compare equal and refuse a save to a new file.
  if (const auto samples = platform::IdentityOf(samplesFile_); samples && platform::IdentityOf(target) == samples) {
    services_.messages.ShowMessage("新しいサンプルのファイルには保存できません。別のファイル名を指定してください。",
                                   kWarningTitle, MessageIcon::Exclamation);
    return;
  }
  platform::FileError error;
  // The analysed data file is protected by passing its identity into the save, which answers
  // Guarded, unlike the samples' file, compared above. Done ends without a message, and Failed
  // leaves the switch for the message below.
  switch (SavePredictionCsv(target, *prediction_, platform::IdentityOf(dataFile_.toStdString()), error)) {
    case platform::ReplaceStatus::Done:
      return;
    case platform::ReplaceStatus::Guarded:
      services_.messages.ShowMessage("分析したデータファイルには保存できません。別のファイル名を指定してください。",
                                     kWarningTitle, MessageIcon::Exclamation);
      return;
    case platform::ReplaceStatus::Failed:
      break;
  }
  // The path and the reason on a line of their own, as the report's failures say them.
  services_.messages.ShowMessage("予測を保存できませんでした。\n" + FilePathReasonLine(path.toStdString(), error),
                                 kWarningTitle, MessageIcon::Exclamation);
}

}  // namespace mra
