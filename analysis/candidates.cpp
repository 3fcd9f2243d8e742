/*
 * Sorts data columns into numeric or not while their cells stream past, keeping one state per
 * column instead of the cells, then lists the numeric ones as candidates.
 */
#include "analysis/candidates.h"

#include "analysis/data_value.h"

namespace mra {

void NumericColumns::RemoveAllRows() {
  for (Seen& s : seen_) s = Seen::Nothing;
}

void NumericColumns::RemoveAllColumns() { seen_.clear(); }

void NumericColumns::AddColumn(std::string_view /*header*/) {
  // The first column is the row numbers' ("No"): it takes slot 0.
  seen_.push_back(Seen::Nothing);
}

void NumericColumns::AddRow(std::string_view /*text*/) { nextCell_ = 1; }

void NumericColumns::AddSubItem(std::string_view text) { Add(nextCell_++, text); }

void NumericColumns::Add(int variable, std::string_view text) {
  // With three variables seen_ has four slots, so a row's surplus fourth cell is dropped here.
  if (variable < 1 || static_cast<std::size_t>(variable) >= seen_.size()) return;
  Seen& s = seen_[static_cast<std::size_t>(variable)];
  // Other is final until the rows are removed: after the cells 1, x, 2 the variable stays
  // non-numeric.
  if (s == Seen::Other) return;
  switch (ReadDataValue(text).status) {
    case DataValueStatus::Number:
      s = Seen::Numbers;
      break;
    case DataValueStatus::Empty:  // a gap: the variable may still be numeric
      break;
    case DataValueStatus::NotANumber:
    case DataValueStatus::OutOfRange:
      s = Seen::Other;
      break;
  }
}

bool NumericColumns::IsNumeric(int variable) const {
  // A column of blanks alone is still Nothing, so it does not count as numeric.
  return variable >= 1 && static_cast<std::size_t>(variable) < seen_.size() &&
         seen_[static_cast<std::size_t>(variable)] == Seen::Numbers;
}

std::vector<int> DefaultCandidates(int variables, int dependent, int identifier, const NumericColumns& kinds) {
  std::vector<int> candidates;
  for (int i = 1; i <= variables; ++i) {
    // An identifier of 0 excludes nothing, since i starts at 1.
    if (i != dependent && i != identifier && kinds.IsNumeric(i)) candidates.push_back(i);
  }
  return candidates;
}

}  // namespace mra
