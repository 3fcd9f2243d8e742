#include "cli/summary_text.h"

#include <string_view>

#include "report/number_text.h"
#include "report/spreadsheet_text.h"

namespace mra {

namespace {

// Every figure reads back as the same double, negative zero included.
void Put(std::string& text, const Figure& figure) {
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
  std::string text = "項目\t値\n";
  text += "サンプル数\t" + std::to_string(s.sampleCount) + "\n";
  text += "説明変数の数\t" + std::to_string(s.explCount) + "\n";
  Row(text, "決定係数", s.r2);
  Row(text, "自由度調整済み決定係数", s.adjustedR2);
  Row(text, "残差標準誤差", s.sigma);
  Row(text, "F値", s.f);
  Row(text, "F値のp値", s.fPValue);
  Row(text, "AIC", s.aic);
  Row(text, "ダービン・ワトソン比", s.durbinWatson);

  text +=
      "\n変数\t回帰係数\t標準誤差\tt値\tp値\t95%信頼区間下限\t95%信頼区間上限\t標準回帰係数\t偏相関係数\tVIF\t許容度\n";
  for (const CoefficientFigures& c : s.coefficients) {
    text += TabSeparatedText(c.name);
    for (const Figure* f : {&c.b, &c.standardError, &c.t, &c.pValue, &c.ciLow, &c.ciHigh, &c.standardized,
                            &c.partialCorrelation, &c.vif, &c.tolerance}) {
      text += '\t';
      Put(text, *f);
    }
    text += '\n';
  }

  text += "\nNo\t識別名\t実測値\t予測値\t残差\t標準化残差\tスチューデント化残差\tてこ比\tクックの距離\n";
  for (const SampleFigures& sample : s.samples) {
    text += std::to_string(sample.number);
    text += '\t';
    text += TabSeparatedText(sample.identifier);
    for (const Figure* f : {&sample.observed, &sample.fitted, &sample.residual, &sample.standardizedResidual,
                            &sample.studentizedResidual, &sample.leverage, &sample.cooksDistance}) {
      text += '\t';
      Put(text, *f);
    }
    text += '\n';
  }
  return text;
}

}  // namespace mra
