/*
 * Lays out six scatter plots with a save button each and fills them from a run's summary.
 * SetSummary builds one series of points per plot, writes the notes from the series' counts of
 * omitted samples, then moves the series into the plots. A point carries an index into the
 * summary's samples, which SampleName turns into text, so the plots and summary_ have to change
 * together. Pictures renders the six plots at one size for use elsewhere, while SavePlot writes
 * one plot's PNG bytes to a file the user picks.
 */
#include "app/results/plots_tab.h"

#include <array>
#include <optional>
#include <string_view>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/remembered_folders.h"
#include "app/results/check_plot_data.h"
#include "app/results/plot_data.h"
#include "app/results/result_table_view.h"
#include "app/results/scatter_plot.h"
#include "input/file_error_text.h"
#include "input/loader.h"
#include "input/ui_ports.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra {

namespace {

// Gives an empty text when nothing was left out, which SetSummary skips. The reason is that of the
// first sample omitted, even if later ones had others: 3 samples omitted, the first for reason R,
// read as the caption, 3 and R.
QString OmittedText(const char* plot, const PlotSeries& series) {
  if (series.omitted == 0) return {};
  return Utf8("%1: %2 点を表示していません（%3）").arg(Utf8(plot)).arg(series.omitted).arg(Utf8(series.omittedWhy));
}

}  // namespace

PlotsTab::PlotsTab(const UiServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  // Two rows of three plots, each column's save buttons under it.
  auto* grid = new QGridLayout(this);
  // One entry per plot. `plot` points at the member that the loop below fills, so adding a plot
  // means a new entry here besides its member, its series in SetSummary and its line in Pictures.
  struct PlotPlace {
    ScatterPlot** plot;
    const char* name;
    const char* button;
    const char* buttonText;
    const char* file;
    int row, column;
  };
  const std::array<PlotPlace, 6> places{{
      {&observed_, "plotObservedFitted", "cmdSaveObservedFitted", "「実測値と予測値」をPNGで保存...",
       "実測値と予測値.png", 0, 0},
      {&residuals_, "plotResidualsFitted", "cmdSaveResidualsFitted", "「残差と予測値」をPNGで保存...",
       "残差と予測値.png", 0, 1},
      {&quantiles_, "plotNormalQQ", "cmdSaveNormalQQ", "「正規Q-Qプロット」をPNGで保存...", "正規QQプロット.png", 0, 2},
      {&scaleLocation_, "plotScaleLocation", "cmdSaveScaleLocation", "「スケール・位置」をPNGで保存...",
       "スケール・位置.png", 1, 0},
      {&leverage_, "plotResidualsLeverage", "cmdSaveResidualsLeverage", "「残差とてこ比」をPNGで保存...",
       "残差とてこ比.png", 1, 1},
      {&histogram_, "plotResidualHistogram", "cmdSaveResidualHistogram", "「標準化残差のヒストグラム」をPNGで保存...",
       "標準化残差のヒストグラム.png", 1, 2},
  }};
  // Grid row 2 holds one vertical box per column. The entries list the upper plots first, so the
  // upper plot's button lands above the lower one's: column 0 gets the button of observed_, then
  // that of scaleLocation_.
  std::array<QVBoxLayout*, 3> buttonColumns{};
  for (std::size_t c = 0; c < buttonColumns.size(); ++c) {
    buttonColumns[c] = new QVBoxLayout;
    grid->addLayout(buttonColumns[c], 2, static_cast<int>(c));
    grid->setColumnStretch(static_cast<int>(c), 1);
  }
  for (const PlotPlace& place : places) {
    auto* plot = new ScatterPlot(this);
    plot->setObjectName(QString::fromLatin1(place.name));
    *place.plot = plot;
    grid->addWidget(plot, place.row, place.column);
    QPushButton* save = Button(place.button, Utf8(place.buttonText), this);
    // The click comes after the array of places is gone, so the lambda copies the two pointers
    // instead of referring to the entry; the file name is a string literal and outlives the
    // constructor.
    const char* file = place.file;
    connect(save, &QPushButton::clicked, this, [this, plot, file] { SavePlot(*plot, file); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(save);
    buttonRow->addStretch();
    buttonColumns[static_cast<std::size_t>(place.column)]->addLayout(buttonRow);
  }
  notes_ = Note("lblPlotNotes", this);
  notes_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(notes_, 3, 0, 1, 3);
  // The two rows of plots share the spare height equally; the buttons and the notes get no
  // stretch.
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 1);
}

void PlotsTab::SetSummary(std::shared_ptr<const RunSummary> summary, const QString& dataFolder) {
  // Must not be null: the series below are built from it.
  summary_ = std::move(summary);
  dataFolder_ = dataFolder;
  // Reads summary_ when it is called, not now, so it names samples of the run last set.
  auto describe = [this](int sample) { return SampleName(sample); };
  PlotSeries observed = ObservedAgainstFitted(*summary_);
  PlotSeries residuals = ResidualsAgainstFitted(*summary_);
  PlotSeries quantiles = NormalQuantiles(*summary_);
  QStringList notes;
  PlotSeries scaleLocation = ScaleLocation(*summary_);
  PlotSeries leverage = ResidualsAgainstLeverage(*summary_);
  PlotSeries histogram = StandardizedResidualHistogram(*summary_);
  // The notes are gathered before the SetPlot calls below, which move the series away.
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
  notes_->setText(notes.join(QLatin1Char('\n')));
  observed_->SetPlot(std::move(observed), Utf8("実測値と予測値"), Utf8("予測値"), Utf8("実測値"), describe);
  residuals_->SetPlot(std::move(residuals), Utf8("残差と予測値"), Utf8("予測値"), Utf8("残差"), describe);
  quantiles_->SetPlot(std::move(quantiles), Utf8("正規Q-Qプロット（標準化残差）"), Utf8("標準正規分布の理論分位点"),
                      Utf8("標準化残差"), describe);
  scaleLocation_->SetPlot(std::move(scaleLocation), Utf8("スケール・位置"), Utf8("予測値"), Utf8("√|標準化残差|"),
                          describe);
  leverage_->SetPlot(std::move(leverage), Utf8("残差とてこ比（クックの距離の等高線）"), Utf8("てこ比"),
                     Utf8("標準化残差"), describe);
  histogram_->SetPlot(std::move(histogram), Utf8("標準化残差のヒストグラム"), Utf8("標準化残差"), Utf8("密度"),
                      describe);
}

QString PlotsTab::SampleName(int sample) const {
  // An index below 0 or from the sample count upwards gives an empty text, as does a tab without a
  // run.
  if (!summary_ || sample < 0 || static_cast<std::size_t>(sample) >= summary_->samples.size()) return {};
  const SampleFigures& s = summary_->samples[static_cast<std::size_t>(sample)];
  QString text = Utf8("No %1").arg(s.number);
  if (summary_->hasIdentifier) text += Utf8("　") + QString::fromStdString(s.identifier);
  return text;
}

std::vector<std::pair<QString, QImage>> PlotsTab::Pictures() {
  const std::array<std::pair<const char*, ScatterPlot*>, 6> plots{{
      {"実測値と予測値", observed_},
      {"残差と予測値", residuals_},
      {"正規Q-Qプロット", quantiles_},
      {"スケール・位置", scaleLocation_},
      {"残差とてこ比", leverage_},
      {"標準化残差のヒストグラム", histogram_},
  }};
  std::vector<std::pair<QString, QImage>> pictures;
  pictures.reserve(plots.size());
  // The size is fixed, so the pictures do not depend on how large the window happens to be.
  for (const auto& [caption, plot] : plots) pictures.emplace_back(Utf8(caption), plot->RenderAt(QSize(480, 360)));
  return pictures;
}

void PlotsTab::SavePlot(ScatterPlot& plot, const char* fileName) {
  FileDialogRequest request;
  request.title = Utf8("グラフをPNG画像で保存");
  request.filter = Utf8("PNG画像 (*.png)|*.png");
  request.initialFolder = dataFolder_;
  request.fileName = Utf8(fileName);
  request.defaultSuffix = QStringLiteral("png");
  request.kind = FileKind::kPlot;
  const QString path = services_.fileDialogs.GetSaveFileName(this, request);
  if (path.isEmpty()) return;
  // Made after the dialog, so a cancelled save costs no drawing.
  const QByteArray png = plot.PngBytes();
  platform::FileError error;
  // With no image no write is tried, so the kind of error for the message is set here.
  if (png.isEmpty()) error.kind = platform::FileErrorKind::Other;
  // The test for an empty image comes first and keeps WriteReplacing from being called, so an
  // existing file is not replaced by an empty one. The write goes to the resolved path, while the
  // message names the path as chosen.
  if (png.isEmpty() || platform::WriteReplacing(platform::ResolveLinks(path.toStdString()),
                                                std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                                                std::nullopt, error) != platform::ReplaceStatus::Done) {
    // The path and the reason on a line of their own, as the report's failures say them.
    services_.messages.ShowMessage(
        "グラフの画像を保存できませんでした。\n" + FilePathReasonLine(path.toStdString(), error), kWarningTitle,
        MessageIcon::Exclamation);
  }
}

}  // namespace mra
