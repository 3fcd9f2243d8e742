/*
 * Checks how model variables are ordered and how the report lists them. Each test builds a
 * workspace by hand, lets BuildVariableOrder fill depIndex, explCount and order, then compares
 * those fields or the lines WriteModelSection leaves in a temporary file. The ordering comes first
 * in the section tests, whose lines count from 0: 3 is the dependent variable, 4 the labels, 5 the
 * names.
 */
#include "engine/model_section.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing_report.h"

namespace mra {
namespace {

using testing::ModelWorkspace;
using testing::ReportLines;
using testing::TempDir;

std::vector<std::string> ModelSection(const AnalysisWorkspace& ws) {
  TempDir dir;
  const std::string path = dir.File("report.csv");
  ReportFile report;
  EXPECT_TRUE(report.Open(path));
  WriteModelSection(ws, report);
  EXPECT_TRUE(report.Close());
  return ReportLines(path);
}

// Every variable gets the same samples 1, 2, 3, as these tests depend on the names and their
// number alone.
AnalysisWorkspace Named(const std::vector<std::string>& names) {
  std::vector<std::vector<double>> columns(names.size(), std::vector<double>{1, 2, 3});
  return ModelWorkspace(names, columns);
}

// Slot 0 of order holds the dependent variable, the explanatory ones start at slot 1, and a 0
// fills the slot after the last.
TEST(BuildVariableOrder, DependentFirstThenExplanatoryInModelOrder) {
  AnalysisWorkspace ws = Named({"sales", "ads", "shops"});
  BuildVariableOrder(ws);
  EXPECT_EQ(ws.depIndex, 1);
  EXPECT_EQ(ws.explCount, 2);
  EXPECT_EQ(ws.order, (std::vector<std::int16_t>{1, 2, 3, 0}));
}

TEST(BuildVariableOrder, OneExplanatoryVariable) {
  AnalysisWorkspace ws = Named({"y", "x"});
  BuildVariableOrder(ws);
  EXPECT_EQ(ws.explCount, 1);
  EXPECT_EQ(ws.order, (std::vector<std::int16_t>{1, 2, 0}));
}

TEST(WriteModelSection, SalesExample) {
  AnalysisWorkspace ws = Named({"sales", "ads", "shops"});
  BuildVariableOrder(ws);
  EXPECT_EQ(ModelSection(ws), (std::vector<std::string>{"", "推計モデル", "", "従属変数,X(1),sales",
                                                        "説明変数,X( 2),X( 3)", ",ads,shops"}));
}

TEST(WriteModelSection, OneExplanatoryVariable) {
  AnalysisWorkspace ws = Named({"y", "広告費"});
  BuildVariableOrder(ws);
  EXPECT_EQ(ModelSection(ws),
            (std::vector<std::string>{"", "推計モデル", "", "従属変数,X(1),y", "説明変数,X( 2)", ",広告費"}));
}

// The blank in X( 2) is part of the label, not padding to a width, so X( 10) has it too.
TEST(WriteModelSection, LabelsOfTenAndMoreKeepTheBlank) {
  std::vector<std::string> names;
  for (int i = 1; i <= 11; ++i) names.push_back(std::string("v").append(std::to_string(i)));
  AnalysisWorkspace ws = Named(names);
  BuildVariableOrder(ws);
  const std::vector<std::string> lines = ModelSection(ws);
  EXPECT_EQ(lines[4], "説明変数,X( 2),X( 3),X( 4),X( 5),X( 6),X( 7),X( 8),X( 9),X( 10),X( 11)");
  EXPECT_EQ(lines[5], ",v2,v3,v4,v5,v6,v7,v8,v9,v10,v11");
}

TEST(WriteModelSection, EmptyDependentNameLeavesAnEmptyCell) {
  AnalysisWorkspace ws = Named({"", "a"});
  BuildVariableOrder(ws);
  EXPECT_EQ(ModelSection(ws)[3], "従属変数,X(1),");
}

// The comma makes the writer quote that cell, while the plain name c stays bare.
TEST(WriteModelSection, NameWithCommaStaysOneCell) {
  AnalysisWorkspace ws = Named({"y", "a,b", "c"});
  BuildVariableOrder(ws);
  EXPECT_EQ(ModelSection(ws)[5], ",\"a,b\",c");
}

}  // namespace
}  // namespace mra
