// The entry point of the GUI tests: one QApplication, set up in Japanese as
// the program sets itself up, for every test.

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/common/app_icon.h"
#include "app/japanese.h"

namespace {

class QtEnvironment final : public ::testing::Environment {
 public:
  QtEnvironment(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    app_ = std::make_unique<QApplication>(argc_, argv_);
    EXPECT_TRUE(mra::InstallJapaneseTranslations(*app_)) << "Qt's Japanese catalogue is missing";
    mra::UseJapaneseFont(*app_);
    QApplication::setWindowIcon(mra::ApplicationIcon());
    // Closing a test's window must not end the application: a pending quit
    // would make every later modal window return at once.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { app_.reset(); }

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The tests never need a desktop; CTest sets this too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's user settings of this run, if any test lets them be written, land
  // in a folder of its own, never in the user's.
  static QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  static int qtArgc = 1;
  ::testing::AddGlobalTestEnvironment(new QtEnvironment(qtArgc, argv));
  return RUN_ALL_TESTS();
}
