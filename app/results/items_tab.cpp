/*
 * Builds the tables of items and of their categories one above the other in a splitter and fills
 * them from one run's summary. SetSummary replaces both tables together, so they describe the same
 * run, and takes the line under the lower table from the model just shown there. The widgets are
 * owned through Qt's parent chain; the members are plain pointers into it.
 */
#include "app/results/items_tab.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/results/result_table_model.h"
#include "app/results/result_table_view.h"
#include "tables/summary_tables.h"

namespace mra {

ItemsTab::ItemsTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tabItems"));
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("splitItems"));
  splitter->setChildrenCollapsible(false);

  auto* top = new QWidget(splitter);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  items_ = new ResultTableView("tableItems", top);
  topLayout->addLayout(HeadingWithCopy(Utf8("アイテム（レンジの大きい順）"), "cmdCopyItems", items_, top));
  topLayout->addWidget(Note("lblItemsNote", top));
  topLayout->addWidget(items_, 1);
  splitter->addWidget(top);

  auto* bottom = new QWidget(splitter);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  categories_ = new ResultTableView("tableItemCategories", bottom);
  bottomLayout->addLayout(HeadingWithCopy(Utf8("カテゴリースコア"), "cmdCopyItemCategories", categories_, bottom));
  bottomLayout->addWidget(categories_, 1);
  gaps_ = Note("lblItemGaps", bottom);
  bottomLayout->addWidget(gaps_);
  splitter->addWidget(bottom);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter);

  // The label was added without keeping a pointer, so it is looked up among the descendants by the
  // name given to Note above; the two names have to stay equal or the note gets no text.
  if (auto* note = findChild<QLabel*>(QStringLiteral("lblItemsNote"))) {
    note->setText(
        Utf8("カテゴリースコアは回帰係数（基準のカテゴリーは 0）から度数で重み付けた平均を引いたもの。"
             "偏相関係数は外的基準とアイテムのスコアの、ほかの項を固定したときの相関。"
             "数値の説明変数は概要の回帰係数の表のとおり。"));
  }
}

// The summary must not be null: both tables are built from it here.
void ItemsTab::SetSummary(const std::shared_ptr<const RunSummary>& summary) {
  items_->Show(Holding(ItemTable(*summary), summary));
  const ResultTableModel* shown = categories_->Show(Holding(ItemCategoryTable(*summary), summary));
  gaps_->setText(GapText(*shown));
  // An empty text hides the label, so it takes no room under the table.
  gaps_->setVisible(!gaps_->text().isEmpty());
}

void ItemsTab::FitColumns() {
  items_->FitColumns();
  categories_->FitColumns();
}

}  // namespace mra
