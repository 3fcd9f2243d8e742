#pragma once
// Variable names and identifier texts of the shapes that once reached a
// spreadsheet as formulas or as more than one cell, with the cell a
// spreadsheet must read back: from the comma-separated report (RFC 4180) and
// from the window's tab-separated copies. The data file's quotes stay in the
// program's texts (the field splitter keeps them), so `text` is what the
// program holds and also what the data file's line carries.

#include <string>
#include <vector>

namespace mra::testing {

struct HostileText {
  std::string text;
  std::string reportCell;  // the one cell read back from the report
  std::string copyCell;    // the one cell read back from a tab-separated copy
};

// The dependent variable first, then explanatory ones.
inline const std::vector<HostileText>& HostileNames() {
  static const std::vector<HostileText> names = {
      {R"#("=HYPERLINK(""http://example.invalid/"",""click"")")#",
       R"#('=HYPERLINK("http://example.invalid/","click"))#",
       R"#("=HYPERLINK(""http://example.invalid/"",""click"")")#"},
      {R"(x"a,=1+1)", R"(x"a,=1+1)", R"(x"a,=1+1)"},  // an unclosed quote: one field
      {R"("=2+3")", "'=2+3", R"("=2+3")"},
      {R"("a"b)", R"("a"b)", R"("a"b)"},
      {R"(ab")", R"(ab")", R"(ab")"},
      {R"("=3)", R"("=3)", R"("=3)"},
      {R"("売上,高")", "売上,高", R"("売上,高")"},
      {"＝1+1", "＝1+1", "＝1+1"},                  // full width: no formula
      {R"(ソ表"能)", R"(ソ表"能)", R"(ソ表"能)"},   // code page 932 second bytes 0x5C
      {R"("@ポ""|")", R"('@ポ"|)", R"("@ポ""|")"},  // and 0x7C
      {"+A1", "'+A1", "'+A1"},
      {"-5", "-5", "-5"},
      {R"("-x,y")", "'-x,y", R"("-x,y")"},
      {"=1+1", "'=1+1", "'=1+1"},
  };
  return names;
}

inline const std::vector<HostileText>& HostileIdentifiers() {
  static const std::vector<HostileText> identifiers = {
      {R"("=2+3")", "'=2+3", R"("=2+3")"},
      {R"(q"r,=4+5)", R"(q"r,=4+5)", R"(q"r,=4+5)"},
      {R"#("=HYPERLINK(""http://example.invalid/"")")#", R"#('=HYPERLINK("http://example.invalid/"))#",
       R"#("=HYPERLINK(""http://example.invalid/"")")#"},
      {"@SUM(1)", "'@SUM(1)", "'@SUM(1)"},
      {R"(表")", R"(表")", R"(表")"},
      {"-3", "-3", "-3"},
      {R"("a,b")", "a,b", R"("a,b")"},
      {"ソ", "ソ", "ソ"},
      {R"("")", "", R"("")"},
  };
  return identifiers;
}

}  // namespace mra::testing
