#include "analysis/form_execute_mra1.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "analysis/run_checks.h"
#include "app/common/app_icon.h"
#include "app/common/focus_keeper.h"
#include "app/common/placement.h"
#include "app/common/progress_run.h"
#include "app/common/remembered_folders.h"
#include "app/common/start_folder.h"
#include "app/common/twips.h"
#include "app/common/ui_services.h"
#include "input/loader.h"
#include "platform/files.h"

namespace mra {

namespace {

QLabel* PlaceLabel(QWidget* parent, const char* name, const TwipsRect& twips, const char* text) {
  auto* label = PlaceChild<QLabel>(parent, name, twips);
  label->setText(QString::fromUtf8(text));
  return label;
}

void PlaceRule(QWidget* parent, const char* name, const TwipsRect& twips) {
  auto* rule = PlaceChild<QFrame>(parent, name, twips);
  rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
}

// A button that Enter presses while it has the focus, as Windows presses the
// focused button, without being the dialog's default button (Space presses
// every button already).
class FocusedPushButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      event->accept();
      if (!event->isAutoRepeat()) click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

QPushButton* PlaceButton(QWidget* parent, const char* name, const TwipsRect& twips, const char* text) {
  QPushButton* button = PlaceChild<FocusedPushButton>(parent, name, twips);
  button->setText(QString::fromUtf8(text));
  // Neither button is the dialog's default: Enter elsewhere presses nothing.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

FormExecuteMRA1::FormExecuteMRA1(DataSet& dataSet, MessageSink& messages, FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), data_(dataSet), messages_(messages), fileDialogs_(fileDialogs) {
  setWindowTitle(QStringLiteral("単純・重回帰分析の実行"));
  setWindowIcon(ApplicationIcon());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(TwipsToPixelsX(*this, 5610), TwipsToPixelsY(*this, 4260));

  PlaceLabel(this, "Label1", {120, 160, 855, 255}, "外的基準");
  combo1_ = PlaceChild<QComboBox>(this, "Combo1", {1200, 120, 4215, 300});
  PlaceLabel(this, "Label3", {120, 540, 855, 255}, "識別名");
  combo2_ = PlaceChild<QComboBox>(this, "Combo2", {1200, 480, 4215, 300});
  PlaceRule(this, "Frame2", {1200, 840, 4095, 80});
  PlaceLabel(this, "Label2", {120, 1080, 975, 255}, "説明変数");
  list1_ = PlaceChild<QListWidget>(this, "List1", {1200, 1080, 4215, 2370});
  PlaceRule(this, "Frame1", {120, 3600, 5295, 48});
  QPushButton* okButton = PlaceButton(this, "OKButton", {2880, 3720, 1215, 375}, "OK");
  QPushButton* cancelButton = PlaceButton(this, "CancelButton", {4200, 3720, 1215, 375}, "ｷｬﾝｾﾙ");
  connect(okButton, &QPushButton::clicked, this, &FormExecuteMRA1::OnOK);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  m_retCode = 2;
  const int count = std::max<int>(0, data_.m_varCount);
  for (int i = 1; i <= count; ++i) {
    const QString name =
        static_cast<std::size_t>(i) < data_.m_varNames.size() ? QString::fromStdString(data_.m_varNames[i]) : QString();
    combo1_->addItem(name);
    combo2_->addItem(name);
    auto* item = new QListWidgetItem(name, list1_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  AddTickAllCommands();
  combo1_->setCurrentIndex(count > 0 ? 0 : -1);
  combo2_->setCurrentIndex(-1);
  ClearRoles();
  // The focus starts in Combo1.
  combo1_->setFocus(Qt::TabFocusReason);
}

void FormExecuteMRA1::AddTickAllCommands() {
  // With hundreds of variables one tick at a time is too slow. The list's
  // context menu and two keys tick or untick every entry; the roles still
  // come from the ticks when OK is pressed.
  auto tickAll = [this](Qt::CheckState state) {
    for (int i = 0; i < list1_->count(); ++i) list1_->item(i)->setCheckState(state);
  };
  auto* all = new QAction(QStringLiteral("すべて選択"), list1_);
  all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  all->setShortcutContext(Qt::WidgetShortcut);
  connect(all, &QAction::triggered, this, [tickAll] { tickAll(Qt::Checked); });
  auto* none = new QAction(QStringLiteral("すべて解除"), list1_);
  none->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  none->setShortcutContext(Qt::WidgetShortcut);
  connect(none, &QAction::triggered, this, [tickAll] { tickAll(Qt::Unchecked); });
  list1_->addAction(all);
  list1_->addAction(none);
  list1_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool FormExecuteMRA1::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // Activating a window hides the focus until a key moves it; this dialog
  // shows it from the start.
  if (event->type() == QEvent::WindowActivate) {
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focused = focusWidget()) focused->update();
  }
  return handled;
}

void FormExecuteMRA1::keyPressEvent(QKeyEvent* event) {
  // The dialog has no cancel button: Esc does not close it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void FormExecuteMRA1::ClearRoles() { data_.m_varRoles = RolesOf({}, data_.m_varCount); }

void FormExecuteMRA1::Warn(const char* text) { messages_.ShowMessage(text, kWarningTitle, MessageIcon::Stop); }

namespace {

// The dialog's words for what is wrong with the roles, first match in the
// order the dialog asks about them; nullptr when nothing is.
const char* RoleWarning(const std::vector<RoleProblem>& problems) {
  struct Worded {
    RoleFault fault;
    const char* text;
  };
  static constexpr Worded kOrder[] = {
      {RoleFault::NoDependent, "外的基準が選択されていません。"},
      {RoleFault::NoExplanatory, "説明変数が選択されていません。"},
      // A dependent variable that is also the identifier or an explanatory
      // variable loses its role; the run would then have nothing to explain.
      {RoleFault::DependentIsExplanatory,
       "外的基準に選んだ変数が説明変数にも選ばれています。説明変数から外してください。"},
      {RoleFault::DependentIsIdentifier, "外的基準と識別名に同じ変数が選ばれています。別の変数を選んでください。"},
  };
  for (const Worded& worded : kOrder) {
    for (const RoleProblem& problem : problems) {
      if (problem.fault == worded.fault) return worded.text;
    }
  }
  return nullptr;
}

}  // namespace

void FormExecuteMRA1::done(int result) {
  if (running_) return;
  QDialog::done(result);
}

RunResult FormExecuteMRA1::RunOffThread(const std::string& path) {
  RunResult result;
  running_ = true;
  RunWithProgress(
      this, RunProgressTexts(),
      [&](WorkControl& control, MessageSink& messages) {
        result = RunAnalysis(path, data_, messages, control, incomplete_);
      },
      messages_, runCheckHook_);
  running_ = false;
  return result;
}

void FormExecuteMRA1::OnOK() {
  if (running_) return;
  RoleChoice choice;
  choice.dependent = combo1_->currentIndex() + 1;  // 0: none
  if (choice.dependent != 0) {
    const int identifier = combo2_->currentIndex() + 1;
    for (int i = 0; i < list1_->count(); ++i) {
      if (list1_->item(i)->checkState() == Qt::Checked) choice.explanatory.push_back(i + 1);
    }
    // A variable checked as explanatory loses its identifier role.
    if (identifier != 0 && list1_->item(identifier - 1)->checkState() != Qt::Checked) choice.identifier = identifier;
  }
  data_.m_varRoles = RolesOf(choice, data_.m_varCount);
  if (const char* warning = RoleWarning(FindRoleProblems(choice))) {
    Warn(warning);
    return;
  }

  FileDialogRequest request;
  // A folder that cannot take the report (the installed program's own, for
  // the bundled sample) would only end in a failed run.
  request.initialFolder = WritableStartFolder(
      QString::fromStdString(data_.m_dataDir.empty() ? platform::ProgramDirectory() : data_.m_dataDir));
  request.filter = QStringLiteral("レポートファイル (*.csv;*.txt)|*.csv;*.txt");
  // A report named without an extension still opens in the program that
  // reads comma-separated files.
  request.defaultSuffix = QStringLiteral("csv");
  request.kind = FileKind::kReport;
  const QString chosen = fileDialogs_.GetSaveFileName(this, request);
  if (chosen.isEmpty()) {
    Warn("ファイルの選択が中断されました。");
    return;
  }
  const std::string path = chosen.toStdString();
  // The data have been read by the time the report is opened, so writing
  // over the data file would go unnoticed until the next load.
  if (ReportIsTheDataFile(path, data_)) {
    Warn("データファイルと同じファイルはレポートに指定できません。別のファイル名を指定してください。");
    return;
  }

  RunResult result = RunOffThread(path);
  m_outcome = result.outcome;
  m_summary = std::move(result.summary);
  m_retCode = 1;
  m_fname = path;
  if (result.outcome == RunOutcome::Complete) {
    accept();
    return;
  }
  // A run that did not complete has just shown its message over the dialog.
  running_ = true;  // nothing else is taken meanwhile
  CloseAfterFocusSettles(*this, [this] {
    running_ = false;
    accept();
  });
}

}  // namespace mra
