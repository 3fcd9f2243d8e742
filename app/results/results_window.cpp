#include "app/results/results_window.h"

#include <algorithm>
#include <array>
#include <set>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "analysis/confidence_level.h"
#include "app/common/qt_text.h"
#include "app/common/remembered_folders.h"
#include "app/results/check_plot_data.h"
#include "app/results/checks_tables.h"
#include "app/results/plot_data.h"
#include "app/results/prediction_tab.h"
#include "app/results/result_table_model.h"
#include "app/results/result_text.h"
#include "app/results/results_tables.h"
#include "app/results/scatter_plot.h"
#include "app/results/selection_tab.h"
#include "input/loader.h"
#include "input/ui_ports.h"
#include "tables/table.h"

namespace mra {

namespace {

QLabel* Heading(const char* text, QWidget* parent) {
  auto* label = new QLabel(Utf8(text), parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLabel* Note(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(Utf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

// One line per reason: the columns it empties and in how many rows.
QString GapText(const ResultTableModel& model) {
  QStringList reasons;
  std::vector<QStringList> columns;
  std::vector<int> counts;
  for (const MissingReason& gap : model.MissingReasons()) {
    const auto at = reasons.indexOf(gap.reason);
    if (at < 0) {
      reasons << gap.reason;
      columns.push_back({gap.column});
      counts.push_back(gap.count);
    } else {
      columns[static_cast<std::size_t>(at)] << gap.column;
      counts[static_cast<std::size_t>(at)] = std::max(counts[static_cast<std::size_t>(at)], gap.count);
    }
  }
  QStringList lines;
  for (qsizetype i = 0; i < reasons.size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    lines << Utf8("空欄（%1）: %2（%3 行）").arg(columns[k].join(Utf8("、")), reasons[i]).arg(counts[k]);
  }
  return lines.join(QLatin1Char('\n'));
}

QString OmittedText(const char* plot, const PlotSeries& series) {
  if (series.omitted == 0) return {};
  return Utf8("%1: %2 点を表示していません（%3）")
      .arg(Utf8(plot))
      .arg(series.omitted)
      .arg(QString::fromUtf8(series.omittedWhy.data(), static_cast<qsizetype>(series.omittedWhy.size())));
}

// Returns the sum of the widths it gave the columns.
int FitColumns(QTableView& table) {
  const QAbstractItemModel* model = table.model();
  if (model == nullptr) return 0;
  const QFontMetrics fm(table.font());
  const int padding = fm.height();
  table.verticalHeader()->setDefaultSectionSize(fm.height() + fm.height() / 4 + 2);
  // The widest of the header and the cells, measured on the first rows only:
  // in a longer table a number column gets the width of the widest 15-digit
  // number instead.
  constexpr int kMeasuredRows = 500;
  const int rows = std::min(model->rowCount(), kMeasuredRows);
  const bool partly = model->rowCount() > kMeasuredRows;
  const int numberWidth = fm.horizontalAdvance(QStringLiteral("-0.000123456789012345"));
  int total = 0;
  for (int column = 0; column < model->columnCount(); ++column) {
    int width = fm.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
    bool numbers = false;
    for (int row = 0; row < rows; ++row) {
      const QModelIndex index = model->index(row, column);
      numbers = numbers || model->data(index, Qt::TextAlignmentRole).value<Qt::Alignment>().testFlag(Qt::AlignRight);
      width = std::max(width, fm.horizontalAdvance(model->data(index).toString()));
    }
    if (numbers && partly) width = std::max(width, numberWidth);
    width = std::min(width, fm.height() * 24) + padding;
    table.setColumnWidth(column, width);
    total += width;
  }
  return total;
}

void CopyTable(QTableView& table, bool selectedRowsOnly) {
  const QAbstractItemModel* model = table.model();
  if (model == nullptr) return;
  QString text;
  const QModelIndexList selected =
      table.selectionModel() != nullptr ? table.selectionModel()->selectedRows() : QModelIndexList();
  if (selectedRowsOnly && !selected.isEmpty()) {
    std::set<int> rows;
    for (const QModelIndex& index : selected) rows.insert(index.row());
    text = TabSeparatedRows(*model, std::vector<int>(rows.begin(), rows.end()));
  } else {
    text = TabSeparatedTable(*model);
  }
  QGuiApplication::clipboard()->setText(text);
}

void Attach(QTableView* table, ResultTableModel* model) {
  QAbstractItemModel* old = table->model();
  table->setModel(model);
  delete old;
  FitColumns(*table);
}

}  // namespace

ResultsWindow::ResultsWindow(const UiServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services) {
  setObjectName(QStringLiteral("FormResults"));
  setWindowTitle(Utf8("分析結果"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tabResults"));
  tabs_->addTab(BuildOverviewTab(), Utf8("概要"));
  tabs_->addTab(BuildSamplesTab(), Utf8("残差"));
  tabs_->addTab(BuildPlotsTab(), Utf8("グラフ"));
  predictionTab_ = new PredictionTab(services_, this);
  tabs_->addTab(predictionTab_, Utf8("予測"));
  layout->addWidget(tabs_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* close = Button("cmdClose", "閉じる", this);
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

QTableView* ResultsWindow::AddTable(const char* name) {
  auto* table = new QTableView;
  table->setObjectName(QString::fromLatin1(name));
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setWordWrap(false);
  table->setCornerButtonEnabled(false);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setHighlightSections(false);
  table->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* copyRows = new QAction(Utf8("選択した行をコピー(&C)"), table);
  copyRows->setShortcut(QKeySequence::Copy);
  copyRows->setShortcutContext(Qt::WidgetShortcut);
  connect(copyRows, &QAction::triggered, this, [table] { CopyTable(*table, true); });
  table->addAction(copyRows);
  auto* copyAll = new QAction(Utf8("表全体をコピー(&A)"), table);
  connect(copyAll, &QAction::triggered, this, [table] { CopyTable(*table, false); });
  table->addAction(copyAll);
  return table;
}

QWidget* ResultsWindow::BuildOverviewTab() {
  // Figures and warnings above, the coefficients below; the user can give
  // the coefficients more room with the splitter.
  auto* splitter = new QSplitter(Qt::Vertical);
  overviewSplitter_ = splitter;
  splitter->setObjectName(QStringLiteral("splitOverview"));
  splitter->setChildrenCollapsible(false);
  auto* topPage = new QWidget;
  auto* top = new QHBoxLayout(topPage);
  top->setContentsMargins(0, 0, 0, 0);

  auto* modelPart = new QVBoxLayout;
  auto* modelRow = new QHBoxLayout;
  modelRow->addWidget(Heading("モデルの当てはまり", topPage));
  modelRow->addStretch();
  QPushButton* copyModel = Button("cmdCopyModel", "表をコピー", topPage);
  modelRow->addWidget(copyModel);
  modelPart->addLayout(modelRow);
  modelTable_ = AddTable("tableModel");
  // As wide as its cells, a width FitModelTable sets once per run; scrolls
  // only when the splitter makes it low.
  modelTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  modelTable_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  modelTable_->horizontalHeader()->setStretchLastSection(true);
  // Its rows first, up to its full height; the room left stays below it.
  modelPart->addWidget(modelTable_, 1);
  modelPart->addStretch();
  connect(copyModel, &QPushButton::clicked, this, [this] { CopyTable(*modelTable_, false); });
  top->addLayout(modelPart, 0);

  auto* sidePart = new QVBoxLayout;
  auto* pivotRow = new QHBoxLayout;
  pivotRow->addWidget(Heading("ピボットの警告（多重共線性の疑い）", topPage));
  pivotRow->addStretch();
  QPushButton* copyPivots = Button("cmdCopyPivotWarnings", "表をコピー", topPage);
  pivotRow->addWidget(copyPivots);
  sidePart->addLayout(pivotRow);
  pivotNone_ = Note("lblPivotNone", topPage);
  pivotNone_->setText(Utf8("ピボットの警告はありません。"));
  sidePart->addWidget(pivotNone_);
  pivotTable_ = AddTable("tablePivotWarnings");
  pivotTable_->horizontalHeader()->setStretchLastSection(true);
  sidePart->addWidget(pivotTable_, 1);
  connect(copyPivots, &QPushButton::clicked, this, [this] { CopyTable(*pivotTable_, false); });
  sidePart->addStretch();
  QLabel* legend = Note("lblLegend", topPage);
  legend->setText(Utf8("回帰係数の有意性の記号: ") + QString::fromLatin1(kSignificanceLegend));
  sidePart->addWidget(legend);
  coefficientGaps_ = Note("lblCoefficientGaps", topPage);
  sidePart->addWidget(coefficientGaps_);
  top->addLayout(sidePart, 1);
  splitter->addWidget(topPage);

  auto* bottomPage = new QWidget;
  auto* bottom = new QVBoxLayout(bottomPage);
  bottom->setContentsMargins(0, 0, 0, 0);
  auto* coefficientRow = new QHBoxLayout;
  coefficientRow->addWidget(Heading("回帰係数", bottomPage));
  coefficientRow->addStretch();
  auto* levelLabel = new QLabel(Utf8("信頼区間の水準(&L):"), bottomPage);
  levelBox_ = new QComboBox(bottomPage);
  levelBox_->setObjectName(QStringLiteral("comboLevel"));
  for (const double level : {0.90, 0.95, 0.99}) {
    levelBox_->addItem(QString::fromStdString(LevelPercentText(level)), level);
  }
  levelBox_->setCurrentIndex(1);
  levelLabel->setBuddy(levelBox_);
  connect(levelBox_, &QComboBox::currentIndexChanged, this, [this] { ShowCoefficients(); });
  coefficientRow->addWidget(levelLabel);
  coefficientRow->addWidget(levelBox_);
  QPushButton* copyCoefficients = Button("cmdCopyCoefficients", "表をコピー", bottomPage);
  coefficientRow->addWidget(copyCoefficients);
  bottom->addLayout(coefficientRow);
  coefficientTable_ = AddTable("tableCoefficients");
  bottom->addWidget(coefficientTable_, 1);
  connect(copyCoefficients, &QPushButton::clicked, this, [this] { CopyTable(*coefficientTable_, false); });
  splitter->addWidget(bottomPage);
  splitter->addWidget(BuildChecksPart());
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 1);

  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(splitter);
  return page;
}

// A heading with its copy button, a table and a note under it.
QTableView* ResultsWindow::AddCheckTable(QVBoxLayout* layout, QWidget* parent, const char* heading, const char* button,
                                         const char* tableName, const char* noteName, QLabel** note) {
  auto* row = new QHBoxLayout;
  row->addWidget(Heading(heading, parent));
  row->addStretch();
  QPushButton* copy = Button(button, "表をコピー", parent);
  row->addWidget(copy);
  layout->addLayout(row);
  QTableView* table = AddTable(tableName);
  table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table, 1);
  connect(copy, &QPushButton::clicked, this, [table] { CopyTable(*table, false); });
  *note = Note(noteName, parent);
  layout->addWidget(*note);
  return table;
}

QWidget* ResultsWindow::BuildChecksPart() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  // Full width, so that the readings of the tests show whole.
  testTable_ = AddCheckTable(layout, page, "残差の検定", "cmdCopyResidualTests", "tableResidualTests",
                             "lblResidualTests", &testNote_);
  conditionTable_ = AddCheckTable(layout, page, "条件指数と分散比率", "cmdCopyCondition", "tableCondition",
                                  "lblCondition", &conditionNote_);
  return page;
}

void ResultsWindow::ShowCoefficients() {
  if (!summary_) return;
  auto* coefficients = MakeCoefficientTable(summary_, this, levelBox_->currentData().toDouble());
  Attach(coefficientTable_, coefficients);
  coefficientGaps_->setText(GapText(*coefficients));
  coefficientGaps_->setVisible(!coefficientGaps_->text().isEmpty());
}

QWidget* ResultsWindow::BuildSamplesTab() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  row->addWidget(Heading("サンプルごとの予測値と残差", page));
  row->addStretch();
  QPushButton* copy = Button("cmdCopySamples", "表をコピー", page);
  row->addWidget(copy);
  layout->addLayout(row);
  influenceNote_ = Note("lblInfluence", page);
  layout->addWidget(influenceNote_);
  sampleTable_ = AddTable("tableSamples");
  layout->addWidget(sampleTable_, 1);
  connect(copy, &QPushButton::clicked, this, [this] { CopyTable(*sampleTable_, false); });
  sampleGaps_ = Note("lblSampleGaps", page);
  layout->addWidget(sampleGaps_);
  return page;
}

QWidget* ResultsWindow::BuildPlotsTab() {
  // Two rows of three plots, each column's save buttons under it.
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  struct PlotPlace {
    ScatterPlot** plot;
    const char* name;
    const char* button;
    const char* buttonText;
    const char* file;
    int row, column;
  };
  const std::array<PlotPlace, 6> places{{
      {&observedPlot_, "plotObservedFitted", "cmdSaveObservedFitted", "「実測値と予測値」をPNGで保存...",
       "実測値と予測値.png", 0, 0},
      {&residualPlot_, "plotResidualsFitted", "cmdSaveResidualsFitted", "「残差と予測値」をPNGで保存...",
       "残差と予測値.png", 0, 1},
      {&quantilePlot_, "plotNormalQQ", "cmdSaveNormalQQ", "「正規Q-Qプロット」をPNGで保存...", "正規QQプロット.png", 0,
       2},
      {&scaleLocationPlot_, "plotScaleLocation", "cmdSaveScaleLocation", "「スケール・位置」をPNGで保存...",
       "スケール・位置.png", 1, 0},
      {&leveragePlot_, "plotResidualsLeverage", "cmdSaveResidualsLeverage", "「残差とてこ比」をPNGで保存...",
       "残差とてこ比.png", 1, 1},
      {&histogramPlot_, "plotResidualHistogram", "cmdSaveResidualHistogram",
       "「標準化残差のヒストグラム」をPNGで保存...", "標準化残差のヒストグラム.png", 1, 2},
  }};
  std::array<QVBoxLayout*, 3> buttonColumns{};
  for (std::size_t c = 0; c < buttonColumns.size(); ++c) {
    buttonColumns[c] = new QVBoxLayout;
    grid->addLayout(buttonColumns[c], 2, static_cast<int>(c));
    grid->setColumnStretch(static_cast<int>(c), 1);
  }
  for (const PlotPlace& place : places) {
    auto* plot = new ScatterPlot(page);
    plot->setObjectName(QString::fromLatin1(place.name));
    *place.plot = plot;
    grid->addWidget(plot, place.row, place.column);
    QPushButton* save = Button(place.button, place.buttonText, page);
    const char* file = place.file;
    connect(save, &QPushButton::clicked, this, [this, plot, file] { SavePlot(*plot, file); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(save);
    buttonRow->addStretch();
    buttonColumns[static_cast<std::size_t>(place.column)]->addLayout(buttonRow);
  }
  plotNotes_ = Note("lblPlotNotes", page);
  plotNotes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(plotNotes_, 3, 0, 1, 3);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);
  return page;
}

void ResultsWindow::FitModelTable() {
  if (modelTable_->model() == nullptr) return;
  // The width comes from the widths the columns were given, with room for
  // the vertical scroll bar whether it shows or not; never from the view's
  // size hint (it counts a showing scroll bar twice, and the stretched last
  // column then fills what it was given, so every layout pass would widen
  // it) nor from the header (its stretched last column is the view's width).
  const int columns = FitColumns(*modelTable_);
  const int frame = 2 * modelTable_->frameWidth();
  const int scrollBar = modelTable_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, modelTable_);
  modelTable_->setFixedWidth(columns + frame + scrollBar);
  const int height = modelTable_->horizontalHeader()->sizeHint().height() +
                     modelTable_->verticalHeader()->defaultSectionSize() * modelTable_->model()->rowCount() + frame;
  modelTable_->setMaximumHeight(height);
}

void ResultsWindow::SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFile) {
  summary_ = std::move(summary);
  EnableRunTabs(true);
  // A run of the chosen variables shows its figures first.
  if (selectionTab_ != nullptr && tabs_->currentWidget() == selectionTab_) tabs_->setCurrentIndex(0);
  const QFileInfo file(dataFile);
  dataFolder_ = file.absolutePath();
  setWindowTitle(Utf8("分析結果 - ") + file.fileName());

  predictionTab_->SetSummary(summary_, dataFile);
  auto* modelFigures = MakeModelFiguresTable(summary_, this);
  auto* pivots = MakePivotWarningTable(summary_, this);
  auto* samples = MakeSampleTable(summary_, this);
  Attach(modelTable_, modelFigures);
  ShowCoefficients();
  Attach(pivotTable_, pivots);
  Attach(testTable_, MakeResidualTestTable(summary_, this));
  Attach(conditionTable_, MakeConditionTable(summary_, this));
  testNote_->setText(
      Utf8("判定は有意水準 5% で読んだものです（Breusch-Pagan と White は残差の分散の一様性、"
           "Shapiro-Wilk と Jarque-Bera は残差の正規性の検定）。"));
  conditionNote_->setText(QString::fromStdString(summary_->conditionReading) +
                          Utf8("。各列を長さ 1 にした [1 X] の特異値から求めています。"));
  influenceNote_->setText(QString::fromStdString(summary_->influenceReading) +
                          Utf8("（影響大の列に「*」: |DFBETAS| > 1、|DFFITS| > 3√(k/(N−k))、"
                               "|1 − COVRATIO| > 3k/(N−k)、クックの距離が F(k, N−k) の中央値を超える、"
                               "てこ比 > 3k/N のいずれか。k は係数の数）"));
  Attach(sampleTable_, samples);
  FitModelTable();
  const bool anyPivot = !summary_->pivotWarnings.empty();
  pivotTable_->setVisible(anyPivot);
  pivotNone_->setVisible(!anyPivot);
  sampleGaps_->setText(GapText(*samples));
  sampleGaps_->setVisible(!sampleGaps_->text().isEmpty());

  auto describe = [this](int sample) { return SampleName(sample); };
  PlotSeries observed = ObservedAgainstFitted(*summary_);
  PlotSeries residuals = ResidualsAgainstFitted(*summary_);
  PlotSeries quantiles = NormalQuantiles(*summary_);
  QStringList notes;
  PlotSeries scaleLocation = ScaleLocation(*summary_);
  PlotSeries leverage = ResidualsAgainstLeverage(*summary_);
  PlotSeries histogram = StandardizedResidualHistogram(*summary_);
  for (const QString& note :
       {OmittedText("実測値と予測値", observed), OmittedText("残差と予測値", residuals),
        OmittedText("正規Q-Qプロット", quantiles), OmittedText("スケール・位置", scaleLocation),
        OmittedText("残差とてこ比", leverage), OmittedText("標準化残差のヒストグラム", histogram)}) {
    if (!note.isEmpty()) notes << note;
  }
  notes << Utf8("点にマウスを合わせると、そのサンプルの番号と識別名を表示します。");
  notes << Utf8(
      "実測値と予測値、正規Q-Qプロットの破線は y = x、残差と予測値、残差とてこ比の赤い破線は残差 0、"
      "残差とてこ比の灰色の破線はクックの距離 0.5 と 1 の等高線、ヒストグラムの曲線は標準正規分布の密度です。"
      "スケール・位置で点の高さが予測値とともに変わるときは、残差の分散が一様でない可能性があります。");
  plotNotes_->setText(notes.join(QLatin1Char('\n')));
  observedPlot_->SetPlot(std::move(observed), Utf8("実測値と予測値"), Utf8("予測値"), Utf8("実測値"), describe);
  residualPlot_->SetPlot(std::move(residuals), Utf8("残差と予測値"), Utf8("予測値"), Utf8("残差"), describe);
  quantilePlot_->SetPlot(std::move(quantiles), Utf8("正規Q-Qプロット（標準化残差）"), Utf8("標準正規分布の理論分位点"),
                         Utf8("標準化残差"), describe);
  scaleLocationPlot_->SetPlot(std::move(scaleLocation), Utf8("スケール・位置"), Utf8("予測値"), Utf8("√|標準化残差|"),
                              describe);
  leveragePlot_->SetPlot(std::move(leverage), Utf8("残差とてこ比（クックの距離の等高線）"), Utf8("てこ比"),
                         Utf8("標準化残差"), describe);
  histogramPlot_->SetPlot(std::move(histogram), Utf8("標準化残差のヒストグラム"), Utf8("標準化残差"), Utf8("密度"),
                          describe);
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
  // The run's tabs hold nothing of this data file until it has been analysed.
  EnableRunTabs(summary_ != nullptr);
  ShowSelectionTab();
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

QString ResultsWindow::SampleName(int sample) const {
  if (!summary_ || sample < 0 || static_cast<std::size_t>(sample) >= summary_->samples.size()) return {};
  const SampleFigures& s = summary_->samples[static_cast<std::size_t>(sample)];
  QString text = Utf8("No %1").arg(s.number);
  if (summary_->hasIdentifier) text += Utf8("　") + QString::fromStdString(s.identifier);
  return text;
}

void ResultsWindow::SavePlot(ScatterPlot& plot, const char* fileName) {
  FileDialogRequest request;
  request.title = Utf8("グラフをPNG画像で保存");
  request.filter = Utf8("PNG画像 (*.png)|*.png");
  request.initialFolder = dataFolder_;
  request.fileName = Utf8(fileName);
  request.defaultSuffix = QStringLiteral("png");
  request.kind = FileKind::kPlot;
  const QString path = services_.fileDialogs.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  if (!plot.SavePng(path)) {
    services_.messages.ShowMessage("グラフの画像を「" + path.toStdString() + "」に保存できませんでした。",
                                   kWarningTitle, MessageIcon::Exclamation);
  }
}

void ResultsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once; afterwards the splitter belongs to the user.
  if (splitterArranged_) return;
  splitterArranged_ = true;
  ArrangeOverview();
}

void ResultsWindow::ArrangeOverview() {
  const int total = overviewSplitter_->height();
  const QWidget* bottom = overviewSplitter_->widget(1);
  const QAbstractItemModel* model = coefficientTable_->model();
  const int rows = model != nullptr ? model->rowCount() : 0;
  const int tableNeed = coefficientTable_->horizontalHeader()->sizeHint().height() +
                        coefficientTable_->verticalHeader()->defaultSectionSize() * rows +
                        coefficientTable_->horizontalScrollBar()->sizeHint().height() +
                        2 * coefficientTable_->frameWidth();
  const int coefficientsNeed = bottom->height() - coefficientTable_->height() + tableNeed;
  // The figures table's own hint is no measure of its rows: its full height
  // is the one FitModelTable allows.
  const int wanted = overviewSplitter_->widget(0)->sizeHint().height() - modelTable_->sizeHint().height() +
                     modelTable_->maximumHeight();
  // The checks: every test's row and a few of the condition's.
  const QWidget* checksPage = overviewSplitter_->widget(2);
  auto rowsNeed = [](const QTableView* table, int count) {
    return table->horizontalHeader()->sizeHint().height() + table->verticalHeader()->defaultSectionSize() * count +
           table->horizontalScrollBar()->sizeHint().height() + 2 * table->frameWidth();
  };
  const int testRows = testTable_->model() != nullptr ? testTable_->model()->rowCount() : 0;
  const int conditionRows = conditionTable_->model() != nullptr ? conditionTable_->model()->rowCount() : 0;
  const int checksNeed = checksPage->sizeHint().height() - testTable_->sizeHint().height() -
                         conditionTable_->sizeHint().height() + rowsNeed(testTable_, testRows) +
                         rowsNeed(conditionTable_, std::min(conditionRows, 3));
  // The coefficients come first, then the checks, then the figures above,
  // which keep at least a quarter; what is left goes to the coefficients.
  const int coefficients = std::min(coefficientsNeed, total / 3);
  const int checks = std::min(checksNeed, total * 2 / 5);
  const int top = std::max(total / 4, std::min(wanted, total - coefficients - checks));
  overviewSplitter_->setSizes({top, std::max(0, total - top - checks), checks});
}

void ResultsWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange && summary_) {
    // The figures table is fitted by FitModelTable.
    for (QTableView* table : {coefficientTable_, pivotTable_, sampleTable_, testTable_, conditionTable_}) {
      FitColumns(*table);
    }
    FitModelTable();
  }
}

}  // namespace mra
