#pragma once
// The results window's tab 変数選択: every step of the last variable
// selection (or the best model of every size), the chosen variables with
// their figures, the candidates left out and why, and the button that runs
// the ordinary analysis with exactly the chosen variables.

#include <functional>
#include <memory>

#include <QWidget>

#include "analysis/selection_run.h"

class QLabel;
class QPushButton;

namespace mra {

class ResultTableView;

class SelectionTab final : public QWidget {
  Q_OBJECT

 public:
  // `analyse` runs when 「この変数で分析する」 is pressed.
  SelectionTab(std::shared_ptr<const SelectionRun> selection, std::function<void()> analyse, QWidget* parent = nullptr);

  bool Shows(const std::shared_ptr<const SelectionRun>& selection) const { return selection_ == selection; }
  const SelectionRun* Selection() const { return selection_.get(); }
  // The significant digits of the chosen model's figures (report/window_text.h,
  // kAllDigits for every one), as 表示桁数 sets them for the tables.
  void SetDigits(int digits);

 private:
  std::shared_ptr<const SelectionRun> selection_;
  ResultTableView* steps_ = nullptr;
  ResultTableView* chosen_ = nullptr;
  QLabel* figures_ = nullptr;
  int digits_ = 15;
};

// How the selection was made, in words: "変数増減法（偏F値、F-in 2、F-out 2）".
QString SelectionMethodText(const SelectionSettings& settings);

}  // namespace mra
