#pragma once
// The preview of a table import: the first rows as the data file will get
// them, how the table was read (encoding and separator, or sheet), the
// header option and the row of the names (rows above it, such as a title,
// left out), and per column its counts of numbers, texts and missing cells,
// with a choice, for each category column, of indicator variables and their
// reference category. The widgets only show what the core's plan says and
// hand the user's choices back to it.

#include <functional>
#include <vector>

#include <QDialog>

#include "import/import_plan.h"
#include "import/table_reader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace mra {

// A table read, with its column counts.
struct ImportSource {
  NamedTable table;
  std::vector<ColumnSummary> summaries;
};

class ImportDialog final : public QDialog {
  Q_OBJECT

 public:
  // `reread` reads the source again with other options (another sheet, the
  // header option); it returns false, having said why, when it cannot.
  ImportDialog(QWidget* parent, const QString& sourceText, ImportSource source, TableReadOptions options,
               std::function<bool(const TableReadOptions&, ImportSource&)> reread);

  const ImportSource& Source() const { return source_; }
  const ImportChoices& Choices() const { return choices_; }
  const ImportPlan& Plan() const { return plan_; }

  // The rows the preview shows at most.
  static constexpr int kPreviewRows = 100;

 private:
  void Replan();
  void FillColumns();
  void FillPreview();
  void Reread(const TableReadOptions& wanted);

  ImportSource source_;
  TableReadOptions options_;
  std::function<bool(const TableReadOptions&, ImportSource&)> reread_;
  ImportChoices choices_;
  ImportPlan plan_;

  QLabel* format_;
  QComboBox* sheet_ = nullptr;
  QCheckBox* header_;
  QSpinBox* headerRow_;
  QTableWidget* preview_;
  QTableWidget* columns_;
  QLabel* notes_;
  QPushButton* ok_;
  bool filling_ = false;
};

}  // namespace mra
