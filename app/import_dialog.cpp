/*
 * Lets the user adjust how a table is read and which columns become indicators, and recomputes the
 * result after each change. Changes are of two kinds: a reading option goes through Reread, which
 * replaces the source and clears the choices, while an indicator or reference change edits the
 * choices and goes straight to Replan. Replan derives the plan, the notes, the preview and the
 * state of the OK button; FillColumns then sets the option widgets and the column grid from the
 * stored state. FillColumns needs a current plan, so it runs after Replan. While it fills the
 * widgets, `filling_` keeps their signals from being taken for user input.
 */
#include "app/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "import/data_file_writer.h"

namespace mra {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The item has no owner until setItem hands it to a table. Clearing just the editable flag leaves
// it enabled and selectable.
QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// Column positions in the lower grid, in the order of its header labels. The last entry is the
// number of columns, 6, and has to stay last.
enum ColumnsColumn { kName, kNumbers, kTexts, kMissing, kIndicators, kReference, kColumnsColumns };

}  // namespace

// The parameters are moved into members first, so the body must read `source_` and `options_`, not
// `source` and `options`. Widgets get their first values before their signals are connected, so
// opening the dialog does not read the table again.
ImportDialog::ImportDialog(QWidget* parent, const QString& sourceText, ImportSource source, TableReadOptions options,
                           std::function<bool(const TableReadOptions&, ImportSource&)> reread)
    : QDialog(parent), source_(std::move(source)), options_(std::move(options)), reread_(std::move(reread)) {
  setObjectName(QStringLiteral("ImportDialog"));
  setWindowTitle(QStringLiteral("表の取り込み"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("表:"), new QLabel(sourceText, this));
  format_ = new QLabel(this);
  format_->setObjectName(QStringLiteral("ImportFormat"));
  // The sheet box is made for workbooks alone; for other sources `sheet_` stays null, which
  // FillColumns checks.
  if (IsWorkbook(source_.table.format.kind)) {
    sheet_ = new QComboBox(this);
    sheet_->setObjectName(QStringLiteral("ImportSheet"));
    for (const std::string& name : source_.table.format.sheets) sheet_->addItem(Text(name));
    sheet_->setCurrentText(Text(source_.table.format.sheet));
    form->addRow(QStringLiteral("シート(&S):"), sheet_);
    connect(sheet_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
      if (filling_) return;
      // Works on a copy: `options_` has to go on describing the table shown until the new read
      // succeeds.
      TableReadOptions wanted = options_;
      wanted.sheet = name.toStdString();
      Reread(wanted);
    });
  } else {
    form->addRow(QStringLiteral("読み方:"), format_);
  }
  header_ = new QCheckBox(QStringLiteral("列名あり(&H)"), this);
  header_->setObjectName(QStringLiteral("ImportHeader"));
  header_->setChecked(options_.hasHeader);
  connect(header_, &QCheckBox::toggled, this, [this](bool on) {
    if (filling_) return;
    TableReadOptions wanted = options_;
    wanted.hasHeader = on;
    // Without a header the row of names has no meaning, so it goes back to 1. With names in row 3,
    // unticking asks for no header and row 1, and ticking again later starts from row 1.
    if (!on) wanted.headerRow = 1;
    Reread(wanted);
  });
  // Office sheets often start with a title: the names may be further down.
  headerRow_ = new QSpinBox(this);
  headerRow_->setObjectName(QStringLiteral("ImportHeaderRow"));
  headerRow_->setRange(1, static_cast<int>(kMaxTableRows));
  headerRow_->setSuffix(QStringLiteral(" 行目"));
  // With tracking on, typing 12 would report 1 and then 12, and the table would be read for both.
  // Now the value is reported once the entry is finished.
  headerRow_->setKeyboardTracking(false);
  headerRow_->setToolTip(
      QStringLiteral("列名のある行 (表計算ソフトの行番号。空の行も数えます)。その上の行は取り込みません"));
  connect(headerRow_, &QSpinBox::valueChanged, this, [this](int row) {
    if (filling_) return;
    TableReadOptions wanted = options_;
    wanted.headerRow = static_cast<std::size_t>(row);
    Reread(wanted);
  });
  auto* headerLabel = new QLabel(QStringLiteral("列名の行(&R):"), this);
  headerLabel->setBuddy(headerRow_);
  auto* headerLine = new QHBoxLayout;
  headerLine->addWidget(header_);
  headerLine->addSpacing(16);
  headerLine->addWidget(headerLabel);
  headerLine->addWidget(headerRow_);
  headerLine->addStretch(1);
  form->addRow(QString(), headerLine);

  preview_ = new QTableWidget(this);
  preview_->setObjectName(QStringLiteral("ImportPreview"));
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each grid is one stop of Tab (up to a hundred rows of cells would trap
  // it); the arrows move inside, Space ticks a column's indicators.
  preview_->setTabKeyNavigation(false);
  columns_ = new QTableWidget(this);
  columns_->setObjectName(QStringLiteral("ImportColumns"));
  columns_->setColumnCount(kColumnsColumns);
  columns_->setHorizontalHeaderLabels({QStringLiteral("列名"), QStringLiteral("数値"), QStringLiteral("テキスト"),
                                       QStringLiteral("欠測"), QStringLiteral("指示変数にする"),
                                       QStringLiteral("基準カテゴリー")});
  columns_->verticalHeader()->hide();
  columns_->setTabKeyNavigation(false);
  columns_->horizontalHeader()->setStretchLastSection(true);
  // This signal also fires for the items FillColumns sets, hence the check of `filling_`. A tick
  // stores the column with the category its reference box shows at that moment; clearing the tick
  // removes the entry.
  connect(columns_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || item->column() != kIndicators) return;
    // The source column's index, stored in the item by FillColumns; it is the key used in
    // `choices_.indicators`.
    const auto c = static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong());
    if (item->checkState() == Qt::Checked) {
      const auto* reference = qobject_cast<QComboBox*>(columns_->cellWidget(item->row(), kReference));
      choices_.indicators[c] = reference != nullptr ? reference->currentText().toStdString() : std::string();
    } else {
      choices_.indicators.erase(c);
    }
    Replan();
  });
  notes_ = new QLabel(this);
  notes_->setObjectName(QStringLiteral("ImportNotes"));
  notes_->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QStringLiteral("取り込む(&I)…"), QDialogButtonBox::AcceptRole);
  ok_->setObjectName(QStringLiteral("ImportOK"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("ImportCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Rows as high as a line of text: the preview shows as many as it can.
  const int rowHeight = fontMetrics().height() + 6;
  preview_->verticalHeader()->setDefaultSectionSize(rowHeight);
  columns_->verticalHeader()->setDefaultSectionSize(rowHeight + 4);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(
      new QLabel(QStringLiteral("データファイルに書き込まれる形 (先頭の %1 行まで):").arg(kPreviewRows), this));
  // Stretch 3 here and 2 for the columns' grid: spare height is shared out three fifths to two
  // fifths.
  layout->addWidget(preview_, 3);
  layout->addWidget(new QLabel(QStringLiteral("列:"), this));
  layout->addWidget(columns_, 2);
  layout->addWidget(notes_);
  layout->addWidget(buttons);
  resize(780, 640);
  // The columns' grid right after the preview, whatever was made between.
  setTabOrder(preview_, columns_);

  // Replan comes first because FillColumns takes the column names from `plan_`.
  Replan();
  FillColumns();
}

// Reads into a separate source, so a failure leaves the table, options and choices as they were.
// On success all three are replaced before the plan is made again.
void ImportDialog::Reread(const TableReadOptions& wanted) {
  ImportSource fresh;
  if (!reread_ || !reread_(wanted, fresh)) {
    // The options go back to those of the table shown.
    FillColumns();
    return;
  }
  options_ = wanted;
  source_ = std::move(fresh);
  // Choices are keyed by column index and hold category texts. Kept for another sheet or header
  // row, they could point at a different column or at a category that does not exist there.
  choices_ = {};
  Replan();
  FillColumns();
}

// Call this after any change to `source_` or `choices_`; the plan is always built anew from them.
// It leaves the columns' grid alone, so a tick or a reference change does not rebuild the widget
// that is sending the signal.
void ImportDialog::Replan() {
  plan_ = PlanImport(source_.table, source_.summaries, choices_);
  const TableFormat& f = source_.table.format;
  if (f.kind == TableKind::Text) {
    format_->setText(QStringLiteral("文字コード %1、区切り %2")
                         .arg(Text(EncodingText(f.encoding)), Text(SeparatorText(f.separator))));
  } else if (f.kind == TableKind::Pasted) {
    format_->setText(QStringLiteral("貼り付けたセル (区切り タブ)"));
  }
  QStringList notes;
  notes << QStringLiteral("%1 行、%2 変数").arg(plan_.rows).arg(plan_.columns.size());
  if (!plan_.error.empty()) notes << Text(plan_.error);
  for (const std::string& note : plan_.notes) notes << Text(note);
  notes_->setText(notes.join(QLatin1Char('\n')));
  // A plan with an error cannot be accepted, so a caller that sees the dialog accepted gets a plan
  // without one.
  ok_->setEnabled(plan_.error.empty());
  FillPreview();
}

void ImportDialog::FillPreview() {
  preview_->clear();
  preview_->setColumnCount(static_cast<int>(plan_.columns.size()));
  QStringList headers;
  for (const ImportColumn& column : plan_.columns) headers << Text(column.name);
  preview_->setHorizontalHeaderLabels(headers);
  // With an error the headings stay visible but no rows are asked for, and rows of an earlier plan
  // are removed.
  if (!plan_.error.empty()) {
    preview_->setRowCount(0);
    return;
  }
  const auto rows = ImportedRows(source_.table, plan_, 0, kPreviewRows);
  preview_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t k = 0; k < rows[r].size(); ++k) {
      preview_->setItem(static_cast<int>(r), static_cast<int>(k), ReadOnlyItem(Text(rows[r][k])));
    }
  }
  preview_->resizeColumnsToContents();
}

// Sets the option widgets back to the state held in the members, which is also how a failed reread
// undoes what the user changed on screen.
void ImportDialog::FillColumns() {
  filling_ = true;
  if (sheet_ != nullptr) sheet_->setCurrentText(Text(source_.table.format.sheet));
  header_->setChecked(options_.hasHeader);
  headerRow_->setValue(static_cast<int>(options_.headerRow));
  headerRow_->setEnabled(options_.hasHeader);
  const std::size_t n = source_.table.names.size();
  columns_->clearContents();
  columns_->setRowCount(static_cast<int>(n));
  // The names as the data file gets them, without the indicators.
  std::vector<std::string> names(n);
  for (const ImportColumn& column : plan_.columns) {
    // Indicator columns name the source column they come from, so without this test their names
    // would overwrite its own. A source column with no other entry in the plan keeps a blank name.
    if (!column.indicator) names[column.source] = column.name;
  }
  for (std::size_t c = 0; c < n; ++c) {
    const auto row = static_cast<int>(c);
    const ColumnSummary& s = source_.summaries[c];
    columns_->setItem(row, kName, ReadOnlyItem(Text(names[c])));
    columns_->setItem(row, kNumbers, ReadOnlyItem(QString::number(s.numbers)));
    columns_->setItem(row, kTexts, ReadOnlyItem(QString::number(s.texts)));
    columns_->setItem(row, kMissing, ReadOnlyItem(QString::number(s.missing)));
    // Such a column gets a plain blank cell without a check box and no reference box, so it cannot
    // enter the choices.
    if (!s.IsCategory()) {
      columns_->setItem(row, kIndicators, ReadOnlyItem(QString()));
      continue;
    }
    auto* check = new QTableWidgetItem(QStringLiteral("%1 カテゴリー").arg(s.categories.size()));
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    check->setCheckState(choices_.indicators.contains(c) ? Qt::Checked : Qt::Unchecked);
    check->setData(Qt::UserRole, static_cast<qulonglong>(c));
    columns_->setItem(row, kIndicators, check);
    auto* reference = new QComboBox(columns_);
    reference->setObjectName(QStringLiteral("ImportReference%1").arg(c + 1));
    // Filled before the signal is connected, since the first item added becomes the current one
    // and would report a change. The first category is thus the starting reference.
    for (const std::string& category : s.categories) reference->addItem(Text(category));
    connect(reference, &QComboBox::currentTextChanged, this, [this, c](const QString& text) {
      if (filling_) return;
      auto it = choices_.indicators.find(c);
      // For an unticked column there is nothing to update yet. With categories A, B and C, picking
      // B first changes nothing, ticking then stores B, and picking C afterwards replaces it and
      // makes a new plan.
      if (it == choices_.indicators.end()) return;
      it->second = text.toStdString();
      Replan();
    });
    columns_->setCellWidget(row, kReference, reference);
  }
  columns_->resizeColumnsToContents();
  // Has to follow the last change to the widgets; cleared earlier, the remaining changes would
  // count as user input.
  filling_ = false;
}

}  // namespace mra
