/*
 * Formats a run's summary as five tab-separated blocks, in the order model, coefficients, samples,
 * residual tests and condition. WriteSummaryText does the work and sends text to the stream in
 * pieces during the sample block; SummaryText collects the same output in a string. Headers and
 * cells are matched by position alone, so a column added to one must be added to the other at the
 * same place.
 */
#include "cli/summary_text.h"

#include <ostream>
#include <sstream>
#include <string_view>

#include "analysis/confidence_level.h"
#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// Every figure reads back as the same double, negative zero included.
void Put(std::string& text, const Figure& figure) {
  // A figure without a value adds nothing; the tab written by the caller still marks its cell.
  if (figure.value) text += ShortestNumberText(*figure.value, NegativeZero::Keep);
}

void Row(std::string& text, std::string_view name, const Figure& figure) {
  text.append(name);
  text += '\t';
  Put(text, figure);
  text += '\n';
}

}  // namespace

std::string SummaryText(const RunSummary& s) {
  std::ostringstream out;
  WriteSummaryText(s, out);
  // Calling str() on an rvalue lets C++20 hand over the stream's string instead of copying it.
  return std::move(out).str();
}

void WriteSummaryText(const RunSummary& s, std::ostream& out) {
  // Written a piece at a time: with hundreds of variables the DFBETAS alone
  // make a text of a hundred megabytes and more.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string text = "項目\t値\n";
  text += "サンプル数\t" + std::to_string(s.sampleCount) + "\n";
  // The row is left out when excludedSamples is not set, but a set, empty list gives a row with 0.
  // Readers should therefore find rows by name, not by position.
  if (s.excludedSamples) text += "除外したサンプル数\t" + std::to_string(s.excludedSamples->size()) + "\n";
  text += "説明変数の数\t" + std::to_string(s.explCount) + "\n";
  Row(text, "決定係数", s.r2);
  Row(text, "自由度調整済み決定係数", s.adjustedR2);
  Row(text, "残差標準誤差", s.sigma);
  Row(text, "F値", s.f);
  Row(text, "F値のp値", s.fPValue);
  Row(text, "AIC", s.aic);
  Row(text, "対数尤度", s.logLikelihood);
  Row(text, "BIC", s.bic);
  Row(text, "ダービン・ワトソン比", s.durbinWatson);

  text += "\n変数\t回帰係数\t標準誤差\tt値\tp値\t" + LevelPercentText(s.level) + "信頼区間下限" + '\t' +
          LevelPercentText(s.level) + "信頼区間上限" +
          "\t標準回帰係数\t偏相関係数\tVIF\t許容度\tHC3標準誤差\tHC3 t値\tHC3 p値\n";
  for (const CoefficientFigures& c : s.coefficients) {
    text += TabSeparatedText(c.name);
    // These thirteen figures follow the header above in order, after the name.
    for (const Figure* f : {&c.b, &c.standardError, &c.t, &c.pValue, &c.ciLow, &c.ciHigh, &c.standardized,
                            &c.partialCorrelation, &c.vif, &c.tolerance, &c.hc3StandardError, &c.hc3T, &c.hc3PValue}) {
      text += '\t';
      Put(text, *f);
    }
    text += '\n';
  }

  text +=
      "\nNo\t識別名\t実測値\t予測値\t残差\t標準化残差\tスチューデント化残差\tてこ比\tクックの距離\tDFFITS\tCOVRATIO";
  // The number of columns depends on the model: one per coefficient, in the order of
  // s.coefficients, which the loop over Dfbetas below repeats.
  for (const CoefficientFigures& c : s.coefficients) text += "\tDFBETAS:" + TabSeparatedText(c.name);
  text += "\t影響大\n";
  const int coefficients = static_cast<int>(s.coefficients.size());
  for (const SampleFigures& sample : s.samples) {
    text += std::to_string(sample.number);
    text += '\t';
    text += TabSeparatedText(sample.identifier);
    for (const Figure* f :
         {&sample.observed, &sample.fitted, &sample.residual, &sample.standardizedResidual, &sample.studentizedResidual,
          &sample.leverage, &sample.cooksDistance, &sample.dffits, &sample.covratio}) {
      text += '\t';
      Put(text, *f);
    }
    for (int c = 0; c < coefficients; ++c) {
      text += '\t';
      // Looked up by the sample's own number and a coefficient index from 0, not by the position
      // of the sample in the list.
      Put(text, s.Dfbetas(sample.number, c));
    }
    text += sample.influential ? "\t1\n" : "\t0\n";
    // Tested after a complete row, so a piece can exceed the limit of 1,048,576 bytes by up to one
    // row, and no row is split between two writes. What is left below the limit stays in `text`
    // and goes out with the following blocks.
    if (text.size() >= kPiece) {
      out << text;
      text.clear();
    }
  }

  text += "\n検定\t統計量\t自由度\tp値\n";
  for (const ResidualTest& test : s.residualTests) {
    text.append(test.name);
    for (const Figure* f : {&test.statistic, &test.df, &test.pValue}) {
      text += '\t';
      Put(text, *f);
    }
    text += '\n';
  }

  // The intercept is the last entry of s.coefficients, so its name is taken with back(), which
  // needs at least one coefficient.
  text += "\n次元\t固有値\t条件指数";
  // The intercept's column comes first, as in [1 X].
  text += "\t分散比率:" + TabSeparatedText(s.coefficients.back().name);
  // Stops before the last coefficient, already written above. With coefficients a, b and the
  // intercept, the columns are intercept, a, b.
  for (int c = 0; c + 1 < coefficients; ++c)
    text += "\t分散比率:" + TabSeparatedText(s.coefficients[static_cast<std::size_t>(c)].name);
  text += '\n';
  for (std::size_t d = 0; d < s.condition.size(); ++d) {
    const ConditionDimension& dim = s.condition[d];
    text += std::to_string(d + 1);
    for (const Figure* f : {&dim.eigenvalue, &dim.index}) {
      text += '\t';
      Put(text, *f);
    }
    // The proportions are written in their stored order, so they must begin with the intercept's
    // to stand under the right headers.
    for (const Figure& f : dim.proportions) {
      text += '\t';
      Put(text, f);
    }
    text += '\n';
  }
  // Writes the rest of the text without flushing; that is left to the caller.
  out << text;
}

}  // namespace mra
