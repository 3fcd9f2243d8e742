/*
 * Builds Japanese message texts by joining fixed phrases with numbers and variable names from the
 * workspace.
 */
#include "engine/messages.h"

#include "engine/join.h"
#include "report/number_text.h"

namespace mra {

// modelIndex is the variable's own index, not its slot in order.
std::string VariableText(const AnalysisWorkspace& workspace, int modelIndex) {
  return Join("x(", LeadingBlankText(modelIndex), ")「", workspace.modelNames.at(modelIndex), "」");
}

std::string ModelVariableText(const AnalysisWorkspace& workspace, int modelIndex) {
  return Join("X(", LeadingBlankText(modelIndex), ")「", workspace.modelNames.at(modelIndex), "」");
}

std::string TooFewSamplesMessage(int sampleCount) {
  return Join("サンプル数が ", std::to_string(sampleCount),
              " です。分散を求めるには 2 つ以上のサンプル（データ行）が必要です。");
}

// With 5 explanatory variables the text asks for 7 samples, the least that leave 7 - 5 - 1 = 1
// degree of freedom.
std::string TooFewSamplesForModelMessage(int sampleCount, int explCount) {
  return Join("サンプル数 ", std::to_string(sampleCount), " が、説明変数の数 ", std::to_string(explCount),
              " に 2 を加えた ", std::to_string(explCount + 2),
              " より少ないため、回帰の自由度がありません。説明変数を減らすか、サンプルを増やしてください。");
}

}  // namespace mra
