/*
 * Drives the dialog that hands out variable roles and starts a regression run, using real mouse
 * and key events on a small data set loaded from disk. The fixture creates the dialog on first use
 * and gives it its own data_ and recorders for messages and file dialogs. A typical test ticks
 * variables, queues an answer for the save dialog, presses OK, then reads the roles in data_, the
 * recorded messages and the dialog's result members. The answer has to be queued before the press,
 * because the press consumes it; with nothing queued the save dialog counts as cancelled. Runs
 * work on a thread of their own, and the later tests hold that thread through a check hook.
 */
#include "analysis/form_execute_mra1.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "analysis/extraction.h"
#include "analysis/workspace.h"
#include "engine/model_section.h"
#include "gui_support.h"
#include "input/loader.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra {
namespace {

using testing::CrLfLines;
using testing::Find;
using testing::RecordedServices;
using testing::RecordingTable;
using testing::TempDir;

// Converts twips (1440 to the inch) to pixels; adding 720, half the divisor, rounds to the nearest
// pixel. At 96 dpi, 40 twips are 2.67 pixels: (3840 + 720) / 1440 gives 3, while 20 twips give 1.
int Px(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

// Short names for the role vectors below. Slot 0 of such a vector belongs to no variable, so entry
// i of a list in the dialog maps to slot i + 1.
constexpr VarRole kNone = VarRole::None;
constexpr VarRole kExpl = VarRole::Explanatory;
constexpr VarRole kDep = VarRole::Dependent;
constexpr VarRole kId = VarRole::Identifier;

class FormExecuteMRA1Test : public ::testing::Test {
 protected:
  FormExecuteMRA1Test() {
    // Three variables and six samples: A, B and C take the role slots 1, 2 and 3, which is why the
    // role vectors in these tests have four elements.
    dataPath_ = dir_.Write(
        "abc.csv", CrLfLines({"sample,3", "A", "B", "C", "n,6", "1,2,5", "2,1,3", "3,4,4", "4,3,8", "5,6,6", "6,5,9"}));
    // The table and this recorder serve the load alone. Messages from loading therefore stay out
    // of recorded_, whose exact message counts the tests compare.
    RecordingTable table;
    RecordedServices loading;
    EXPECT_TRUE(LoadDataFile(dataPath_, table, data_, loading.messages));
    // Left over from an earlier showing: the dialog must clear them.
    data_.m_varRoles = {kNone, kDep, kExpl, kId};
  }

  // Creates and shows the dialog on the first call and returns the same one afterwards. A test
  // that needs other data must change data_ before anything here is called, since Combo(),
  // List1(), Check() and PressOK() all come through it.
  FormExecuteMRA1& Dialog() {
    if (!dialog_) {
      dialog_ = std::make_unique<FormExecuteMRA1>(data_, recorded_.messages, recorded_.fileDialogs);
      // show() returns at once instead of running a modal loop, so the test keeps control and can
      // send events itself.
      dialog_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    return *dialog_;
  }
  QComboBox& Combo(const char* name) { return *Find<QComboBox>(Dialog(), name); }
  QListWidget& List1() { return *Find<QListWidget>(Dialog(), "List1"); }
  // A click toggles: a second call for the same row takes the tick away again.
  void Check(int row) { testing::ClickCheckBox(List1(), row); }
  // Returns after the click has been handled, including the save dialog and the run, so results
  // can be read on the next line. After some runs the window itself closes a little later, and
  // those tests wait for it.
  void PressOK() { QTest::mouseClick(Find<QPushButton>(Dialog(), "OKButton"), Qt::LeftButton); }
  std::vector<VarRole> Roles() const { return data_.m_varRoles; }

  // Keeps the texts in the order shown and drops title and icon; tests that care about those look
  // into recorded_.messages directly.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : recorded_.messages.messages) texts.push_back(m.text);
    return texts;
  }

  // The order of these members matters: they are destroyed from the bottom up, so the dialog goes
  // first, while the data and recorders it works with still exist.
  TempDir dir_;
  std::string dataPath_;
  DataSet data_;
  RecordedServices recorded_;
  std::unique_ptr<FormExecuteMRA1> dialog_;
};

TEST_F(FormExecuteMRA1Test, OpensWithTheFirstDependentNoIdentifierAndNothingChecked) {
  EXPECT_EQ(Dialog().windowTitle(), QStringLiteral("単純・重回帰分析の実行"));
  EXPECT_FALSE(Dialog().windowIcon().isNull());
  EXPECT_EQ(Combo("Combo1").currentText(), QStringLiteral("A"));
  EXPECT_EQ(Combo("Combo1").count(), 3);
  // Index -1 means no entry is selected, which is how "no identifier" is represented.
  EXPECT_EQ(Combo("Combo2").currentIndex(), -1);
  EXPECT_EQ(Combo("Combo2").currentText(), QString());
  ASSERT_EQ(List1().count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(List1().item(i)->text(), QString(QChar(u'A' + i)));
    EXPECT_EQ(List1().item(i)->checkState(), Qt::Unchecked);
  }
  // The constructor left roles behind in slots 1 to 3, so this shows that opening clears them. A
  // is already selected in Combo1, yet gets its role only when OK is pressed.
  EXPECT_EQ(Roles(), (std::vector<VarRole>{kNone, kNone, kNone, kNone}));
  // 2 is the result as long as no run was started, and it remains so after a cancel or a refusal;
  // a run changes it to 1.
  EXPECT_EQ(Dialog().m_retCode, 2);
  EXPECT_TRUE(Dialog().m_fname.empty());
}

// Positions and sizes are in twips and go through Px() with the window's own dpi, so the expected
// pixels follow the screen the test runs on.
struct Placement {
  const char* name;
  int left, top, width, height;
  const char* text;  // nullptr: no text of its own
};

TEST_F(FormExecuteMRA1Test, PlacesItsControlsAsDesigned) {
  const std::vector<Placement> controls{
      {"Label1", 120, 160, 855, 255, "外的基準"}, {"Combo1", 1200, 120, 4215, 300, nullptr},
      {"Label3", 120, 540, 855, 255, "識別名"},   {"Combo2", 1200, 480, 4215, 300, nullptr},
      {"Frame2", 1200, 840, 4095, 80, nullptr},   {"Label2", 120, 1080, 975, 255, "説明変数"},
      {"List1", 1200, 1080, 4215, 2370, nullptr}, {"Frame1", 120, 3600, 5295, 48, nullptr},
      {"OKButton", 2880, 3720, 1215, 375, "OK"},  {"CancelButton", 4200, 3720, 1215, 375, "ｷｬﾝｾﾙ"},
  };
  const int dx = Dialog().logicalDpiX();
  const int dy = Dialog().logicalDpiY();
  EXPECT_EQ(Dialog().size(), QSize(Px(5610, dx), Px(4260, dy)));
  EXPECT_EQ(Dialog().minimumSize(), Dialog().maximumSize());  // a fixed frame
  for (const Placement& c : controls) {
    QWidget* widget = Find<QWidget>(Dialog(), c.name);
    ASSERT_NE(widget, nullptr);
    // Left, top, width and height are rounded one by one, so the right edge is rounded left plus
    // rounded width. At 96 dpi Frame1 is 48 twips high, 3.2 pixels, and must measure 3.
    EXPECT_EQ(widget->geometry(), QRect(Px(c.left, dx), Px(c.top, dy), Px(c.width, dx), Px(c.height, dy))) << c.name;
    if (c.text == nullptr) continue;
    QString text;
    // qobject_cast gives null for a widget of another type, so at most one of these two lines
    // fills the text. A text expected of any other widget type would be compared with an empty
    // string and fail.
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
    EXPECT_EQ(text.toStdString(), c.text) << c.name;
  }
}

TEST_F(FormExecuteMRA1Test, NeitherButtonIsTheDefaultOrTheCancelButton) {
  for (const char* name : {"OKButton", "CancelButton"}) {
    EXPECT_FALSE(Find<QPushButton>(Dialog(), name)->isDefault()) << name;
    // In a QDialog push buttons are auto-default unless this is switched off, and Enter in another
    // control would then press one of them.
    EXPECT_FALSE(Find<QPushButton>(Dialog(), name)->autoDefault()) << name;
  }
  // With B ticked, a stray OK would get as far as the save dialog and be recorded there, while a
  // stray cancel would hide the window; the checks at the end cover both.
  Check(1);
  List1().setFocus();
  // Sent to the dialog itself rather than to the focused list, because QDialog's own key handling
  // is what maps Return to a default button and Escape to reject().
  QTest::keyClick(&Dialog(), Qt::Key_Return);
  QTest::keyClick(&Dialog(), Qt::Key_Escape);
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

// Keys typed at the dialog's window go to whichever control has the focus.
void Type(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // windowHandle() is null until the native window exists, so the window must have been shown
  // first. Dialog() takes care of that.
  QTest::keyClick(window.windowHandle(), key, modifiers);
}

TEST_F(FormExecuteMRA1Test, TheFocusStartsInCombo1AndShowsThere) {
  // QApplication::focusWidget() is null while no window of the program is active, so the focus
  // checks have to wait for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
  QComboBox& combo1 = Combo("Combo1");
  EXPECT_EQ(QApplication::focusWidget(), &combo1);
  testing::SaveScreenshot(Dialog(), "analysis-dialog-focus.png");
  // Has to be taken before the Tab below moves the focus away, as it is the picture the unfocused
  // control is compared with.
  const QImage focused = combo1.grab().toImage();
  Type(Dialog(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &Combo("Combo2"));
  // The same control, same text, without the focus: what differs is the
  // focus drawn on it.
  EXPECT_NE(combo1.grab().toImage(), focused);
}

// One key press on one button. The tab count both reaches the button and fixes the tab order:
// List1, then OKButton, then CancelButton.
struct ButtonKey {
  const char* name;
  int tabs;  // Tab presses from List1 to the button
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool ok;  // true: OKButton pressed, false: CancelButton
};

// Combines the plain fixture with WithParamInterface, because TestWithParam would bring in a
// second ::testing::Test base.
class FormExecuteMRA1KeyTest : public FormExecuteMRA1Test, public ::testing::WithParamInterface<ButtonKey> {};

TEST_P(FormExecuteMRA1KeyTest, TheKeyPressesTheFocusedButtonOnly) {
  const ButtonKey& c = GetParam();
  Check(1);  // the click leaves the focus in List1
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
  for (int i = 0; i < c.tabs; ++i) Type(Dialog(), Qt::Key_Tab);
  // Confirms where the Tabs ended before the key is sent; otherwise a changed tab order would show
  // up as a confusing failure of the key itself.
  ASSERT_EQ(QApplication::focusWidget(), Find<QPushButton>(Dialog(), c.ok ? "OKButton" : "CancelButton"));
  Type(Dialog(), c.key, c.modifiers);
  if (c.ok) {
    // OK ran up to the save dialog, which was cancelled.
    EXPECT_EQ(recorded_.fileDialogs.calls.size(), 1u);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"ファイルの選択が中断されました。"}));
    EXPECT_TRUE(Dialog().isVisible());
  } else {
    EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
    EXPECT_FALSE(Dialog().isVisible());
  }
  // Holds for both buttons: an OK whose save dialog was cancelled has not started a run either.
  EXPECT_EQ(Dialog().m_retCode, 2);
}

// The keypad's Enter arrives as a key code of its own, Key_Enter, so handling Key_Return alone
// would fail the second case. The names become part of the test names and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormExecuteMRA1KeyTest,
                         ::testing::Values(ButtonKey{"return_on_ok", 1, Qt::Key_Return, Qt::NoModifier, true},
                                           ButtonKey{"keypad_enter_on_ok", 1, Qt::Key_Enter, Qt::KeypadModifier, true},
                                           ButtonKey{"space_on_ok", 1, Qt::Key_Space, Qt::NoModifier, true},
                                           ButtonKey{"return_on_cancel", 2, Qt::Key_Return, Qt::NoModifier, false},
                                           ButtonKey{"space_on_cancel", 2, Qt::Key_Space, Qt::NoModifier, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(FormExecuteMRA1Test, EnterInTheListsPressesNoButton) {
  Check(1);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
  Combo("Combo1").setFocus(Qt::TabFocusReason);
  for (int tabs = 0; tabs < 3; ++tabs) {  // Combo1, Combo2, List1
    Type(Dialog(), Qt::Key_Return);
    // Return on a combo box must not open its drop-down list, which would appear as an active
    // popup and take the following Tab.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    Type(Dialog(), Qt::Key_Tab);
  }
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
  EXPECT_TRUE(recorded_.messages.messages.empty());
}

TEST_F(FormExecuteMRA1Test, OkWithNothingCheckedWarnsAndStaysOpenThenProceeds) {
  PressOK();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, "説明変数が選択されていません。");
  EXPECT_EQ(recorded_.messages.messages[0].title, "警告");
  EXPECT_EQ(recorded_.messages.messages[0].icon, MessageIcon::Stop);
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());

  Check(1);
  EXPECT_EQ(List1().item(1)->checkState(), Qt::Checked);
  PressOK();  // the save dialog is cancelled
  EXPECT_EQ(recorded_.fileDialogs.calls.size(), 1u);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"説明変数が選択されていません。", "ファイルの選択が中断されました。"}));
  EXPECT_EQ(recorded_.messages.messages[1].icon, MessageIcon::Stop);
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_EQ(Dialog().m_retCode, 2);
  // The roles are written before the save dialog opens, so they remain although it was cancelled:
  // A from Combo1, B from its tick.
  EXPECT_EQ(Roles(), (std::vector<VarRole>{kNone, kDep, kExpl, kNone}));
}

TEST_F(FormExecuteMRA1Test, TheSaveDialogStartsInTheDataFolderWithTheReportFilter) {
  Check(1);
  PressOK();
  // The folder is looked up again at the next press, so clearing it between two presses tests both
  // starting places with one dialog.
  data_.m_dataDir.clear();
  PressOK();
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 2u);
  const FileDialogRequest& first = recorded_.fileDialogs.calls[0].request;
  EXPECT_TRUE(recorded_.fileDialogs.calls[0].save);
  EXPECT_EQ(first.initialFolder, QString::fromStdString(dir_.Path()));
  EXPECT_EQ(first.filter, QStringLiteral("レポートファイル (*.csv;*.txt)|*.csv;*.txt"));
  EXPECT_TRUE(first.fileName.isEmpty());
  EXPECT_EQ(first.defaultSuffix, QStringLiteral("csv"));
  // Without a data folder the dialog starts where the program runs.
  EXPECT_EQ(recorded_.fileDialogs.calls[1].request.initialFolder, QString::fromStdString(platform::ProgramDirectory()));
}

#ifndef _WIN32
// The folder the save dialog would start in cannot take the report (here:
// removed since the load): the dialog starts in the documents folder, or in
// the home folder where there is none.
TEST_F(FormExecuteMRA1Test, ASaveDialogThatCouldNotWriteStartsInTheDocumentsOrHomeFolder) {
  TempDir home;
  // The environment belongs to the whole process. Both variables are put back before the first
  // ASSERT below, because a failing ASSERT returns at once and would leave later tests with the
  // changed home.
  const QByteArray savedHome = qgetenv("HOME");
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(home.Path()));
  // Qt also looks in the configuration folder for a user-defined documents folder. Pointing it
  // into the temporary home keeps the real user's setting from deciding the result.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.File(".config")));
  std::filesystem::create_directory(home.File("Documents"));
  data_.m_dataDir = dir_.File("removed");
  Check(1);
  PressOK();
  // The first press had Documents to fall back on; without it the second press has to go one step
  // further, to the home folder.
  std::filesystem::remove(home.File("Documents"));
  PressOK();
  qputenv("HOME", savedHome);
  // qgetenv returns a null array for a variable that was not set, as opposed to one set to an
  // empty value, so the former state is restored exactly.
  if (savedConfig.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", savedConfig);
  }
  ASSERT_EQ(recorded_.fileDialogs.calls.size(), 2u);
  EXPECT_EQ(recorded_.fileDialogs.calls[0].request.initialFolder, QString::fromStdString(home.File("Documents")));
  EXPECT_EQ(recorded_.fileDialogs.calls[1].request.initialFolder, QString::fromStdString(home.Path()));
}
#endif

TEST_F(FormExecuteMRA1Test, ASecondPressDerivesEveryRoleAnew) {
  Check(1);                                  // B
  PressOK();                                 // save dialog cancelled
  Check(1);                                  // B unchecked again
  Check(0);                                  // A
  testing::ChooseEntry(Combo("Combo1"), 2);  // C
  const std::string report = dir_.File("report.csv");
  // Queued only now, so that the first press found no answer and was cancelled.
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
  PressOK();
  // The first press left A dependent and B explanatory. Had anything been carried over, slot 2
  // would still hold an explanatory role or slot 1 the dependent one.
  EXPECT_EQ(Roles(), (std::vector<VarRole>{kNone, kExpl, kNone, kDep}));
  EXPECT_EQ(Dialog().m_retCode, 1);
  EXPECT_EQ(Dialog().m_fname, report);
  EXPECT_EQ(Dialog().m_outcome, RunOutcome::Complete);
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"ファイルの選択が中断されました。"}));
  // The run took C as the dependent variable and A as the only explanatory one.
  AnalysisWorkspace model;
  // Builds the model from the roles in data_. Names count from index 1, the dependent variable
  // first and the explanatory ones after it, so one explanatory variable makes a vector of three.
  ExtractModelData(data_, model);
  AllocateWorkspace(model);
  BuildVariableOrder(model);
  EXPECT_EQ(model.explCount, 1);
  ASSERT_EQ(model.modelNames.size(), 3u);
  EXPECT_EQ(model.modelNames[1], "C");
  EXPECT_EQ(model.modelNames[2], "A");
  // The report is written in CP932, so its bytes are converted before they are searched for a
  // UTF-8 literal. Reading raw bytes keeps the CR LF visible to the search.
  const std::string text = platform::Cp932ToUtf8(testing::ReadBytes(report));
  EXPECT_NE(text.find("従属変数,X(1),C\r\n"), std::string::npos);
}

TEST_F(FormExecuteMRA1Test, TheIdentifierListOffersNoWayBackToNone) {
  QComboBox& combo2 = Combo("Combo2");
  EXPECT_EQ(combo2.count(), 3);
  // An empty entry would be the way to deselect, and there is none: index -1 exists only until the
  // first choice.
  for (int i = 0; i < combo2.count(); ++i) EXPECT_FALSE(combo2.itemText(i).isEmpty());
  testing::ChooseEntry(combo2, 0);
  QTest::keyClick(&combo2, Qt::Key_Up);
  QTest::keyClick(&combo2, Qt::Key_Home);
  EXPECT_EQ(combo2.currentIndex(), 0);
}

// One conflicting choice. Combo entries count from 0 while roles count from 1, so dependent 2
// means C in slot 3.
struct RefusedRoles {
  const char* name;
  int dependent;   // entry of Combo1
  int identifier;  // entry of Combo2, -1 none
  std::vector<int> checked;
  std::vector<VarRole> roles;  // as the press leaves them
  const char* message;
};

class FormExecuteMRA1RefusalTest : public FormExecuteMRA1Test, public ::testing::WithParamInterface<RefusedRoles> {};

TEST_P(FormExecuteMRA1RefusalTest, RefusesARunWithoutADependentVariableAndStaysOpen) {
  const RefusedRoles& c = GetParam();
  testing::ChooseEntry(Combo("Combo1"), c.dependent);
  if (c.identifier >= 0) testing::ChooseEntry(Combo("Combo2"), c.identifier);
  for (int row : c.checked) Check(row);
  PressOK();
  // The roles are checked as well as the message, because the refusal follows from them: no slot
  // holds the dependent role any more.
  EXPECT_EQ(Roles(), c.roles);
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text, c.message);
  EXPECT_EQ(recorded_.messages.messages[0].title, "警告");
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_EQ(Dialog().m_retCode, 2);
}

// The expected roles show which one wins when a variable is chosen twice: explanatory over
// identifier over dependent. In the last case B is chosen for all three, ends up explanatory, and
// gets the explanatory message rather than the identifier one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormExecuteMRA1RefusalTest,
    ::testing::Values(RefusedRoles{"dependent_also_identifier",
                                   0,
                                   0,
                                   {1},
                                   {kNone, kId, kExpl, kNone},
                                   "外的基準と識別名に同じ変数が選ばれています。別の変数を選んでください。"},
                      RefusedRoles{"dependent_also_explanatory",
                                   2,
                                   -1,
                                   {1, 2},
                                   {kNone, kNone, kExpl, kExpl},
                                   "外的基準に選んだ変数が説明変数にも選ばれています。説明変数から外してください。"},
                      RefusedRoles{"dependent_identifier_and_explanatory",
                                   1,
                                   1,
                                   {1},
                                   {kNone, kNone, kExpl, kNone},
                                   "外的基準に選んだ変数が説明変数にも選ばれています。説明変数から外してください。"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(FormExecuteMRA1Test, AVariableCheckedAsExplanatoryLosesItsIdentifierRole) {
  testing::ChooseEntry(Combo("Combo2"), 1);
  Check(1);
  PressOK();  // save dialog cancelled
  // B was chosen as identifier and ticked too, and the tick wins. A is still dependent, so this is
  // no refusal and the press reaches the save dialog.
  EXPECT_EQ(Roles(), (std::vector<VarRole>{kNone, kDep, kExpl, kNone}));
}

TEST_F(FormExecuteMRA1Test, WithoutVariablesThereIsNoDependentToChoose) {
  // Must come before the first use of Dialog(), which fills its lists from data_. Slot 0 stays in
  // both vectors even with no variables.
  data_.m_varCount = 0;
  data_.m_varNames = {""};
  data_.m_varRoles = {kNone};
  EXPECT_EQ(Combo("Combo1").currentIndex(), -1);
  PressOK();
  // Nothing is ticked here either, but the missing dependent variable is reported first and ends
  // the press with a single message.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"外的基準が選択されていません。"}));
  EXPECT_EQ(recorded_.messages.messages[0].icon, MessageIcon::Stop);
  EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(FormExecuteMRA1Test, TheDataFileItselfIsRefusedAsReport) {
  const std::string before = testing::ReadBytes(dataPath_);
  Check(1);
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(dataPath_));
  PressOK();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "データファイルと同じファイルはレポートに指定できません。別のファイル名を指定してください。"}));
  EXPECT_TRUE(Dialog().isVisible());
  EXPECT_EQ(Dialog().m_retCode, 2);
  // Comparing the bytes shows that the refusal came before anything was written to the file.
  EXPECT_EQ(testing::ReadBytes(dataPath_), before);
}

TEST_F(FormExecuteMRA1Test, AReportThatCannotBeOpenedStillEndsTheDialogAsARun) {
  Check(1);
  const std::string report = dir_.File("no-such-folder/report.csv");
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
  PressOK();
  ASSERT_EQ(recorded_.messages.messages.size(), 1u);
  EXPECT_EQ(recorded_.messages.messages[0].text,
            "レポート用ファイルのオープンに失敗しました。やり直してください。\n" + report + ": フォルダーがありません");
  EXPECT_EQ(recorded_.messages.messages[0].title, "警告");
  // A return code of 1 says that a run was started, not that it succeeded. Success has to be read
  // from m_outcome, which stays None here.
  EXPECT_EQ(Dialog().m_retCode, 1);
  EXPECT_EQ(Dialog().m_fname, report);
  EXPECT_EQ(Dialog().m_outcome, RunOutcome::None);
  // The dialog closes once the focus has come back to it from the message.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Dialog().isVisible(); }));
}

TEST_F(FormExecuteMRA1Test, CancelClosesWithoutARun) {
  // The choices are complete, so leaving without a run is due to the button and not to a missing
  // variable.
  Check(1);
  QTest::mouseClick(Find<QPushButton>(Dialog(), "CancelButton"), Qt::LeftButton);
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(Dialog().m_retCode, 2);
  EXPECT_TRUE(recorded_.fileDialogs.calls.empty());
}

TEST_F(FormExecuteMRA1Test, ClosingFromTheFrameIsNoRun) {
  Check(1);
  Dialog().close();
  EXPECT_FALSE(Dialog().isVisible());
  EXPECT_EQ(Dialog().m_retCode, 2);
}

TEST_F(FormExecuteMRA1Test, ARunThatTakesAMomentShowsItsProgressAndItsCancelKeepsThePreviousReport) {
  Check(1);
  const std::string report = dir_.Write("report.csv", "previous report\r\n");
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
  // Held in the summary, the report's sections written beside its path,
  // until the run is cancelled (or, so that a broken test cannot hang, for a
  // minute at most): the progress window still offers キャンセル there.
  Dialog().SetRunCheckHook([](const WorkControl& control) {
    // The run calls this from its own thread at its check points. Those before 600 per mille pass
    // at once, so that the report's temporary file exists by the time the run is held.
    if (control.Permille() < 600) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!control.Cancelled() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  bool temporary = false;
  bool titleFits = false;
  QString label, button, title;
  // Has to be in place before PressOK(), which returns only after the run has ended; the watcher
  // acts on the progress window while that press is still being handled.
  testing::ModalWatcher watcher(
      [&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        // An ASSERT in here leaves only the lambda, not the test. What the window showed is
        // therefore copied out and checked after the press.
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->parentWidget(), &Dialog());
        temporary = std::filesystem::exists(platform::ReplacingFile::TemporaryPath(report));
        label = progress->findChild<QLabel*>()->text();
        title = progress->windowTitle();
        titleFits = progress->width() >= 2 * progress->fontMetrics().horizontalAdvance(title);
        auto* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        button = cancel->text();
        testing::SaveScreenshot(*progress, "run-progress.png");
        // This click is what releases the held run: it makes control.Cancelled() true.
        QTest::mouseClick(cancel, Qt::LeftButton);
      },
      &Dialog());
  PressOK();
  // Without a window the callback would not have run, and the checks below would be comparing
  // initial values.
  EXPECT_TRUE(watcher.Seen());
  EXPECT_TRUE(temporary) << "the run was held before its report was opened";
  EXPECT_EQ(label, QStringLiteral("分析しています…"));
  EXPECT_EQ(title, QStringLiteral("分析の実行"));
  EXPECT_TRUE(titleFits) << "the title bar would cut the title short";
  EXPECT_EQ(button, QStringLiteral("キャンセル"));
  // The sections were written to a temporary path beside the report, so a cancelled run leaves the
  // old report as it was, and the temporary file has to be gone as well.
  EXPECT_EQ(testing::ReadBytes(report), "previous report\r\n");
  EXPECT_FALSE(std::filesystem::exists(platform::ReplacingFile::TemporaryPath(report)));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kRunCancelledText});
  EXPECT_EQ(Dialog().m_outcome, RunOutcome::None);
  EXPECT_FALSE(Dialog().m_summary.has_value());
  EXPECT_EQ(Dialog().m_retCode, 1);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Dialog().isVisible(); }));
}

TEST_F(FormExecuteMRA1Test, WhileARunWorksTheDialogStaysOpen) {
  Check(1);
  const std::string report = dir_.File("report.csv");
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
  // Starts as true, so the test also fails if the hook never gets to ask for the close.
  bool closedEarly = true;
  Dialog().SetRunCheckHook([&](const WorkControl& control) {
    if (control.Permille() != 0) return;
    // A close asked for on the UI thread while the run works is refused.
    QMetaObject::invokeMethod(
        &Dialog(),
        [&] {
          Dialog().reject();
          closedEarly = !Dialog().isVisible();
        },
        Qt::BlockingQueuedConnection);
  });
  PressOK();
  EXPECT_FALSE(closedEarly);
  EXPECT_EQ(Dialog().m_outcome, RunOutcome::Complete);
  EXPECT_FALSE(Dialog().isVisible());
}

// A message box runs its own event loop, as long as the user takes to read
// it: the progress window of the run that just ended must not open over it.
class ReadingMessages final : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string&, MessageIcon) override {
    texts.push_back(text);
    QTest::qWait(1500);  // three times the progress window's delay
    for (QWidget* top : QApplication::topLevelWidgets()) {
      // Once set, the flag stays set, so one sighting during any message is enough to fail the
      // test.
      if (qobject_cast<QProgressDialog*>(top) != nullptr && top->isVisible()) progressShown = true;
    }
  }
  std::vector<std::string> texts;
  bool progressShown = false;
};

struct QuickEnd {
  const char* name;
  bool changeData;  // else the report's folder does not exist
};

class QuickRunEnd : public FormExecuteMRA1Test, public ::testing::WithParamInterface<QuickEnd> {};

TEST_P(QuickRunEnd, ShowsItsMessageWithoutTheProgressWindow) {
  ReadingMessages reading;
  // Builds a dialog of its own instead of using Dialog(), because the messages have to go to the
  // sink that waits.
  FormExecuteMRA1 dialog(data_, reading, recorded_.fileDialogs);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  testing::ClickCheckBox(*Find<QListWidget>(dialog, "List1"), 1);
  const std::string report = GetParam().changeData ? dir_.File("report.csv") : dir_.File("missing/report.csv");
  // Adds a row after the load, so the file on disk no longer matches what data_ was read from and
  // the run ends with a message instead of a report.
  if (GetParam().changeData) dir_.Write("abc.csv", testing::ReadBytes(dataPath_) + "7,7,7\r\n");
  recorded_.fileDialogs.answers.push_back(QString::fromStdString(report));
  QTest::mouseClick(Find<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
  ASSERT_EQ(reading.texts.size(), 1u);
  EXPECT_FALSE(reading.progressShown);
  // Longer than the progress window's delay of half a second, so a timer left running by the
  // finished run would have fired by now.
  QTest::qWait(700);  // nor afterwards
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<QProgressDialog*>(top) != nullptr && top->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, QuickRunEnd,
                         ::testing::Values(QuickEnd{"data_file_changed", true},
                                           QuickEnd{"report_folder_missing", false}),
                         [](const ::testing::TestParamInfo<QuickEnd>& run) { return run.param.name; });

struct ListKeys {
  const char* name;
  Qt::KeyboardModifiers modifiers;
  Qt::CheckState expected;
};

class ExplanatoryListKeys : public FormExecuteMRA1Test, public ::testing::WithParamInterface<ListKeys> {};

// Ctrl+A ticks every explanatory variable, Ctrl+Shift+A unticks them all,
// and the roles still come from the ticks when OK is pressed.
TEST_P(ExplanatoryListKeys, TickOrUntickEveryEntry) {
  // With A ticked and the others not, neither shortcut finds its expected result already in place.
  Check(0);  // a mixed start
  List1().setFocus();
  QTest::keyClick(&List1(), Qt::Key_A, GetParam().modifiers);
  for (int i = 0; i < List1().count(); ++i) EXPECT_EQ(List1().item(i)->checkState(), GetParam().expected) << i;
}

INSTANTIATE_TEST_SUITE_P(Keys, ExplanatoryListKeys,
                         ::testing::Values(ListKeys{"ctrl_a_ticks_all", Qt::ControlModifier, Qt::Checked},
                                           ListKeys{"ctrl_shift_a_unticks_all", Qt::ControlModifier | Qt::ShiftModifier,
                                                    Qt::Unchecked}),
                         [](const ::testing::TestParamInfo<ListKeys>& keys) { return keys.param.name; });

TEST_F(FormExecuteMRA1Test, TheListsContextMenuTicksAndUnticksAllWithoutMovingAnything) {
  const QRect placed = List1().geometry();
  const QList<QAction*> actions = List1().actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("すべて選択"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("すべて解除"));
  EXPECT_EQ(List1().contextMenuPolicy(), Qt::ActionsContextMenu);
  // Triggers the action directly; with this menu policy Qt builds the context menu from these same
  // actions, so no popup has to be opened.
  actions[0]->trigger();
  for (int i = 0; i < List1().count(); ++i) EXPECT_EQ(List1().item(i)->checkState(), Qt::Checked);
  // Every variable ticked, the dependent one too: OK refuses as it would
  // after ticking them one by one.
  PressOK();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"外的基準に選んだ変数が説明変数にも選ばれています。説明変数から外してください。"});
  actions[1]->trigger();
  for (int i = 0; i < List1().count(); ++i) EXPECT_EQ(List1().item(i)->checkState(), Qt::Unchecked);
  // Compared with the rectangle taken at the start: the two commands must not take any room from
  // the list.
  EXPECT_EQ(List1().geometry(), placed);
}

}  // namespace
}  // namespace mra
