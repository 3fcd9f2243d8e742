#pragma once
// The choice to leave out samples with gaps, and what a run tells of them.

#include <string>
#include <vector>

namespace mra {

// What a run does with a sample whose dependent or explanatory field is empty
// or not a number: refuse the run (the default), or leave the sample out.
enum class IncompleteSamples { Refuse, Exclude };

// A sample left out, as the data file holds it.
struct ExcludedSample {
  int dataRow = 0;         // its row among the data rows, from 1
  std::string identifier;  // the identifier text; empty without an identifier
};

// The most excluded samples a message lists one by one.
inline constexpr std::size_t kExcludedSamplesListed = 20;

// The notice's title: it informs, it warns of nothing.
inline constexpr const char* kExcludedSamplesTitle = "お知らせ";

// The message that tells how many samples were left out and which: their
// data rows and identifiers, at most kExcludedSamplesListed of them, then how
// many more. `remaining`: the samples the run goes on with.
std::string ExcludedSamplesMessage(const std::vector<ExcludedSample>& excluded, int remaining, bool hasIdentifier);

}  // namespace mra
