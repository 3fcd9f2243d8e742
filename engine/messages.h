#pragma once
// Texts shared by the stages' failure messages.

#include <cstdint>
#include <string>

#include "analysis/workspace.h"

namespace mra {

// "x( 2)「広告費」": the statistics label of a model variable with its name.
std::string VariableText(const AnalysisWorkspace& workspace, int modelIndex);
// "X( 2)「広告費」": the model-section label with the name.
std::string ModelVariableText(const AnalysisWorkspace& workspace, int modelIndex);

// Appended to every message about a run that stopped after the report was opened.
inline constexpr const char* kIncompleteNote = "レポートは途中までしか作成されていません。";

std::string TooFewSamplesMessage(int sampleCount);
std::string TooFewSamplesForModelMessage(int sampleCount, int explCount);

}  // namespace mra
