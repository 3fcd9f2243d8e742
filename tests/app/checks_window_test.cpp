// The model checks in the results window: the tables of the tests and of
// the condition diagnostics, the level of the intervals, and the plot data
// of the three check plots.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "analysis/summary.h"
#include "app/results/check_plot_data.h"
#include "app/results/result_table_model.h"
#include "app/results/results_window.h"
#include "app/results/scatter_plot.h"
#include "gui_support.h"
#include "tables/summary_tables.h"

namespace mra {
namespace {

// The window's model of one of `summary`'s tables, keeping it alive.
ResultTableModel* WindowTable(const std::shared_ptr<const RunSummary>& summary,
                              const std::function<Table(const RunSummary&)>& describe) {
  // The caller owns the returned model. The table goes in together with the shared pointer, so a
  // summary passed as a temporary, as in WindowTable(CheckedSummary(), ...), lives as long as the
  // model.
  return new ResultTableModel(Holding(describe(*summary), summary));
}

using testing::Find;
using testing::RecordedServices;
using testing::TempDir;

// A cell without a value gives an empty string, which is how the tests recognise a gap.
QString Cell(const QAbstractItemModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

QStringList Headers(const QAbstractItemModel& model) {
  QStringList headers;
  for (int c = 0; c < model.columnCount(); ++c) headers << model.headerData(c, Qt::Horizontal).toString();
  return headers;
}

// Three samples of a model with one variable x and the intercept.
std::shared_ptr<RunSummary> CheckedSummary() {
  // The figures are set by hand to serve the checks below and need not come from one fit;
  // residualDf is 3 - 1 - 1 = 1.
  auto s = std::make_shared<RunSummary>();
  s->sampleCount = 3;
  s->explCount = 1;
  s->residualDf = 1;
  s->sigma = Figure::Of(1);
  CoefficientFigures x;
  x.name = "x";
  x.b = Figure::Of(2);
  x.standardError = Figure::Of(0.5);
  // t(0.975; 1) = 12.706204736, so the half width is 6.353102368. With only nine decimals stored,
  // a test can tell a stored bound from a recomputed one.
  x.ciLow = Figure::Of(-4.353102368);  // 2 ∓ t(0.975; 1) · 0.5, stored as the run gave it
  x.ciHigh = Figure::Of(8.353102368);
  CoefficientFigures intercept;
  intercept.name = "定数";
  intercept.isIntercept = true;
  intercept.b = Figure::Of(1);
  intercept.standardError = Figure::Of(1);
  // The intercept comes last here but first in the shares of s->condition, so the two orders must
  // not be mixed up.
  s->coefficients = {x, intercept};
  const double leverage[] = {0.5, 0.25, 0.75};
  const double standardized[] = {1, -2, 0.25};
  for (int i = 0; i < 3; ++i) {
    SampleFigures f;
    f.number = i + 1;
    f.fitted = Figure::Of(i * 1.5);
    f.leverage = Figure::Of(leverage[i]);
    f.standardizedResidual = Figure::Of(standardized[i]);
    s->samples.push_back(f);
  }
  // Four kinds of row: all figures present, all missing with a reason, degrees of freedom that the
  // test does not have, and a p value too small to print in digits.
  s->residualTests = {{"Breusch-Pagan", Figure::Of(3.5), Figure::Of(1), Figure::Of(0.01), "分散の判定"},
                      {"White", Figure::Missing("多すぎます"), Figure::Missing("多すぎます"),
                       Figure::Missing("多すぎます"), "多すぎます"},
                      {"Shapiro-Wilk", Figure::Of(0.875), Figure::Missing("なし"), Figure::Of(0.5), "正規性の判定"},
                      {"Jarque-Bera", Figure::Of(1.25), Figure::Of(2), Figure::Of(1e-20), "正規性の判定 2"}};
  // Shares are listed intercept first. Each coefficient's shares add up to 1 over the dimensions
  // (0.25 + 0.75, 0.125 + 0.875), and the second index is sqrt(1.5 / 0.5) = sqrt(3).
  s->condition = {{Figure::Of(1.5), Figure::Of(1), {Figure::Of(0.25), Figure::Of(0.125)}},
                  {Figure::Of(0.5), Figure::Of(std::sqrt(3.0)), {Figure::Of(0.75), Figure::Of(0.875)}}};
  s->conditionReading = "条件数の判定";
  s->influenceReading = "影響の判定";
  return s;
}

TEST(CheckTables, TestsShowTheirFiguresAndReadings) {
  std::unique_ptr<ResultTableModel> model(WindowTable(CheckedSummary(), ResidualTestTable));
  EXPECT_EQ(Headers(*model),
            QStringList({QString::fromUtf8("検定"), QString::fromUtf8("統計量"), QString::fromUtf8("自由度"),
                         QString::fromUtf8("p値"), QString::fromUtf8("判定（5%水準）")}));
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_EQ(Cell(*model, 0, 0), QStringLiteral("Breusch-Pagan"));
  EXPECT_EQ(Cell(*model, 0, 2), QStringLiteral("1"));
  EXPECT_EQ(Cell(*model, 0, 4), QString::fromUtf8("分散の判定"));
  EXPECT_EQ(Cell(*model, 1, 1), QString()) << "White is empty";
  EXPECT_EQ(Cell(*model, 1, 4), QString::fromUtf8("多すぎます")) << "with its reason";
  EXPECT_EQ(Cell(*model, 2, 2), QString()) << "Shapiro-Wilk has no degrees of freedom";
  // 1e-20 lies below the limit for printed p values, so the bound is shown instead.
  EXPECT_EQ(Cell(*model, 3, 3), QString::fromUtf8("< 2.2e-16"));
  // Only White's cells are gaps to explain, not Shapiro-Wilk's missing degrees.
  for (const MissingReason& gap : model->MissingReasons()) {
    EXPECT_EQ(gap.reason, QString::fromUtf8("多すぎます")) << gap.column.toStdString();
  }
}

TEST(CheckTables, ConditionPutsTheInterceptFirst) {
  std::unique_ptr<ResultTableModel> model(WindowTable(CheckedSummary(), ConditionTable));
  EXPECT_EQ(Headers(*model),
            QStringList({QString::fromUtf8("次元"), QString::fromUtf8("固有値"), QString::fromUtf8("条件指数"),
                         QString::fromUtf8("分散比率:定数"), QString::fromUtf8("分散比率:x")}));
  ASSERT_EQ(model->rowCount(), 2);
  // Dimensions are numbered from 1, so row 1 reads 2; its index is sqrt(3) at fifteen significant
  // digits.
  EXPECT_EQ(Cell(*model, 1, 0), QStringLiteral("2"));
  EXPECT_EQ(Cell(*model, 1, 2), QStringLiteral("1.73205080756888"));
  // 0.75 belongs to the intercept and 0.875 to x, the reverse of the coefficients' own order.
  EXPECT_EQ(Cell(*model, 1, 3), QStringLiteral("0.75"));
  EXPECT_EQ(Cell(*model, 1, 4), QStringLiteral("0.875"));
}

// At the run's level the intervals are the run's own figures; at another,
// the same centre and the headers carry the level.
TEST(CheckTables, IntervalsFollowTheLevel) {
  const auto summary = CheckedSummary();
  std::unique_ptr<ResultTableModel> at95(
      WindowTable(summary, [](const RunSummary& s) { return CoefficientTable(s, 0.95); }));
  EXPECT_EQ(at95->headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("95%信頼区間下限"));
  // The stored figure comes back unchanged; computing the bound afresh would show more digits,
  // about -4.35310236809.
  EXPECT_EQ(Cell(*at95, 0, 6), QStringLiteral("-4.353102368"));
  std::unique_ptr<ResultTableModel> at90(
      WindowTable(summary, [](const RunSummary& s) { return CoefficientTable(s, 0.90); }));
  EXPECT_EQ(at90->headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("90%信頼区間下限"));
  EXPECT_EQ(at90->headerData(7, Qt::Horizontal).toString(), QString::fromUtf8("90%信頼区間上限"));
  // t(0.95; 1) = 6.313751514675..., so 2 ∓ 3.156875757...
  EXPECT_NEAR(Cell(*at90, 0, 6).toDouble(), 2 - 3.1568757573375, 1e-9);
  EXPECT_NEAR(Cell(*at90, 0, 7).toDouble(), 2 + 3.1568757573375, 1e-9);
  std::unique_ptr<ResultTableModel> at99(
      WindowTable(summary, [](const RunSummary& s) { return CoefficientTable(s, 0.99); }));
  EXPECT_EQ(at99->headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("99%信頼区間下限"));
  // A higher level widens the interval: t(0.995; 1) is about 63.66, which puts the lower bound
  // near -29.8.
  EXPECT_LT(Cell(*at99, 0, 6).toDouble(), -4.353102368);
}

// Cook's distance is D = r² h / (k (1 - h)), with r the standardized residual, h the leverage and
// k the number of coefficients, here x and the intercept. A contour is therefore r = ± sqrt(D k (1
// - h) / h): at h = 0.5, D = 1 gives ± 1.414 and D = 0.5 gives ± 1.
TEST(CheckPlots, CookContoursHoldTheirDistance) {
  const auto summary = CheckedSummary();
  const PlotSeries series = ResidualsAgainstLeverage(*summary);
  ASSERT_EQ(series.x.size(), 3u);
  // Points keep the order of the samples: x is the leverage, y the standardized residual.
  EXPECT_EQ(series.x[2], 0.75);
  EXPECT_EQ(series.y[1], -2);
  EXPECT_TRUE(series.xFromZero);
  ASSERT_EQ(series.curves.size(), 4u);
  const double k = 2;
  for (const PlotCurve& curve : series.curves) {
    // The label tells the level. The check squares r, so it holds for a branch above zero as well
    // as one below.
    const double d = curve.label == "1" ? 1.0 : 0.5;
    ASSERT_FALSE(curve.x.empty());
    EXPECT_NEAR(curve.x.back(), 0.75, 1e-15) << "up to the largest leverage";
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      const double h = curve.x[i], r = curve.y[i];
      EXPECT_NEAR(r * r * h / (k * (1 - h)), d, 1e-12);
    }
  }
}

TEST(CheckPlots, ScaleLocationAndHistogram) {
  const auto summary = CheckedSummary();
  const PlotSeries scale = ScaleLocation(*summary);
  ASSERT_EQ(scale.y.size(), 3u);
  // The plot takes the square root of the absolute residual: |-2| gives 1.414.
  EXPECT_DOUBLE_EQ(scale.y[1], std::sqrt(2.0));
  EXPECT_EQ(scale.reference, ReferenceLine::None);

  const PlotSeries histogram = StandardizedResidualHistogram(*summary);
  // Sturges: ⌈log2 3⌉ + 1 = 3 bars over [-2, 1].
  ASSERT_EQ(histogram.bars.size(), 3u);
  EXPECT_EQ(histogram.bars.front().low, -2);
  EXPECT_EQ(histogram.bars.back().high, 1);
  // Heights are densities, so height times width adds up to 1. All three samples must be counted,
  // including the largest value, 1, which lies on the upper edge of the last bar.
  double area = 0;
  std::size_t counted = 0;
  for (const PlotBar& bar : histogram.bars) {
    area += bar.height * (bar.high - bar.low);
    counted += bar.samples.size();
  }
  EXPECT_NEAR(area, 1, 1e-12);
  EXPECT_EQ(counted, 3u);
  // Bars hold positions from 0, not sample numbers: 1 is the second sample, with residual -2.
  EXPECT_EQ(histogram.bars.front().samples, std::vector<int>{1});
  ASSERT_EQ(histogram.curves.size(), 1u);
  const PlotCurve& density = histogram.curves[0];
  // The normal curve spans at least -3 to 3 although the bars cover only [-2, 1]. Its peak, about
  // 0.3989, gets a wider tolerance because the curve is a list of points that need not include 0.
  EXPECT_LE(density.x.front(), -3);
  EXPECT_GE(density.x.back(), 3);
  const auto peak = std::max_element(density.y.begin(), density.y.end());
  EXPECT_NEAR(*peak, 1 / std::sqrt(2 * std::numbers::pi), 1e-4);
}

class ChecksWindowTest : public ::testing::Test {
 protected:
  ChecksWindowTest() : window_(recorded_.services) {
    window_.SetSummary(CheckedSummary(), QString::fromStdString(dir_.File("data.csv")));
    window_.show();
    // Visibility and hovering are tested, so the window must be on screen first. EXPECT is used
    // because a fatal ASSERT returns from its function in a way a constructor does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // window_ is built on the services in recorded_, so it is declared last and destroyed first.
  TempDir dir_;
  RecordedServices recorded_;
  ResultsWindow window_;
};

TEST_F(ChecksWindowTest, ShowsTheChecksAndFollowsTheChosenLevel) {
  QTableView* tests = Find<QTableView>(window_, "tableResidualTests");
  ASSERT_NE(tests->model(), nullptr);
  EXPECT_EQ(tests->model()->rowCount(), 4);
  EXPECT_TRUE(tests->isVisible());
  EXPECT_EQ(Find<QTableView>(window_, "tableCondition")->model()->rowCount(), 2);
  EXPECT_TRUE(Find<QLabel>(window_, "lblCondition")->text().startsWith(QString::fromUtf8("条件数の判定")));
  EXPECT_TRUE(Find<QLabel>(window_, "lblInfluence")->text().startsWith(QString::fromUtf8("影響の判定")));

  QTableView* coefficients = Find<QTableView>(window_, "tableCoefficients");
  auto* level = Find<QComboBox>(window_, "comboLevel");
  // The levels stand at 0 = 90%, 1 = 95% and 2 = 99%, and the window starts at 95%.
  ASSERT_EQ(level->count(), 3);
  EXPECT_EQ(level->currentText(), QStringLiteral("95%"));
  EXPECT_EQ(coefficients->model()->headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("95%信頼区間下限"));
  // setCurrentIndex signals at once, so the header has changed by the next line. model() is asked
  // anew after each change, so the test holds even if the window swaps the model.
  level->setCurrentIndex(0);
  EXPECT_EQ(coefficients->model()->headerData(6, Qt::Horizontal).toString(), QString::fromUtf8("90%信頼区間下限"));
  // Every digit, as a copy has it (the window shows fewer).
  const QAbstractItemModel& shown = *coefficients->model();
  EXPECT_NEAR(shown.data(shown.index(0, 6), ResultTableModel::kCopyRole).toDouble(), 2 - 3.1568757573375, 1e-9);
  level->setCurrentIndex(2);
  EXPECT_EQ(coefficients->model()->headerData(7, Qt::Horizontal).toString(), QString::fromUtf8("99%信頼区間上限"));
}

TEST_F(ChecksWindowTest, CheckPlotsShowTheSamplesOnHover) {
  ScatterPlot* leverage = Find<ScatterPlot>(window_, "plotResidualsLeverage");
  // The tab is brought to the front and events are processed before positions are asked for, so
  // that the plot is laid out when the mouse moves over it.
  Find<QTabWidget>(window_, "tabResults")->setCurrentIndex(2);
  QApplication::processEvents();
  ASSERT_EQ(leverage->PointCount(), 3u);
  // Points count from 0 and samples from 1, so point 2 is No 3.
  QTest::mouseMove(leverage, leverage->PointPosition(2).toPoint());
  EXPECT_TRUE(leverage->HoverText().startsWith(QStringLiteral("No 3\n"))) << leverage->HoverText().toStdString();
  EXPECT_EQ(Find<ScatterPlot>(window_, "plotScaleLocation")->PointCount(), 3u);
  // A bar of the histogram names the samples it counts.
  ScatterPlot* histogram = Find<ScatterPlot>(window_, "plotResidualHistogram");
  // The histogram has bars, not points; bar 0 is the lowest and holds only sample 2, with residual
  // -2, hence a count of 1 in the hover text.
  EXPECT_EQ(histogram->PointCount(), 0u);
  QTest::mouseMove(histogram, histogram->BarPosition(0).toPoint());
  EXPECT_TRUE(histogram->HoverText().contains(QStringLiteral("No 2"))) << histogram->HoverText().toStdString();
  EXPECT_TRUE(histogram->HoverText().contains(QString::fromUtf8("度数 1")));
  EXPECT_FALSE(histogram->Render().isNull());
}

}  // namespace
}  // namespace mra
