#pragma once
// The figures of one item of a run: a category column whose indicators are
// all explanatory variables, shown as 数量化I類 presents it.

#include <string>
#include <vector>

#include "analysis/figure.h"

namespace mra {

struct ItemCategoryFigures {
  std::string name;  // the category's text in the item's column
  int count = 0;     // samples of the run in it
  bool isReference = false;
  int modelIndex = 0;  // the indicator's model variable; 0 for the reference
  Figure coefficient;  // the indicator's coefficient; 0 for the reference
  // The coefficient less the count-weighted mean of the item's coefficients
  // (the reference's 0 included), so that the scores' weighted mean is 0.
  Figure score;
};

struct ItemFigures {
  std::string name;                             // the category column's name
  std::vector<ItemCategoryFigures> categories;  // the reference first, then the indicators in data-file order
  int df = 0;                                   // its indicators
  Figure range;                                 // largest score less the smallest
  // Partial correlation of the dependent variable and the item's scores,
  // with every other term (an item by its scores, a numeric variable as it
  // is) held fixed: the correlation matrix of the dependent variable and the
  // terms' parts of the fitted values, inverted.
  Figure partialCorrelation;
  // Fox and Monette's generalised VIF of the item's indicators together, and
  // GVIF^(1/(2·df)), comparable with the square root of a one-column VIF.
  Figure gvif, gvifRoot;
};

}  // namespace mra
