#pragma once
// The program's names and version, shared by every window.

namespace mra {

inline constexpr const char* kSeriesName = "KVTーMRAシリーズ";
inline constexpr const char* kAnalysisName = "重回帰分析（単純版）";
inline constexpr const char* kMakerName = "KVT";
inline constexpr const char* kMainCaption = "重回帰分析A（KVTーMRAシリーズ）";
// From the project's version in CMake.
inline constexpr const char* kVersion = MRA_VERSION;

}  // namespace mra
