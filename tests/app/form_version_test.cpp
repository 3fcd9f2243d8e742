/*
 * Checks a version dialog as a shown window: its placement, fixed size, contents and the ways to
 * close it. Apart from the placement test, which builds its own owner and a plain dialog to
 * compare with, the tests share a fixture that shows an owner and then the form before the body
 * runs. Expected geometry is written in twips and converted with the form's own logical DPI, so
 * the numbers hold on screens of different density. Child widgets are looked up by object name,
 * which makes those names part of what is tested.
 */
#include "app/form_version.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "gui_support.h"

namespace mra {
namespace {

using testing::Find;

// Adding 720, half of the 1440 twips in an inch, rounds to the nearest pixel for non-negative
// input. At 96 dpi, 24 twips give (2304 + 720) / 1440 = 2, where plain division would give 1.
int Px(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

class FormVersionTest : public ::testing::Test {
 protected:
  FormVersionTest() {
    owner_.show();
    version_ = std::make_unique<FormVersion>(&owner_);
    version_->show();
    // An EXPECT, because gtest's fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(version_.get()));
  }

  // Width and height are rounded on their own, not derived from rounded edges. At 96 dpi, (960,
  // 660, 3885, 225) becomes 64,44 259x15.
  QRect Twips(int left, int top, int width, int height) const {
    const int dx = version_->logicalDpiX();
    const int dy = version_->logicalDpiY();
    return QRect(Px(left, dx), Px(top, dy), Px(width, dx), Px(height, dy));
  }

  // Must stay declared before version_, so that it is destroyed after it: a Qt parent deletes the
  // children it still has, and the unique_ptr would then delete the form again.
  QWidget owner_;
  std::unique_ptr<FormVersion> version_;
};

TEST(FormVersionPlace, IsWhereTheSystemPlacesANewWindow) {
  QWidget owner;
  owner.setGeometry(300, 200, 900, 700);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  // A plain window of the same kind and size that asks for no place: the
  // system puts it where it puts new windows.
  QWidget plain(&owner, Qt::Dialog);
  FormVersion version(&owner);
  // Same size, since a window system may take the size into account when it picks a place.
  plain.resize(version.size());
  plain.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
  const QPoint systemPlace = plain.frameGeometry().topLeft();
  // Closed first so that it does not occupy the spot when the form asks for one.
  plain.close();
  version.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&version));
  EXPECT_EQ(version.frameGeometry().topLeft(), systemPlace);
  // Rules out centring over the owner, QDialog's usual default.
  EXPECT_NE(version.frameGeometry().center(), owner.frameGeometry().center());
}

TEST_F(FormVersionTest, IsAFixedDialogWithTheIcon) {
  EXPECT_EQ(version_->windowTitle(), QStringLiteral("バージョン情報"));
  EXPECT_FALSE(version_->windowIcon().isNull());
  const QSize client = Twips(0, 0, 5805, 1815).size();
  EXPECT_EQ(version_->size(), client);
  EXPECT_EQ(version_->minimumSize(), client);
  EXPECT_EQ(version_->maximumSize(), client);
  const Qt::WindowFlags flags = version_->windowFlags();
  // The mask separates the window type from the hint bits stored in the same flags.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(FormVersionTest, ShowsTheIconTitleAndVersion) {
  auto* picIcon = Find<QLabel>(*version_, "picIcon");
  EXPECT_EQ(picIcon->geometry(), Twips(150, 120, 480, 480));
  EXPECT_EQ(picIcon->pixmap().size(), Twips(0, 0, 480, 480).size());
  EXPECT_FALSE(picIcon->pixmap().toImage().allGray());  // drawn, not blank

  auto* lblTitle = Find<QLabel>(*version_, "lblTitle");
  EXPECT_EQ(lblTitle->geometry(), Twips(960, 120, 3885, 480));
  EXPECT_EQ(lblTitle->text(), QStringLiteral("KVTーMRAシリーズ　重回帰分析（単純版）"));
  EXPECT_EQ(lblTitle->palette().color(QPalette::WindowText), QColor(Qt::black));

  auto* lblVersion = Find<QLabel>(*version_, "lblVersion");
  EXPECT_EQ(lblVersion->geometry(), Twips(960, 660, 3885, 225));
  // Half-width katakana and an ideographic space before the version.
  EXPECT_EQ(lblVersion->text(),
            QString::fromUtf16(u"\uFF8A\uFF9E\uFF70\uFF7C\uFF9E\uFF6E\uFF9D\u3000") + QStringLiteral(MRA_VERSION));
  // Pins the number itself, as the check above follows the macro; a version change has to be made
  // here too.
  EXPECT_STREQ(MRA_VERSION, "1.0.0");

  auto* frame1 = Find<QFrame>(*version_, "Frame1");
  EXPECT_EQ(frame1->geometry(), Twips(120, 960, 5535, 24));
  EXPECT_EQ(frame1->frameShape(), QFrame::HLine);
}

TEST_F(FormVersionTest, NamesTheMakerInBoldGreenJapaneseType) {
  auto* label1 = Find<QLabel>(*version_, "Label1");
  EXPECT_EQ(label1->geometry(), Twips(240, 1200, 2775, 255));
  EXPECT_EQ(label1->text(), QStringLiteral("KVT"));
  EXPECT_EQ(label1->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
  EXPECT_TRUE(label1->font().bold());
  EXPECT_EQ(label1->font().pointSize(), 9);
  const QString family = label1->font().families().value(0);
  EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) << family.toStdString();
}

TEST_F(FormVersionTest, OkIsTheDefaultButtonAndCloses) {
  auto* cmdOK = Find<QPushButton>(*version_, "cmdOK");
  EXPECT_EQ(cmdOK->geometry(), Twips(4200, 1080, 1380, 585));
  EXPECT_EQ(cmdOK->text(), QStringLiteral("OK"));
  EXPECT_TRUE(cmdOK->isDefault());
  QTest::mouseClick(cmdOK, Qt::LeftButton);
  EXPECT_FALSE(version_->isVisible());
}

// WithParamInterface adds only the parameter, because the fixture already derives from gtest's
// Test.
class FormVersionKeyTest : public FormVersionTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(FormVersionKeyTest, EnterAndEscCloseIt) {
  // Sent to the form itself, not to the button; each key gets a fresh form from the fixture.
  QTest::keyClick(version_.get(), GetParam());
  EXPECT_FALSE(version_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, FormVersionKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape),
                         [](const auto& tested) {
                           // Ends the test's name, as in
                           // Keys/FormVersionKeyTest.EnterAndEscCloseIt/escape, so it must be
                           // unique for each key.
                           return std::string(tested.param == Qt::Key_Escape   ? "escape"
                                              : tested.param == Qt::Key_Return ? "return"
                                                                               : "enter");
                         });

}  // namespace
}  // namespace mra
