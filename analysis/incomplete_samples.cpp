/*
 * Composes the Japanese notice on samples dropped for gaps as one string, each further line led by
 * its newline so none trails.
 */
#include "analysis/incomplete_samples.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mra {

std::string ExcludedSamplesMessage(const std::vector<ExcludedSample>& excluded, int remaining, bool hasIdentifier) {
  std::string text = "欠測値（空欄または数値でない値）のあるサンプル " + std::to_string(excluded.size()) +
                     " 個を除いて分析します。分析するサンプルは " + std::to_string(remaining) + " 個です。\n" +
                     "除いたサンプル（No はデータの行番号）:";
  const std::size_t listed = std::min(excluded.size(), kExcludedSamplesListed);
  for (std::size_t k = 0; k < listed; ++k) {
    text += "\nNo " + std::to_string(excluded[k].dataRow);
    // The flag decides, not the text: a blank identifier still shows as 「」.
    if (hasIdentifier) text += "「" + excluded[k].identifier + "」";
  }
  // With 23 excluded, 20 are listed and this adds 3; with 20 or fewer it is absent.
  if (listed < excluded.size()) text += "\nほか " + std::to_string(excluded.size() - listed) + " 個";
  return text;
}

}  // namespace mra
