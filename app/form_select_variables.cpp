/*
 * Lets the user pick a dependent variable, an identifier, candidate variables and a search method,
 * then runs the variable selection on them. The constructor fills the widgets from the data set
 * and connects them so that roles, candidates and F limits stay consistent with each other. OnOK
 * turns the widgets' positions back into 1-based variable numbers, checks them, runs the selection
 * with a progress display and keeps the result before it accepts. The running_ flag guards that
 * stretch, during which the dialog can neither start again nor close. List positions carry meaning
 * throughout: candidate row i is variable i + 1.
 */
#include "app/form_select_variables.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "analysis/run_checks.h"
#include "app/common/app_icon.h"
#include "app/common/progress_run.h"
#include "app/common/qt_text.h"
#include "input/loader.h"

namespace mra {

namespace {

// The items of the two combo boxes, in the order SelectionSearch and
// SelectionCriterion list them.
constexpr const char* kSearches[] = {"変数増減法（変数なしから）", "変数増加法（変数なしから）",
                                     "変数減少法（すべての候補から）", "すべての組み合わせ（候補 20 個まで）"};
// Both arrays are read by position: the combo index is cast straight to the enum, so a changed
// order here or there would silently select another method.
constexpr const char* kCriteria[] = {"偏F値", "AIC", "BIC", "自由度調整済み決定係数"};

// The buddy link is what makes the label's & key move the focus to the field beside it.
QLabel* AddLabel(QGridLayout* grid, int row, const char* text, QWidget* buddy) {
  auto* label = new QLabel(Utf8(text));
  label->setBuddy(buddy);
  grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// The dialog's words for what is wrong with the roles, in the order it asks
// about them; nullptr when nothing is.
const char* RoleWarning(const std::vector<RoleProblem>& problems) {
  struct Worded {
    RoleFault fault;
    const char* text;
  };
  static constexpr Worded kOrder[] = {
      {RoleFault::NoDependent, "外的基準が選択されていません。"},
      {RoleFault::NoExplanatory, "候補の説明変数が選択されていません。"},
      {RoleFault::DependentIsExplanatory,
       "外的基準に選んだ変数が候補の説明変数にも選ばれています。候補から外してください。"},
      {RoleFault::DependentIsIdentifier, "外的基準と識別名に同じ変数が選ばれています。別の変数を選んでください。"},
  };
  // The outer loop walks the table, not the problems found, so the table's order decides which
  // warning wins when several apply. A fault without a row here yields nullptr, which OnOK takes
  // as nothing wrong.
  for (const Worded& worded : kOrder) {
    for (const RoleProblem& problem : problems) {
      if (problem.fault == worded.fault) return worded.text;
    }
  }
  return nullptr;
}

// Greys out one entry without removing it, so the indexes of the others still match their enum
// values. Only the enabled bit changes; the item's other flags are kept.
void SetItemEnabled(QComboBox* combo, int index, bool enabled) {
  auto* model = qobject_cast<QStandardItemModel*>(combo->model());
  if (model == nullptr) return;
  QStandardItem* item = model->item(index);
  item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

}  // namespace

FormSelectVariables::FormSelectVariables(DataSet& dataSet, const NumericColumns& kinds, MessageSink& messages,
                                         QWidget* parent)
    : QDialog(parent), data_(dataSet), messages_(messages) {
  setObjectName(QStringLiteral("FormSelectVariables"));
  setWindowTitle(Utf8("変数選択"));
  setWindowIcon(ApplicationIcon());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* grid = new QGridLayout;
  dependent_ = new QComboBox;
  dependent_->setObjectName(QStringLiteral("cboDependent"));
  identifier_ = new QComboBox;
  identifier_->setObjectName(QStringLiteral("cboIdentifier"));
  candidates_ = new QListWidget;
  candidates_->setObjectName(QStringLiteral("lstCandidates"));
  search_ = new QComboBox;
  search_->setObjectName(QStringLiteral("cboSearch"));
  criterion_ = new QComboBox;
  criterion_->setObjectName(QStringLiteral("cboCriterion"));
  fIn_ = new QLineEdit(QStringLiteral("2"));
  fIn_->setObjectName(QStringLiteral("txtFIn"));
  fOut_ = new QLineEdit(QStringLiteral("2"));
  fOut_->setObjectName(QStringLiteral("txtFOut"));

  AddLabel(grid, 0, "外的基準(&D)", dependent_);
  grid->addWidget(dependent_, 0, 1);
  AddLabel(grid, 1, "識別名(&I)", identifier_);
  grid->addWidget(identifier_, 1, 1);
  QLabel* candidatesLabel = AddLabel(grid, 2, "候補の説明変数(&E)", candidates_);
  grid->setAlignment(candidatesLabel, Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(candidates_, 2, 1);
  AddLabel(grid, 3, "方法(&M)", search_);
  grid->addWidget(search_, 3, 1);
  AddLabel(grid, 4, "基準(&C)", criterion_);
  grid->addWidget(criterion_, 4, 1);
  auto* limits = new QHBoxLayout;
  auto* fInLabel = new QLabel(Utf8("取り込み F-in(&N)"));
  fInLabel->setBuddy(fIn_);
  auto* fOutLabel = new QLabel(Utf8("除去 F-out(&U)"));
  fOutLabel->setBuddy(fOut_);
  // Wide enough for eight characters such as 0000.000, plus one line height to spare for the
  // field's frame and margins.
  const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + fontMetrics().height();
  fIn_->setFixedWidth(fieldWidth);
  fOut_->setFixedWidth(fieldWidth);
  limits->addWidget(fInLabel);
  limits->addWidget(fIn_);
  limits->addSpacing(fontMetrics().height());
  limits->addWidget(fOutLabel);
  limits->addWidget(fOut_);
  limits->addStretch();
  AddLabel(grid, 5, "F値の基準", fIn_);
  grid->addLayout(limits, 5, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);

  auto* note =
      new QLabel(Utf8("候補は最初、外的基準と識別名以外の数値の変数（空欄を除くすべての値が数値の変数）です。"
                      "OK で変数選択を行います（レポートは作成しません）。選んだ変数での分析は、"
                      "結果ウィンドウの「この変数で分析する」で行えます。"));
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  QPushButton* cancel = buttons->addButton(Utf8("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(ok, &QPushButton::clicked, this, &FormSelectVariables::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addWidget(note);
  layout->addWidget(buttons);

  // A negative count becomes 0: the loop below then adds no variables and the dependent combo is
  // left without a selection.
  const int count = std::max<int>(0, data_.m_varCount);
  // The 1 and 0 are the roles the dialog opens with, variable 1 as dependent and no identifier;
  // they must agree with the current indexes set further down.
  const std::vector<int> ticked = DefaultCandidates(count, 1, 0, kinds);
  // This extra first entry shifts the identifier combo by one: its entry i is variable i, while
  // entry i of the dependent combo is variable i + 1.
  identifier_->addItem(Utf8("（なし）"));
  // Names are read from index 1. A variable without a name still gets an empty entry in all three
  // lists, as skipping it would shift the rows after it to the wrong variables.
  for (int i = 1; i <= count; ++i) {
    const QString name =
        static_cast<std::size_t>(i) < data_.m_varNames.size() ? QString::fromStdString(data_.m_varNames[i]) : QString();
    dependent_->addItem(name);
    identifier_->addItem(name);
    // Constructing the item with the list as parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(name, candidates_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The numeric variables but the first (the dependent one to begin with):
    // a text column such as the stores' names would only fail the selection.
    item->setCheckState(std::find(ticked.begin(), ticked.end(), i) != ticked.end() ? Qt::Checked : Qt::Unchecked);
  }
  candidates_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* all = new QAction(Utf8("すべて選択(&A)"), candidates_);
  connect(all, &QAction::triggered, this, [this] {
    for (int i = 0; i < candidates_->count(); ++i) candidates_->item(i)->setCheckState(Qt::Checked);
  });
  auto* none = new QAction(Utf8("すべて解除(&N)"), candidates_);
  connect(none, &QAction::triggered, this, [this] {
    for (int i = 0; i < candidates_->count(); ++i) candidates_->item(i)->setCheckState(Qt::Unchecked);
  });
  candidates_->addAction(all);
  candidates_->addAction(none);
  // Set before the role handlers are connected, because they take the combo's current index as the
  // previous choice to start from.
  dependent_->setCurrentIndex(count > 0 ? 0 : -1);
  identifier_->setCurrentIndex(0);
  for (const char* text : kSearches) search_->addItem(Utf8(text));
  for (const char* text : kCriteria) criterion_->addItem(Utf8(text));
  // The dependent variable and the identifier are no candidates of their
  // own: choosing one unchecks it, and the one it replaces gets back the
  // check it had before. `offset`: the combo's entry of variable 1.
  auto keepOutOfCandidates = [this](QComboBox* role, int offset, bool firstChecked) {
    // Each connection holds its own copy of previous and previousChecked, which the mutable lambda
    // updates from call to call. When the dependent variable goes from 1 to 3, previous is 0 and
    // now is 2: row 0 gets its old check back, then row 2's check is remembered and cleared.
    connect(role, &QComboBox::currentIndexChanged, this,
            [this, offset, previous = role->currentIndex() - offset, previousChecked = firstChecked](int now) mutable {
              // From combo entry to candidate row: with offset 1, identifier entry 3 becomes row
              // 2, and the "none" entry becomes -1, which both range checks below skip.
              now -= offset;
              if (previous >= 0 && previous < candidates_->count()) {
                candidates_->item(previous)->setCheckState(previousChecked ? Qt::Checked : Qt::Unchecked);
              }
              if (now >= 0 && now < candidates_->count()) {
                // The check must be read before the next line clears it, or there would be nothing
                // to restore later.
                previousChecked = candidates_->item(now)->checkState() == Qt::Checked;
                candidates_->item(now)->setCheckState(Qt::Unchecked);
              }
              previous = now;
            });
  };
  // Variable 1 starts unchecked because it is the dependent one, so its row cannot tell what to
  // restore; it gets a check back only if it is numeric.
  keepOutOfCandidates(dependent_, 0, kinds.IsNumeric(1));
  // The identifier starts at "none", so there is no row to restore at first and the false is
  // replaced before it could be used.
  keepOutOfCandidates(identifier_, 1, false);
  connect(search_, &QComboBox::currentIndexChanged, this, &FormSelectVariables::OnSearchChanged);
  connect(criterion_, &QComboBox::currentIndexChanged, this, &FormSelectVariables::OnSearchChanged);
  // The combos were filled before their signals were connected, so the first enabling of criteria
  // and F fields has to be asked for here.
  OnSearchChanged();

  const QFontMetrics fm(font());
  resize(fm.height() * 26, fm.height() * 30);
  dependent_->setFocus(Qt::TabFocusReason);
}

void FormSelectVariables::OnSearchChanged() {
  const auto search = static_cast<SelectionSearch>(search_->currentIndex());
  // Only the criteria the search can use can be chosen; a criterion that no
  // longer fits becomes the first one that does.
  for (int c = 0; c < criterion_->count(); ++c) {
    SetItemEnabled(criterion_, c, SelectionMethodFor(search, static_cast<SelectionCriterion>(c)).has_value());
  }
  if (!SelectionMethodFor(search, static_cast<SelectionCriterion>(criterion_->currentIndex()))) {
    // Without the blocker, setting the index would call this method again from within itself.
    const QSignalBlocker blocker(criterion_);
    criterion_->setCurrentIndex(search == SelectionSearch::AllSubsets ? static_cast<int>(SelectionCriterion::Aic)
                                                                      : static_cast<int>(SelectionCriterion::PartialF));
  }
  // Looked up again because the criterion may just have been replaced.
  const std::optional<SelectionMethod> method =
      SelectionMethodFor(search, static_cast<SelectionCriterion>(criterion_->currentIndex()));
  fIn_->setEnabled(method && UsesFIn(*method));
  fOut_->setEnabled(method && UsesFOut(*method));
}

void FormSelectVariables::Warn(const char* text) { messages_.ShowMessage(text, kWarningTitle, MessageIcon::Stop); }

// QDialog's accept and reject, and so Esc and the close button, all end here; ignoring the call
// keeps the dialog alive while a selection still uses its members.
void FormSelectVariables::done(int result) {
  if (running_) return;
  QDialog::done(result);
}

void FormSelectVariables::OnOK() {
  if (running_) return;
  RoleChoice choice;
  // A combo without a selection has index -1, which becomes 0.
  choice.dependent = dependent_->currentIndex() + 1;   // 0: none
  const int identifier = identifier_->currentIndex();  // 0: none
  for (int i = 0; i < candidates_->count(); ++i) {
    if (candidates_->item(i)->checkState() == Qt::Checked) choice.explanatory.push_back(i + 1);
  }
  // A variable checked as a candidate is no identifier, as in the analysis dialog.
  const bool identifierChecked = identifier != 0 && candidates_->item(identifier - 1)->checkState() == Qt::Checked;
  if (!identifierChecked) choice.identifier = identifier;
  if (const char* warning = RoleWarning(FindRoleProblems(choice))) {
    Warn(warning);
    return;
  }

  SelectionSettings settings;
  // Dereferenced without a check: this relies on OnSearchChanged having left a criterion that fits
  // the search.
  settings.method = *SelectionMethodFor(static_cast<SelectionSearch>(search_->currentIndex()),
                                        static_cast<SelectionCriterion>(criterion_->currentIndex()));
  // Both start as true so that a field the method does not use, whatever it contains, cannot block
  // the run.
  bool fInRead = true;
  bool fOutRead = true;
  if (UsesFIn(settings.method)) settings.fIn = fIn_->text().trimmed().toDouble(&fInRead);
  if (UsesFOut(settings.method)) settings.fOut = fOut_->text().trimmed().toDouble(&fOutRead);
  if (!fInRead || !fOutRead) {
    Warn("F-in と F-out には 0 以上の数値を入れてください。");
    return;
  }
  if (const std::string problem = FLimitsProblem(settings); !problem.empty()) {
    messages_.ShowMessage(problem, kWarningTitle, MessageIcon::Stop);
    return;
  }

  // The roles go into the window's own data set before the copy is taken, so the copy carries
  // them. They stay there even if the selection then yields nothing.
  data_.m_varRoles = RolesOf(choice, data_.m_varCount);

  // The selection reads a copy: nothing the window does meanwhile reaches it.
  const DataSet copy = data_;
  std::optional<SelectionRun> run;
  running_ = true;
  // The work fills run by reference, and run stays empty when no selection was made.
  RunWithProgress(
      this, {windowTitle(), Utf8("変数を選択しています…"), Utf8("変数選択を中止しています…"), {}},
      [&](WorkControl& control, MessageSink& messages) { run = RunSelection(copy, settings, messages, control); },
      messages_, runCheckHook_);
  // Must be reset before accept(), which goes through done() and would otherwise be ignored.
  running_ = false;
  // A selection that could not be made leaves the dialog open for another choice.
  if (!run) return;
  m_selection = std::make_shared<const SelectionRun>(std::move(*run));
  accept();
}

}  // namespace mra
