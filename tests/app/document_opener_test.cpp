// Opening the report where the desktop is not Windows: the command chosen
// for the desktop's CSV program, the watched launch, and LibreOffice's
// reading of a code page 932 report with the filter the command gives it.

#include "app/common/document_opener.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "gui_support.h"
#include "platform/codepage.h"

namespace mra {
namespace {

using testing::TempDir;

const QString kReport = QStringLiteral("/レポート/結果.csv");

struct CommandCase {
  const char* name;
  const char* handler;                   // what xdg-mime names for text/csv
  std::map<QString, QString> installed;  // program -> its path
  LaunchCommand expected;
};

class ReportLaunchCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ReportLaunchCommandTest, ChoosesTheProgramAndItsArguments) {
  const CommandCase& c = GetParam();
  const LaunchCommand command = ReportLaunchCommand(kReport, QString::fromUtf8(c.handler), [&](const QString& name) {
    const auto found = c.installed.find(name);
    return found == c.installed.end() ? QString() : found->second;
  });
  EXPECT_EQ(command.program, c.expected.program);
  EXPECT_EQ(command.arguments, c.expected.arguments);
}

const QString kXdgOpen = QStringLiteral("/usr/bin/xdg-open");
const QString kLibreOffice = QStringLiteral("/usr/bin/libreoffice");
const QString kSoffice = QStringLiteral("/opt/office/program/soffice");
const QStringList kCalcArguments{QStringLiteral("--calc"),
                                 QStringLiteral("--infilter=Text - txt - csv (StarCalc):44,34,60,1"), kReport};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportLaunchCommandTest,
    ::testing::Values(
        CommandCase{"calc",
                    "libreoffice-calc.desktop",
                    {{"libreoffice", kLibreOffice}, {"xdg-open", kXdgOpen}},
                    {kLibreOffice, kCalcArguments}},
        CommandCase{"calc_of_a_versioned_install",
                    "libreoffice7.6-calc.desktop",
                    {{"soffice", kSoffice}, {"xdg-open", kXdgOpen}},
                    {kSoffice, kCalcArguments}},
        CommandCase{"calc_named_but_not_installed",
                    "libreoffice-calc.desktop",
                    {{"xdg-open", kXdgOpen}},
                    {kXdgOpen, {kReport}}},
        CommandCase{"writer_is_not_calc",
                    "libreoffice-writer.desktop",
                    {{"libreoffice", kLibreOffice}, {"xdg-open", kXdgOpen}},
                    {kXdgOpen, {kReport}}},
        CommandCase{"another_program", "org.gnome.gedit.desktop", {{"xdg-open", kXdgOpen}}, {kXdgOpen, {kReport}}},
        CommandCase{"no_program_named", "", {{"xdg-open", kXdgOpen}}, {kXdgOpen, {kReport}}},
        CommandCase{"no_opener_at_all", "", {}, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A program written for the test: a shell script in `dir`.
QString Script(const TempDir& dir, const char* name, const std::string& body) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return QString::fromStdString(path);
}

struct LaunchCase {
  const char* name;
  std::string body;  // of the script; it touches "ended" as its last act
  int exitCode;
  bool failure;  // reported as a failed launch
};

class LaunchWatchedTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchWatchedTest, ReportsAFailureWithinTheWatchOnly) {
  const LaunchCase& c = GetParam();
  TempDir dir;
  const QString ended = QString::fromStdString(dir.File("ended"));
  const QString program =
      Script(dir, "opener", c.body + "\ntouch '" + ended.toStdString() + "'\nexit " + std::to_string(c.exitCode));
  bool failed = false;
  ASSERT_TRUE(LaunchWatched({program, {kReport}}, std::chrono::milliseconds(2000), [&] { failed = true; }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ended); }, 10000));
  // Past the end of the program the poll has had its chance to see it.
  QTest::qWait(400);
  EXPECT_EQ(failed, c.failure);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunchWatchedTest,
                         ::testing::Values(
                             // xdg-open's answer when no program opens the file type.
                             LaunchCase{"no_program_for_the_type",
                                        "echo 'xdg-open: no method available for opening' >&2", 3, true},
                             LaunchCase{"handed_over", ":", 0, false},
                             // A plain desktop's xdg-open may wait until the spreadsheet closes.
                             LaunchCase{"ends_after_the_watch", "sleep 3", 1, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(LaunchWatched, AProgramThatCannotStartIsRefusedAtOnce) {
  bool failed = false;
  EXPECT_FALSE(LaunchWatched({QStringLiteral("/nonexistent/opener"), {kReport}}, std::chrono::milliseconds(500),
                             [&] { failed = true; }));
  EXPECT_FALSE(LaunchWatched({}, std::chrono::milliseconds(500), [&] { failed = true; }));
  EXPECT_FALSE(failed);
}

// LibreOffice reads a code page 932 report with the filter of the command:
// the Japanese texts come back, those only code page 932 has included.
TEST(CalcFilter, ReadsACodePage932ReportBackInJapanese) {
  QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (office.isEmpty()) {
    GTEST_SKIP() << "LibreOffice is not installed: the headless conversion with the filter \"" << kCalcCodePage932Filter
                 << "\" is skipped";
  }
  TempDir dir;
  const std::string texts = "重回帰分析（単純版）　分析結果,①,㈱,ﾊﾞｰｼﾞｮﾝ\r\n店舗,新宿店,1520\r\n";
  const std::string report = dir.Write("report.csv", platform::Utf8ToCp932(texts));
  QProcess convert;
  convert.setWorkingDirectory(QString::fromStdString(dir.Path()));
  convert.start(
      office,
      {QStringLiteral("-env:UserInstallation=file://") + QString::fromStdString(dir.File("profile")),
       QStringLiteral("--headless"), QStringLiteral("--infilter=") + QString::fromLatin1(kCalcCodePage932Filter),
       QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
       QStringLiteral("--outdir"), QString::fromStdString(dir.File("out")), QString::fromStdString(report)});
  ASSERT_TRUE(convert.waitForFinished(120000)) << "LibreOffice did not finish";
  QFile out(QString::fromStdString(dir.File("out/report.csv")));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
  const QString back = QString::fromUtf8(out.readAll());
  for (const char* text : {"重回帰分析（単純版）　分析結果", "①", "㈱", "ﾊﾞｰｼﾞｮﾝ", "新宿店"}) {
    EXPECT_TRUE(back.contains(QString::fromUtf8(text))) << text << " in " << back.toStdString();
  }
}

}  // namespace
}  // namespace mra

#endif
