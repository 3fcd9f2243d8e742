/*
 * Feeds a table model with columns, rows and cells, then reads them back through the Qt model
 * interface and through CellText. The calls have an order: AddRow begins a row with its first
 * cell, and each AddSubItem after it appends to the row begun last. Views learn of changes through
 * model resets, which a LoadScope gathers into one. Two larger tables of random texts, drawn from
 * fixed seeds, run over several storage blocks to show that no text is cut or mixed up at a
 * border.
 */
#include "app/data_table_model.h"

#include <random>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "gui_support.h"
#include "input/loader.h"
#include "support/recorders.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::RecordingMessages;
using testing::TempDir;

// The rows as the view would show them: every column of every row.
std::vector<std::vector<std::string>> Shown(const DataTableModel& model) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < model.rowCount(); ++r) {
    std::vector<std::string> row;
    // An invalid QVariant turns into an empty string here, so a missing cell and an empty one look
    // the same in the result.
    for (int c = 0; c < model.columnCount(); ++c) row.push_back(model.data(model.index(r, c)).toString().toStdString());
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Headers(const DataTableModel& model) {
  std::vector<std::string> headers;
  for (int c = 0; c < model.columnCount(); ++c) {
    headers.push_back(model.headerData(c, Qt::Horizontal).toString().toStdString());
  }
  return headers;
}

TEST(DataTableModel, ShowsWhatTheLoaderAddsFromAFile) {
  TempDir dir;
  // The file declares three variables, their names and four rows. Rows need not match that width:
  // "B,2.5,3,9" loses its fourth field and becomes " 2", "B", "2.5", "3", while "C" is filled up
  // with empty cells. The first column, "No", is not in the file.
  const std::string path =
      dir.Write("d.csv", CrLfLines({"sample,3", "name", "x1", "y", "n,4", "A,1.5,2", "B,2.5,3,9", "C", "D,4,5"}));
  DataTableModel model;
  DataSet data;
  RecordingMessages messages;
  {
    DataTableModel::LoadScope scope(model);
    ASSERT_TRUE(LoadDataFile(path, model, data, messages));
  }
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(Headers(model), (std::vector<std::string>{"No", "name", "x1", "y"}));
  EXPECT_EQ(Shown(model),
            (std::vector<std::vector<std::string>>{
                {" 1", "A", "1.5", "2"}, {" 2", "B", "2.5", "3"}, {" 3", "C", "", ""}, {" 4", "D", "4", "5"}}));
}

TEST(DataTableModel, KeepsJapaneseTextsIntact) {
  DataTableModel model;
  model.AddColumn("No");
  model.AddColumn("身長（cm）");
  model.AddRow(" 1");
  model.AddSubItem("ﾃｽﾄ・値");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("身長（cm）"));
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("ﾃｽﾄ・値"));
}

TEST(DataTableModel, AnswersNothingOutsideTheTable) {
  DataTableModel model;
  model.AddColumn("No");
  model.AddColumn("a");
  model.AddRow(" 1");  // no sub-item: the row is short
  model.AddRow(" 2");
  model.AddSubItem("x");
  model.AddSubItem("beyond the columns");
  // QString treats null and empty as equal, so these checks do not tell a missing cell from an
  // empty one.
  EXPECT_EQ(model.CellText(0, 1), QString());
  EXPECT_EQ(model.CellText(1, 1), QStringLiteral("x"));
  EXPECT_EQ(model.data(model.index(1, 2)), QVariant());  // a third cell exists, a third column does not
  EXPECT_EQ(model.CellText(1, 2), QStringLiteral("beyond the columns"));
  EXPECT_EQ(model.CellText(2, 0), QString());
  EXPECT_EQ(model.CellText(-1, 0), QString());
  EXPECT_EQ(model.CellText(0, -1), QString());
  EXPECT_EQ(model.headerData(2, Qt::Horizontal), QVariant());
  EXPECT_EQ(model.headerData(-1, Qt::Horizontal), QVariant());
  EXPECT_EQ(model.headerData(0, Qt::Vertical), QVariant());
  // The text is given for display only; an edit role gets an invalid variant even for a cell that
  // exists.
  EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole), QVariant());
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);  // a table, not a tree
}

TEST(DataTableModel, CellsAtTheEndOfAStorageBlockKeepTheirTexts) {
  // The texts are stored in blocks of 1 MiB: fill one to its last byte but one.
  const std::string almostABlock((1u << 20) - 1, 'a');
  DataTableModel model;
  model.AddColumn("No");
  model.AddColumn("v1");
  model.AddColumn("v2");
  // This text is 1,048,575 bytes long, so the row begins in one block and its third cell has to be
  // stored in another. The first two cells must still read correctly after that move.
  model.AddRow(almostABlock);
  model.AddSubItem("");   // empty, at the very end of the block
  model.AddSubItem("x");  // does not fit any more
  model.AddRow("");
  model.AddSubItem("y");
  EXPECT_EQ(model.CellText(0, 0).size(), static_cast<qsizetype>(almostABlock.size()));
  EXPECT_EQ(model.CellText(0, 1), QString());
  EXPECT_EQ(model.CellText(0, 2), QStringLiteral("x"));
  EXPECT_EQ(model.CellText(1, 0), QString());
  EXPECT_EQ(model.CellText(1, 1), QStringLiteral("y"));
  // The second row got two cells for three columns, so its last one must be empty and not pick up
  // the "x" of the row above.
  EXPECT_EQ(model.CellText(1, 2), QString());
}

TEST(DataTableModel, ManyCellsOfEveryLengthComeBackUnchanged) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 3000);
  std::vector<std::vector<std::string>> rows(1500);
  DataTableModel model;
  for (int c = 0; c < 4; ++c) model.AddColumn("c");
  for (auto& row : rows) {
    for (int c = 0; c < 4; ++c) {
      // Two separate draws: the first makes about one cell in five empty (600 of 3001 values), the
      // second gives the length of the others. With some 1200 bytes a cell on average, 6000 cells
      // fill several blocks.
      const int n = length(random) < 600 ? 0 : length(random);  // many empty cells
      // The letter follows from the length, for example 27 gives 'b', so a text swapped with one
      // of another length shows up clearly.
      row.push_back(std::string(static_cast<std::size_t>(n), static_cast<char>('a' + (n % 26))));
      if (c == 0) {
        model.AddRow(row.back());
      } else {
        model.AddSubItem(row.back());
      }
    }
  }
  ASSERT_EQ(model.rowCount(), 1500);
  for (int r = 0; r < 1500; ++r) {
    for (int c = 0; c < 4; ++c) {
      // ASSERT ends the test at the first wrong cell instead of printing thousands of long texts.
      ASSERT_EQ(model.CellText(r, c).toStdString(), rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
          << r << "," << c;
    }
  }
}

// Rows of many cells, so that rows begun near a block's end move whole to the
// next block; a row given at once reads the same as one given cell by cell.
TEST(DataTableModel, RowsGivenAtOnceOrCellByCellReadTheSameAcrossBlocks) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> length(0, 200);
  DataTableModel byCell;
  DataTableModel byRow;
  for (int c = 0; c < 301; ++c) {
    byCell.AddColumn("c");
    byRow.AddColumn("c");
  }
  std::vector<std::vector<std::string>> rows(400);
  for (auto& row : rows) {
    // 301 cells of about 100 bytes make a row of some 30,000 bytes, so a block holds roughly 35
    // rows and the 400 rows cross many borders.
    for (int c = 0; c < 301; ++c) row.push_back(std::string(static_cast<std::size_t>(length(random)), 'x'));
    byCell.AddRow(row[0]);
    for (std::size_t c = 1; c < row.size(); ++c) byCell.AddSubItem(row[c]);
    // These are the 299 cells from column 1 to column 299, as row[0] is passed separately. The
    // vector of views ends with each turn of the loop, while the strings it points to stay in rows
    // until the checks are done.
    const std::vector<std::string_view> cells(row.begin() + 1, row.end() - 1);  // the last cell left out
    byRow.AddRowWithCells(row[0], cells);
  }
  for (int r = 0; r < 400; ++r) {
    for (int c = 0; c < 301; ++c) {
      const std::string& text = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      ASSERT_EQ(byCell.CellText(r, c).toStdString(), text) << r << "," << c;
      ASSERT_EQ(byRow.CellText(r, c).toStdString(), c == 300 ? std::string() : text) << r << "," << c;
    }
  }
}

TEST(DataTableModel, ASubItemBeforeAnyRowIsDropped) {
  DataTableModel model;
  model.AddColumn("No");
  // With no row to belong to, the text must vanish and not wait for the next AddRow, which would
  // put it in column 1.
  model.AddSubItem("orphan");
  model.AddRow(" 1");
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.CellText(0, 0), QStringLiteral(" 1"));
  EXPECT_EQ(model.CellText(0, 1), QString());
}

TEST(DataTableModel, RemovingRowsKeepsColumnsAndTheOtherWayRound) {
  DataTableModel model;
  model.AddColumn("No");
  model.AddRow(" 1");
  model.RemoveAllRows();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 1);
  model.AddRow(" 1");
  model.RemoveAllColumns();
  EXPECT_EQ(model.columnCount(), 0);
  EXPECT_EQ(model.rowCount(), 1);
  // CellText does not depend on the column count: the row keeps its text and can be read with no
  // columns left.
  EXPECT_EQ(model.CellText(0, 0), QStringLiteral(" 1"));
}

TEST(DataTableModel, ALoadIsOneResetForTheViews) {
  DataTableModel model;
  QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  {
    DataTableModel::LoadScope outer(model);
    model.RemoveAllRows();
    model.RemoveAllColumns();
    {
      // Scopes nest. The end of the inner one must not announce anything, since the outer load is
      // still running; only the outermost scope closes the reset.
      DataTableModel::LoadScope inner(model);
      model.AddColumn("No");
    }
    for (int i = 1; i <= 100; ++i) model.AddRow(std::to_string(i));
    EXPECT_EQ(reset.count(), 0);
  }
  EXPECT_EQ(aboutToReset.count(), 1);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 100);
}

TEST(DataTableModel, AnOperationOutsideALoadStillTellsTheViews) {
  DataTableModel model;
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  model.AddColumn("No");
  model.AddRow(" 1");
  // Without a scope each operation is a reset of its own: one for the column and one for the row.
  EXPECT_EQ(reset.count(), 2);
}

TEST(DataTableModel, IsReadOnly) {
  DataTableModel model;
  model.AddColumn("No");
  model.AddRow(" 1");
  const Qt::ItemFlags flags = model.flags(model.index(0, 0));
  EXPECT_TRUE(flags.testFlag(Qt::ItemIsEnabled));
  EXPECT_FALSE(flags.testFlag(Qt::ItemIsEditable));
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x")));
  EXPECT_EQ(model.CellText(0, 0), QStringLiteral(" 1"));
}

}  // namespace
}  // namespace mra
