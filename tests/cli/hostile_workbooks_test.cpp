// Workbooks made to hurt, given to mra-cli --import as a user would give
// them, each in a child process of this (plain) build under a memory limit of
// 2 GB (support/limited_child.h): a few kilobytes that expand to gigabytes,
// cells out of order, references given twice, a zip holding one name twice,
// files that are not what their names say. Each case names its outcome:
// the exit status, a part of the message, and for a table that is read one
// line the data file must hold. The large ones are made here, at run time,
// through a zip source that produces a part's text piece by piece.

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../analysis/testing_data.h"
#include "cli/cli.h"
#include "support/limited_child.h"
#include "support/xlsx_maker.h"

namespace mra {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// A part made of a head, `count` repeats of a piece and a tail, produced as
// libzip reads it: the test never holds the gigabyte it compresses.
struct RepeatedPart {
  std::string head, piece, tail;
  std::uint64_t count = 0;
  std::uint64_t at = 0;  // bytes given so far

  std::uint64_t Size() const { return head.size() + piece.size() * count + tail.size(); }
  std::size_t Read(char* out, std::size_t want) {
    std::size_t given = 0;
    while (given < want && at < Size()) {
      std::uint64_t offset = at;
      const std::string* text = nullptr;
      if (offset < head.size()) {
        text = &head;
      } else if (offset - head.size() < piece.size() * count) {
        offset = (offset - head.size()) % piece.size();
        text = &piece;
      } else {
        offset -= head.size() + piece.size() * count;
        text = &tail;
      }
      const std::size_t n = std::min(want - given, text->size() - static_cast<std::size_t>(offset));
      std::memcpy(out + given, text->data() + offset, n);
      given += n;
      at += n;
    }
    return given;
  }
};

zip_int64_t ProducePart(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& part = *static_cast<RepeatedPart*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      part.at = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return static_cast<zip_int64_t>(part.Read(static_cast<char*>(data), static_cast<std::size_t>(length)));
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = part.Size();
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * static_cast<zip_int64_t>(sizeof(int));
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

// A zip file of small parts as they are and one produced part.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
              const std::string& producedName, RepeatedPart& produced) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, text] : parts) {
    zip_source_t* s = zip_source_buffer(archive, text.data(), text.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
  }
  if (!producedName.empty()) {
    zip_source_t* s = zip_source_function(archive, ProducePart, &produced);
    ASSERT_GE(zip_file_add(archive, producedName.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

const std::string kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kMain = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// The parts of a one-sheet workbook but the sheet (and the shared strings).
std::vector<std::pair<std::string, std::string>> WorkbookParts(bool sharedStrings) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string rels = kXmlHead +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                     rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  if (sharedStrings)
    rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  rels += "</Relationships>";
  return {{"[Content_Types].xml",
           kXmlHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
          {"_rels/.rels", kXmlHead +
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" +
                              rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
          {"xl/workbook.xml", kXmlHead + "<workbook" + kMain + " xmlns:r=\"" + rel +
                                  "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
          {"xl/_rels/workbook.xml.rels", rels}};
}

// The shared-string amplifier: one string of `bytes` bytes, used by `uses`
// cells of one column under a header.
void Amplifier(const std::string& path, std::size_t bytes, std::uint64_t uses) {
  auto parts = WorkbookParts(true);
  RepeatedPart strings{kXmlHead + "<sst" + kMain + "><si><t>名</t></si><si><t>", "a", "</t></si></sst>", bytes};
  // The shared strings are small enough to hold; the sheet is produced.
  std::string sst(strings.Size(), '\0');
  strings.Read(sst.data(), sst.size());
  parts.emplace_back("xl/sharedStrings.xml", sst);
  RepeatedPart sheet{kXmlHead + "<worksheet" + kMain + "><sheetData><row><c t=\"s\"><v>0</v></c></row>",
                     "<row><c t=\"s\"><v>1</v></c></row>", "</sheetData></worksheet>", uses};
  WriteZip(path, parts, "xl/worksheets/sheet1.xml", sheet);
}

// A sheet part of about a gigabyte: a table of two rows, then blanks.
void GigabyteSheet(const std::string& path) {
  RepeatedPart sheet{kXmlHead + "<worksheet" + kMain +
                         "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
                         "<row r=\"2\"><c r=\"A2\"><v>42</v></c></row>",
                     std::string(1 << 20, ' '), "</sheetData></worksheet>", 1024};
  WriteZip(path, WorkbookParts(false), "xl/worksheets/sheet1.xml", sheet);
}

std::string SmallSheet(const std::string& rows) {
  testing::XlsxParts parts;
  parts.sheets.push_back({"S", rows});
  return testing::MakeXlsx(parts);
}

const char* kHeader =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>y</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>x1</t></is></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t>x2</t></is></c></row>";

struct HostileBook {
  const char* name;
  // Writes the table into the folder and gives its path.
  std::function<std::string(const TempDir&)> make;
  int exitCode;
  const char* message;   // a part of standard error
  const char* dataLine;  // for a table that is read: a line the data file holds
};

class HostileWorkbookTest : public ::testing::TestWithParam<HostileBook> {};

TEST_P(HostileWorkbookTest, EndsAsExpectedWithinTheMemoryLimit) {
  if (!testing::LimitedChildAvailable()) GTEST_SKIP() << "no memory limit under the sanitizers";
  const HostileBook& c = GetParam();
  TempDir dir;
  const std::string table = c.make(dir);
  const std::string output = dir.File("out.csv");
  const std::vector<std::string> args = {"--import", table, "-o", output};
  const testing::ChildResult r =
      testing::RunLimited([&](std::ostream& out, std::ostream& err) { return RunCli(args, out, err); });
  EXPECT_TRUE(r.Exited(c.exitCode)) << r.Describe();
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.Describe();
  if (c.exitCode == kExitComplete) {
    EXPECT_NE(ReadBytes(output).find(std::string(c.dataLine) + "\r\n"), std::string::npos) << ReadBytes(output);
  } else {
    EXPECT_FALSE(std::filesystem::exists(TempDir::ToPath(output))) << "a data file was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileWorkbookTest,
    ::testing::Values(
        // 184 KB on disk: one 100 MB string, used by 32,000 cells.
        HostileBook{"shared_string_amplifier",
                    [](const TempDir& d) {
                      Amplifier(d.File("amp.xlsx"), 100u << 20, 32000);
                      return d.File("amp.xlsx");
                    },
                    kExitFailed, "セルの文字が長すぎます", nullptr},
        // A string a cell may hold (60,000 bytes), used by 32,000 cells: 1.9 GB
        // of text. The bound of the largest data file (1 GiB) is past what 2 GB
        // of address space holds with the table's buffers growing, so here the
        // read ends as out of memory: a message, never an abort.
        HostileBook{"shared_string_uses_past_the_largest_data_file",
                    [](const TempDir& d) {
                      Amplifier(d.File("uses.xlsx"), 60000, 32000);
                      return d.File("uses.xlsx");
                    },
                    kExitFailed, "メモリが不足しているため、表を読み込めませんでした。", nullptr},
        // 1 GB of sheet part, about 1 MB on disk, around a table of one row.
        HostileBook{"gigabyte_sheet_part",
                    [](const TempDir& d) {
                      GigabyteSheet(d.File("giga.xlsx"));
                      return d.File("giga.xlsx");
                    },
                    kExitComplete, "", "42"},
        HostileBook{"cells_and_rows_out_of_order",
                    [](const TempDir& d) {
                      return d.Write("order.xlsx",
                                     SmallSheet(std::string(kHeader) +
                                                "<row r=\"3\"><c r=\"C3\"><v>6</v></c><c r=\"A3\"><v>4</v></c>"
                                                "<c r=\"B3\"><v>5</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c>"
                                                "<c r=\"C2\"><v>3</v></c><c r=\"A2\"><v>1</v></c></row>"));
                    },
                    kExitComplete, "", "1,2,3"},
        HostileBook{"repeated_row",
                    [](const TempDir& d) {
                      return d.Write("row.xlsx",
                                     SmallSheet(std::string(kHeader) + "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row>"
                                                                       "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                                                                       "<row r=\"3\"><c r=\"B3\"><v>2</v></c></row>"));
                    },
                    kExitFailed, "行 3 が二度あります (xl/worksheets/sheet1.xml)", nullptr},
        HostileBook{"repeated_cell",
                    [](const TempDir& d) {
                      return d.Write("cell.xlsx",
                                     SmallSheet(std::string(kHeader) + "<row r=\"2\"><c r=\"B2\"><v>1</v></c>"
                                                                       "<c r=\"B2\"><v>2</v></c></row>"));
                    },
                    kExitFailed, "セル B2 が二度あります (xl/worksheets/sheet1.xml)", nullptr},
        HostileBook{
            "duplicate_zip_entries",
            [](const TempDir& d) {
              testing::XlsxParts parts;
              parts.sheets.push_back({"S", std::string(kHeader) + "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"});
              parts.extraFiles["xl/worksheets/sheet9.xml"] =
                  kXmlHead + "<worksheet" + kMain + "><sheetData/></worksheet>";
              return d.Write("twice.xlsx", testing::RenameInZip(testing::MakeXlsx(parts), "xl/worksheets/sheet9.xml",
                                                                "xl/worksheets/sheet1.xml"));
            },
            kExitFailed, "同じ名前の部分「xl/worksheets/sheet1.xml」が二つあります", nullptr},
        HostileBook{"entity_expansion",
                    [](const TempDir& d) {
                      std::string doctype = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">";
                      for (char e = 'b'; e <= 'j'; ++e) {
                        doctype += std::string("<!ENTITY ") + e + " \"";
                        for (int k = 0; k < 10; ++k) doctype += std::string("&") + static_cast<char>(e - 1) + ";";
                        doctype += "\">";
                      }
                      // A billion laughs: ten to the tenth bytes from a few hundred.
                      RepeatedPart sheet{kXmlHead + doctype + "]><worksheet" + kMain +
                                             "><sheetData><row><c t=\"inlineStr\"><is><t>&j;</t></is></c></row>"
                                             "</sheetData></worksheet>",
                                         "", "", 0};
                      WriteZip(d.File("laughs.xlsx"), WorkbookParts(false), "xl/worksheets/sheet1.xml", sheet);
                      return d.File("laughs.xlsx");
                    },
                    kExitFailed, "xlsx ファイルが壊れています (xl/worksheets/sheet1.xml)", nullptr},
        HostileBook{
            "deep_nesting",
            [](const TempDir& d) {
              RepeatedPart sheet{kXmlHead + "<worksheet" + kMain + "><sheetData><row><c><v>", "<x>", "", 100000};
              WriteZip(d.File("deep.xlsx"), WorkbookParts(false), "xl/worksheets/sheet1.xml", sheet);
              return d.File("deep.xlsx");
            },
            kExitFailed, "xlsx ファイルが壊れています", nullptr},
        HostileBook{"ods_million_repeated_rows_of_text",
                    [](const TempDir& d) {
                      return d.Write("rows.ods",
                                     testing::MakeOds("<table:table table:name=\"S\"><table:table-row "
                                                      "table:number-rows-repeated=\"1048576\"><table:table-cell "
                                                      "office:value-type=\"float\" office:value=\"1\"/>"
                                                      "</table:table-row></table:table>"));
                    },
                    kExitFailed, "行が多すぎます", nullptr},
        HostileBook{"ods_hundred_million_spaces",
                    [](const TempDir& d) {
                      return d.Write(
                          "spaces.ods",
                          testing::MakeOds("<table:table table:name=\"S\"><table:table-row><table:table-cell>"
                                           "<text:p>a<text:s text:c=\"100000000\"/></text:p>"
                                           "</table:table-cell></table:table-row></table:table>"));
                    },
                    kExitFailed, "セルの文字が長すぎます (content.xml)", nullptr},
        HostileBook{"xls_under_its_own_name",
                    [](const TempDir& d) {
                      return d.Write("old.xls",
                                     std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
                    },
                    kExitFailed, "Excel 97-2003 ブック (.xls)", nullptr},
        HostileBook{"binary_named_csv",
                    [](const TempDir& d) {
                      return d.Write("bin.csv", std::string("\x7F"
                                                            "ELF\x02\x01\x01\0\0\0",
                                                            10));
                    },
                    kExitFailed, "バイナリ", nullptr}),
    [](const ::testing::TestParamInfo<HostileBook>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace mra
