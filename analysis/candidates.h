#pragma once
// The variable selection's candidates when the user names none: the numeric
// variables other than the dependent variable and the identifier. Both front
// ends offer the same (the dialog's ticks, mra-cli --select without -e).

#include <string_view>
#include <vector>

#include "input/ui_ports.h"

namespace mra {

// Which variables hold numbers, from a data file's cells: every cell that is
// not blank reads as a number (ReadDataValue), and at least one does. As a
// DataTable it watches the loader's cells and keeps none of them.
class NumericColumns final : public DataTable {
 public:
  bool KeepsCells() const override { return true; }
  void RemoveAllRows() override;
  void RemoveAllColumns() override;
  void AddColumn(std::string_view header) override;
  void AddRow(std::string_view text) override;
  void AddSubItem(std::string_view text) override;

  // One cell of variable `variable` (1..a), for cells read elsewhere.
  void Add(int variable, std::string_view text);
  // False outside 1..a.
  bool IsNumeric(int variable) const;

 private:
  enum class Seen : unsigned char { Nothing, Numbers, Other };
  std::vector<Seen> seen_;  // slot 0 unused
  int nextCell_ = 1;        // the variable of the next AddSubItem
};

// Variables 1..`variables` that are numeric and neither `dependent` nor
// `identifier` (0: none), in data-file order.
std::vector<int> DefaultCandidates(int variables, int dependent, int identifier, const NumericColumns& kinds);

}  // namespace mra
