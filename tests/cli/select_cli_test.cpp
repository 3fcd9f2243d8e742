// `mra-cli --select`: its options, the form of its output, and the report
// and summary of the chosen model.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "cli/cli.h"

namespace mra {
namespace {

using testing::Cp932Lines;
using testing::DataFileLines;
using testing::ReadBytes;
using testing::TempDir;

// y depends on x1 and x3 (y = 3 + 1.5 x1 + 2 x3 + noise); x2 and x4 are
// noise; dup is x1 + x3 exactly. R's step() keeps x1 and x3 with k = 2 and
// k = log N.
const std::vector<std::string> kNames = {"id", "y", "x1", "x2", "x3", "x4", "dup"};
// Row a, for example, has x1 = 1 and x3 = 2: the formula gives 3 + 1.5 + 4 = 8.5, the noise makes
// it 8.9, and dup is 3. A change of any value here can change which variables the tests below see
// chosen.
const std::vector<std::string> kRows = {
    "a,8.9,1,1,2,6,3",  "b,14.4,4,5,2,4,6",  "c,25.4,7,5,6,4,13", "d,6.9,1,6,1,4,2",
    "e,13.9,2,7,4,2,6", "f,23.1,5,9,7,4,12", "g,15.1,7,5,1,1,8",  "h,15.1,3,5,4,6,7",
    "i,17.9,6,9,3,1,9", "j,19.1,2,9,6,4,8",  "k,12.3,3,5,2,1,5",  "l,11.3,3,5,2,6,5",
};

// Writes the table above to data.csv for each test; the usage cases further down derive from this
// class to have a valid data file too.
class SelectCli : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunCli(args, out, err);
  }
  TempDir dir;
  std::string data = dir.Write("data.csv", Cp932Lines(DataFileLines(kNames, kRows)));
  std::string report = dir.File("report.csv");
  std::ostringstream out, err;
};

TEST_F(SelectCli, StepsThenTheChosenVariablesInDataOrder) {
  ASSERT_EQ(Run({"--select", "stepwise", "-i", "id", "-d", "y", "-e", "x4,x3,x2,x1", data}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string text = out.str();
  EXPECT_EQ(
      text.rfind("手順\t操作\t変数\tF値\tp値\t決定係数\t自由度調整済み決定係数\t選択用AIC\t選択用BIC\n0\t開始\t\t\t\t",
                 0),
      0u)
      << text;
  // x3 enters first; the chosen list is in data order all the same.
  EXPECT_NE(text.find("\n1\t追加\tx3\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\n2\t追加\tx1\t"), std::string::npos) << text;
  const std::string tail = "\n\n選択された変数\nx1\nx3\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_FALSE(std::filesystem::exists(report));
}

// Without -e the candidates are the numeric variables other than the
// dependent one and the identifier: the text column id is none, named as
// the identifier or not, and a column of numbers with a gap is one.
TEST_F(SelectCli, WithoutExplanatoryTheCandidatesAreTheNumericVariables) {
  std::vector<std::string> rows = kRows;
  rows[3] = "d,6.9,1,,1,4,2";  // x2 has a gap: still numeric
  const std::string gaps = dir.Write("gaps.csv", Cp932Lines(DataFileLines(kNames, rows)));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--select", "all-aic", "-d", "y", data},
        std::vector<std::string>{"--select", "all-aic", "-d", "y", "-i", "id", data}}) {
    ASSERT_EQ(Run(args), 0) << err.str();
    // Every numeric variable was a candidate, never id: dup, collinear, was
    // left out with a message, and the largest subset holds the other four.
    EXPECT_NE(out.str().find("\tx1\tx2\tx3\tx4\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("id"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("dup"), std::string::npos) << err.str();
  }
  // The gap refuses the run as ever, but x2 was a candidate for it.
  EXPECT_EQ(Run({"--select", "all-aic", "-d", "y", gaps}), 1);
  EXPECT_NE(err.str().find("x2"), std::string::npos) << err.str();
}

// The size, the four figures, then the variables one to a cell: a name may
// hold any character but TAB.
TEST_F(SelectCli, AllSubsetsOneRowPerSizeWithTheVariablesOneToACell) {
  ASSERT_EQ(Run({"--select", "all-bic", "-i", "id", "-d", "y", "-e", "x1,x2,x3", data}), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      cells.push_back(line.substr(from, tab - from));
    cells.push_back(line.substr(from));
    std::string kept = cells[0];
    for (std::size_t c = 5; c < cells.size(); ++c) kept += "|" + cells[c];
    got.push_back(kept);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"変数の数|変数1|変数2|変数3", "0|||", "1|x3||", "2|x1|x3|", "3|x1|x2|x3", "",
                                           "選択された変数", "x1", "x3"}))
      << out.str();
}

// Of x1, x3 and dup = x1 + x3 two enter; the third is told on the error
// stream and left out.
TEST_F(SelectCli, ACollinearCandidateIsToldAndLeftOut) {
  // With F-in 0 a small F value holds no candidate back, so the one left out can only be out for
  // its collinearity.
  ASSERT_EQ(Run({"--select", "forward", "--f-in", "0", "-i", "id", "-d", "y", "-e", "x1,x3,dup", data}), 0)
      << err.str();
  EXPECT_NE(err.str().find("の一次結合になっている（ピボット値が 1E-12 以下です）"), std::string::npos) << err.str();
  const std::string chosen = out.str().substr(out.str().find("選択された変数\n"));
  // Three line breaks: the heading and two variables. Which two is left open.
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), '\n'), 3) << out.str();
}

// -o writes exactly the report that an analysis of the chosen variables
// writes, and --summary prints its summary after the selection.
TEST_F(SelectCli, ReportAndSummaryAreThoseOfTheChosenModel) {
  // The reference: the same analysis with x1 and x3 named directly, the variables that the
  // selection has to find among the four.
  const std::string plain = dir.File("plain.csv");
  ASSERT_EQ(Run({"--summary", "-i", "id", "-d", "y", "-e", "x1,x3", "-o", plain, data}), 0) << err.str();
  const std::string summary = out.str();
  ASSERT_EQ(Run({"--select", "aic-both", "-i", "id", "-d", "y", "-e", "x1,x2,x3,x4", data}), 0);
  const std::string selection = out.str();
  ASSERT_EQ(Run({"--select", "aic-both", "--summary", "-o", report, "-i", "id", "-d", "y", "-e", "x1,x2,x3,x4", data}),
            0)
      << err.str();
  // The selection is printed as it is without --summary, then an empty line, then the summary of
  // the reference run.
  EXPECT_EQ(out.str(), selection + "\n" + summary);
  EXPECT_EQ(ReadBytes(report), ReadBytes(plain));

  // --level sets the summary's intervals as without --select.
  ASSERT_EQ(Run({"--summary", "--level", "0.9", "-i", "id", "-d", "y", "-e", "x1,x3", data}), 0) << err.str();
  const std::string at90 = out.str();
  // If both levels gave the same summary, the last comparison could not show that --level has any
  // effect.
  ASSERT_NE(at90, summary);
  ASSERT_EQ(
      Run({"--select", "aic-both", "--summary", "--level", "0.9", "-i", "id", "-d", "y", "-e", "x1,x2,x3,x4", data}),
      0);
  EXPECT_EQ(out.str(), selection + "\n" + at90);
}

// Nothing enters: the output says so, and the report asked for cannot be made.
TEST_F(SelectCli, NoChosenVariableMakesNoReport) {
  // No F value here reaches 1e6, so forward selection ends without a first step.
  ASSERT_EQ(Run({"--select", "forward", "--f-in", "1e6", "-o", report, "-i", "id", "-d", "y", data}), 1);
  EXPECT_NE(err.str().find("選択された変数がないため"), std::string::npos) << err.str();
  const std::string tail = "\n\n選択された変数\n";
  // The selection is still printed in full, ending with the heading and no name under it, although
  // the run ends with 1.
  EXPECT_EQ(out.str().substr(out.str().size() - tail.size()), tail) << out.str();
  EXPECT_FALSE(std::filesystem::exists(report));
}

// Here message is the whole text between "mra-cli: " and the line break, so a change of wording in
// the program has to be made here as well.
struct UsageCase {
  std::string name;
  std::vector<std::string> args;  // before the data file
  std::string message;
};

// GoogleTest finds this by its name and shows the case's name in its messages instead of the bytes
// of the struct.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class SelectUsage : public SelectCli, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(SelectUsage, ExitsWithTwo) {
  std::vector<std::string> args = GetParam().args;
  args.push_back(data);
  EXPECT_EQ(Run(args), 2);
  // rfind from position 0 matches only at the very start: the message must come first, with the
  // usage text right after it.
  EXPECT_EQ(err.str().rfind("mra-cli: " + GetParam().message + "\n使い方: mra-cli", 0), 0u) << err.str();
  EXPECT_EQ(out.str(), "");
}

// Worth knowing when adding cases: --f-out 4 without --f-in is refused, so the default F-in lies
// below 4; "2,5" is refused because a comma is no decimal point; and the clash with --predict
// gives the same message in either order. A new selection method also changes the list in the
// first message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectUsage,
    ::testing::Values(
        UsageCase{"unknown_method",
                  {"--select", "lasso"},
                  "--select の方法「lasso」は不明です。stepwise, forward, backward, aic-both, aic-forward, "
                  "aic-backward, bic-both, bic-forward, bic-backward, all-aic, all-bic, all-adjr2 のどれかを指定して"
                  "ください。"},
        UsageCase{"f_in_for_aic",
                  {"--select", "aic-both", "--f-in", "3"},
                  "--f-in は --select stepwise と forward のときだけ指定できます。"},
        UsageCase{"f_out_for_forward",
                  {"--select=forward", "--f-out=1"},
                  "--f-out は --select stepwise と backward のときだけ指定できます。"},
        UsageCase{"f_in_not_a_number",
                  {"--select", "stepwise", "--f-in", "2,5"},
                  "--f-in の値「2,5」は 0 以上の数値ではありません。"},
        UsageCase{"f_out_negative",
                  {"--select", "backward", "--f-out", "-1"},
                  "--f-out の値「-1」は 0 以上の数値ではありません。"},
        UsageCase{"f_out_above_f_in",
                  {"--select", "stepwise", "--f-in", "3", "--f-out", "3.5"},
                  "F-out は F-in 以下にしてください。"},
        UsageCase{
            "f_out_above_default_f_in", {"--select", "stepwise", "--f-out", "4"}, "F-out は F-in 以下にしてください。"},
        UsageCase{"f_in_without_select",
                  {"--f-in", "3", "-o", "r.csv"},
                  "--f-in と --f-out は --select と一緒に指定してください。"},
        UsageCase{"select_twice",
                  {"--select", "forward", "--select", "backward"},
                  "オプション「--select」が 2 回以上指定されています。"},
        UsageCase{"no_short_form", {"-S", "forward"}, "不明なオプション「-S」です。"},
        UsageCase{"with_predict",
                  {"--select", "forward", "--predict", "new.csv"},
                  "--select と --predict は一緒に指定できません。"},
        UsageCase{"with_predict_first",
                  {"--predict=new.csv", "--summary", "--select=all-bic"},
                  "--select と --predict は一緒に指定できません。"}),
    [](const ::testing::TestParamInfo<UsageCase>& tested) { return tested.param.name; });

TEST_F(SelectCli, HelpDescribesTheSelection) {
  EXPECT_EQ(Run({"--help"}), 0);
  // The first text is the form in the usage line, the second, with its indent, the entry in the
  // list of options; both places have to name the option.
  for (const char* words :
       {"--select METHOD [--f-in F] [--f-out F]", "      --select METHOD ", "all-adjr2", "選択された変数"}) {
    EXPECT_NE(out.str().find(words), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace mra
