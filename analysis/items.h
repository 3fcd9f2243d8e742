#pragma once
// Items: a category column of the data file together with the indicators the
// import made of it, named "列名=カテゴリー", for all but one of its categories,
// every indicator an explanatory variable. The category without an indicator
// is the item's reference. The column itself is no explanatory variable (it
// may be the identifier); its texts say which sample is in the reference.

#include <string>
#include <vector>

#include "analysis/item_figures.h"
#include "analysis/run_summary.h"
#include "analysis/workspace.h"
#include "input/data_set.h"

namespace mra {

// An item as the names and roles show it, before its column's texts were read.
struct ItemColumns {
  std::string name;
  int column = 0;                       // the category column, 1..a
  std::vector<int> indicatorColumns;    // 1..a, in data-file order
  std::vector<std::string> categories;  // each indicator's category, same order
};

// The columns that may be items: a column that is not an explanatory or the
// dependent variable, and at least one explanatory variable named after it
// with "=" and a category, while no column so named has another role.
// `names` and `roles` hold 1..a (slot 0 unused).
std::vector<ItemColumns> ItemsByName(const std::vector<std::string>& names, const std::vector<VarRole>& roles);

// Items of a complete run, in the item columns' data-file order: those of
// `candidates` whose column texts (`texts[c][s]`, sample s = 1..N of the run
// at index s − 1) agree with the indicators in the workspace, sample by
// sample (a sample of an indicator's category has 1 there and 0 in the
// others, every other sample 0 in all), and hold exactly one other category,
// the reference.
struct RecognisedItem {
  ItemColumns columns;
  std::vector<int> modelIndexes;  // each indicator's model variable, same order
  std::string reference;
  int referenceCount = 0;
  std::vector<int> counts;  // samples per indicator
};
std::vector<RecognisedItem> RecogniseItems(const std::vector<ItemColumns>& candidates,
                                           const std::vector<std::vector<std::string>>& texts,
                                           const AnalysisWorkspace& ws, int sampleCount);

// The texts of `columns` (1..a) of the data rows `dataRows` (1..N at
// [1..N]) read from the data file again; empty when the file can no longer be
// read or differs from the one loaded.
std::vector<std::vector<std::string>> ReadColumnTexts(const DataSet& data, const std::vector<int>& columns,
                                                      const std::vector<int>& dataRows);

// Adds the items' figures to the summary of the run: category scores,
// ranges, partial correlations and generalised VIFs, the items by
// descending range.
void AddItemFigures(const AnalysisWorkspace& ws, int sampleCount, const std::vector<RecognisedItem>& items,
                    RunSummary& summary);

// The items of a complete run's data set, recognised and their figures added
// to `summary` (nothing when the run has none).
void AddItems(const AnalysisWorkspace& ws, const DataSet& data, const std::vector<int>& dataRows, RunSummary& summary);

}  // namespace mra
