#pragma once
// The worked example of the report: three samples, y = 2, 4, 9 and
// x1 = 1, 3, 5, the dependent variable first. Its first sections are worked
// by hand (mean 5 and 3, variance 13 and 4, covariance 7, correlation
// 7 / sqrt(13 * 4) = .97073), so the tests of the statistics stage and of the
// whole run compare with the one transcription here.

#include <string>
#include <vector>

namespace mra::testing {

inline std::vector<std::string> WorkedExampleNames() { return {"y", "x1"}; }

// Column by column, as a workspace holds them.
inline std::vector<std::vector<double>> WorkedExampleColumns() { return {{2, 4, 9}, {1, 3, 5}}; }

// Row by row, as the data file holds them.
inline std::vector<std::string> WorkedExampleRows() { return {"2,1", "4,3", "9,5"}; }

// The report's title and basic statistics.
inline std::vector<std::string> WorkedExampleStatisticsSection() {
  return {
      "重回帰分析（単純版）　分析結果",
      "",
      "【基本統計量】",
      "",
      "サンプル数, 3",
      "",
      "変数,変数名,平均,分散,標準偏差,最小,最大",
      "x( 1),y,5.,13.,3.606,2.,9.",
      "x( 2),x1,3.,4.,2.,1.,5.",
      "",
      "相関係数行列",
      "",
      "var,x( 1),x( 2)",
      "x( 1),1.",
      "x( 2),.97073,1.",
      "",
      "共分散行列",
      "",
      "var,x( 1),x( 2)",
      "x( 1),13.",
      "x( 2),7.,4.",
  };
}

// The model section that follows it, its blank line first.
inline std::vector<std::string> WorkedExampleModelSection() {
  return {"", "推計モデル", "", "従属変数,X(1),y", "説明変数,X( 2)", ",x1"};
}

}  // namespace mra::testing
