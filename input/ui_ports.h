#pragma once
// The narrow interfaces through which the core reaches its front end: the
// data table that the loader fills and the message boxes it shows. The
// desktop program implements them with widgets, the command line with text,
// the tests with recorders.

#include <span>
#include <string>
#include <string_view>

namespace mra {

enum class MessageIcon { Stop, Exclamation, Information };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // A modal message with an OK button only; returns when it has been closed.
  virtual void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) = 0;
};

// The five operations of the main window's data table, and whether it keeps
// the cells at all. A row's cells after the ones added to it are empty: the
// loader adds only the fields a line has, however many columns there are.
class DataTable {
 public:
  virtual ~DataTable() = default;
  // False: AddSubItem would throw its text away, so the loader does not cut
  // the rows into fields (it still adds the rows with their texts).
  virtual bool KeepsCells() const = 0;
  virtual void RemoveAllRows() = 0;
  virtual void RemoveAllColumns() = 0;
  virtual void AddColumn(std::string_view header) = 0;
  virtual void AddRow(std::string_view text) = 0;
  // Adds a cell to the row added last.
  virtual void AddSubItem(std::string_view text) = 0;
  // A row and its cells at once, the same as AddRow and one AddSubItem per
  // cell; a table that stores cells may take them in one step.
  virtual void AddRowWithCells(std::string_view text, std::span<const std::string_view> cells) {
    AddRow(text);
    for (const std::string_view cell : cells) AddSubItem(cell);
  }
};

// A table that keeps nothing, for callers that show no data.
class DiscardingTable final : public DataTable {
 public:
  bool KeepsCells() const override { return false; }
  void RemoveAllRows() override {}
  void RemoveAllColumns() override {}
  void AddColumn(std::string_view /*header*/) override {}
  void AddRow(std::string_view /*text*/) override {}
  void AddSubItem(std::string_view /*text*/) override {}
};

}  // namespace mra
