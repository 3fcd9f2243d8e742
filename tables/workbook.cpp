/*
 * Saves a run's results as an xlsx workbook, using the window's part of each table.
 * SaveResultsWorkbook opens the replacing file, lets libxlsxwriter build the book under a scratch
 * name, copies its bytes across and commits. One Writer goes through all the sheets and carries
 * the first library error, the stop flag and the progress; once an error or a stop is recorded,
 * later sheets are skipped and the book is dropped. Rows must be written from top to bottom, while
 * column widths are gathered on the way and set at the end of each sheet.
 */
#include "tables/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <system_error>

#include "input/file_error_text.h"
#include "platform/codepage.h"
#include "tables/prediction_table.h"
#include "tables/selection_tables.h"
#include "tables/summary_tables.h"
#include "tables/table.h"

namespace mra {

namespace {

// The window's p-value text below the machine epsilon.
constexpr const char* kTinyPValueFormat = "\"< 2.2e-16\"";
// Width of a column in characters: wide characters count two.
constexpr double kMaxColumnWidth = 60;
constexpr int kMeasuredRows = 500;  // as the window measures its columns

// The display width of UTF-8 text: a character of three or more bytes (the
// Japanese ones) counts two.
double TextWidth(const std::string& text) {
  double width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes the character takes, so the rest can be skipped
    // undecoded. "t値" is one byte and then three, giving 1 + 2 = 3.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    width += length >= 3 ? 2 : 1;
    i += length;
  }
  return width;
}

// The state shared by all sheets of one save. It does not own `book`: SaveResultsWorkbook ends it
// by either closing or freeing it, and the formats belong to the book and go with it.
struct Writer {
  lxw_workbook* book = nullptr;
  int digits = 15;
  WorkControl* control = nullptr;
  std::int64_t rowsToWrite = 1;
  std::int64_t rowsWritten = 0;
  bool stopped = false;
  lxw_error error = LXW_NO_ERROR;
  std::map<std::string, lxw_format*> formats;
  lxw_format* bold = nullptr;
  lxw_format* wrapped = nullptr;

  lxw_format* NumberFormat(const std::string& pattern) {
    // One format for each pattern, reused by every cell that needs it; creating one for each cell
    // would swell the book with as many formats as numbers.
    auto [it, added] = formats.try_emplace(pattern, nullptr);
    if (added) {
      it->second = workbook_add_format(book);
      format_set_num_format(it->second, pattern.c_str());
    }
    return it->second;
  }

  // Only the first error is kept, since it is the one the user is told about. Writing goes on
  // within the current table, and the check comes before the next sheet.
  void Keep(lxw_error e) {
    if (e != LXW_NO_ERROR && error == LXW_NO_ERROR) error = e;
  }

  // One row done: the progress, and whether to go on.
  bool RowDone() {
    ++rowsWritten;
    // The control is asked on every 64th row only; between those rows the remembered `stopped`
    // answers. Without a control the save cannot be stopped.
    if (control == nullptr || rowsWritten % 64 != 0) return !stopped;
    control->SetProgress(static_cast<double>(rowsWritten) / static_cast<double>(rowsToWrite));
    if (control->Check()) stopped = true;
    return !stopped;
  }

  void String(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& text, lxw_format* format) {
    if (text.empty()) return;
    Keep(worksheet_write_string(sheet, row, col, text.c_str(), format));
  }

  void Number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, double value, const std::string& pattern) {
    Keep(worksheet_write_number(sheet, row, col, value, NumberFormat(pattern)));
  }

  void WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Cell& cell) {
    switch (cell.kind) {
      case CellKind::Number:
        if (cell.figure.value)
          Number(sheet, row, col, *cell.figure.value, SignificantDigitsFormat(*cell.figure.value, digits));
        return;
      case CellKind::PValue:
        if (cell.figure.value) {
          const double p = *cell.figure.value;
          // The cell keeps the real number and only its display changes: 1e-20 reads "< 2.2e-16"
          // but still calculates as 1e-20.
          Number(sheet, row, col, p, p < DBL_EPSILON ? kTinyPValueFormat : SignificantDigitsFormat(p, digits));
        }
        return;
      case CellKind::Count:
        Number(sheet, row, col, static_cast<double>(cell.count), "0");
        return;
      case CellKind::Text:
        String(sheet, row, col, cell.text, nullptr);
        return;
      case CellKind::Mark:
        if (cell.flag) {
          String(sheet, row, col, *cell.flag ? "*" : "", nullptr);
        } else if (cell.figure.value) {
          String(sheet, row, col, SignificanceMark(*cell.figure.value), nullptr);
        }
        return;
    }
  }
};

// A table on a sheet: its header row at `top`, its rows below it, then a
// line per reason of empty cells; notes beside it, one per row from the
// header down, right of its last column. Returns the first row after it.
lxw_row_t WriteTable(Writer& w, lxw_worksheet* sheet, lxw_row_t top, const Table& whole,
                     const std::vector<std::string>& notes, std::vector<double>& widths) {
  const Table table = ShownIn(whole, kWindow);
  const auto columns = static_cast<lxw_col_t>(table.columns.size());
  // Room for the table, one empty column and the notes: with 3 columns the table takes 0 to 2 and
  // the notes go in 4. Tables on one sheet share `widths`, so it only ever grows.
  if (widths.size() < table.columns.size() + 2) widths.resize(table.columns.size() + 2, 0);
  std::vector<std::pair<std::string, std::string>> gaps;  // header, reason
  const auto note = [&](int line, lxw_row_t row) {
    if (line < static_cast<int>(notes.size()))
      w.String(sheet, row, columns + 1, notes[static_cast<std::size_t>(line)], nullptr);
  };
  for (lxw_col_t c = 0; c < columns; ++c) {
    const std::string& header = table.columns[c].header;
    w.String(sheet, top, c, header, w.bold);
    widths[c] = std::max(widths[c], TextWidth(header) + 1);
  }
  note(0, top);
  for (int r = 0; r < table.rows; ++r) {
    const auto row = static_cast<lxw_row_t>(top + 1 + static_cast<lxw_row_t>(r));
    for (lxw_col_t c = 0; c < columns; ++c) {
      const Column& column = table.columns[c];
      const Cell cell = column.cell(r);
      w.WriteCell(sheet, row, c, cell);
      // Each pair of header and reason is recorded once, so a column empty for the same reason in
      // a thousand rows gives a single line below the table.
      if (!cell.Filled() && !cell.figure.reason.empty() && std::none_of(gaps.begin(), gaps.end(), [&](const auto& g) {
            return g.first == column.header && g.second == cell.figure.reason;
          })) {
        gaps.emplace_back(column.header, std::string(cell.figure.reason));
      }
      if (r < kMeasuredRows) {
        // Numbers are not measured by their own text but by the digits asked for: at 15 digits the
        // column becomes 15 + 7 + 1 = 23 wide.
        const double width = cell.kind == CellKind::Text    ? TextWidth(cell.text)
                             : cell.kind == CellKind::Mark  ? 3
                             : cell.kind == CellKind::Count ? 8
                                                            : static_cast<double>(w.digits) + 7;
        widths[c] = std::max(widths[c], width + 1);
      }
    }
    // The note has to go out together with its row: in the library's constant memory mode a row
    // already passed can no longer be written.
    note(r + 1, row);
    if (!w.RowDone()) return row;
  }
  lxw_row_t next = top + 1 + static_cast<lxw_row_t>(table.rows);
  // Notes that outnumber the rows continue below. With 2 rows, 5 notes and the header in row 0,
  // notes 0 to 2 stand beside the table, 3 and 4 go to rows 3 and 4, and the reasons start at row
  // 5.
  for (int line = table.rows + 1; line < static_cast<int>(notes.size()); ++line) note(line, next++);
  for (const auto& [header, reason] : gaps) w.String(sheet, next++, 0, "空欄（" + header + "）: " + reason, nullptr);
  if (!notes.empty()) widths[columns + 1] = kMaxColumnWidth;
  return next;
}

void SetWidths(Writer& w, lxw_worksheet* sheet, const std::vector<double>& widths) {
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // The empty column before the notes has width 0 here and keeps the library's default.
    if (widths[c] <= 0) continue;
    const auto col = static_cast<lxw_col_t>(c);
    w.Keep(worksheet_set_column(sheet, col, col, std::min(widths[c], kMaxColumnWidth), nullptr));
  }
}

// A sheet with one table heading it, its header row frozen.
void TableSheet(Writer& w, const char* name, const Table& table, const std::vector<std::string>& notes) {
  // Makes a run of calls without tests in between harmless: after a stop or an error, each
  // remaining one returns at once.
  if (w.stopped || w.error != LXW_NO_ERROR) return;
  lxw_worksheet* sheet = workbook_add_worksheet(w.book, name);
  if (sheet == nullptr) {
    w.Keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return;
  }
  worksheet_freeze_panes(sheet, 1, 0);
  std::vector<double> widths;
  WriteTable(w, sheet, 0, table, notes, widths);
  SetWidths(w, sheet, widths);
}

void OverviewSheet(Writer& w, const ResultsWorkbook& book) {
  lxw_worksheet* sheet = workbook_add_worksheet(w.book, "概要");
  if (sheet == nullptr) {
    w.Keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return;
  }
  const RunSummary& s = *book.summary;
  const std::vector<std::pair<std::string, std::string>> head = {
      {"データファイル", book.dataFile}, {"モデル", book.model}, {"保存日時", book.date}, {"バージョン", book.version}};
  // Only the labels are measured for the head. The long texts beside them, such as a file path, do
  // not widen the 値 column of the table below, which shares column 1.
  std::vector<double> widths(2, 0);
  lxw_row_t row = 0;
  for (const auto& [label, text] : head) {
    w.String(sheet, row, 0, label, w.bold);
    w.String(sheet, row++, 1, text, nullptr);
    widths[0] = std::max(widths[0], TextWidth(label) + 1);
  }
  ++row;
  w.String(sheet, row++, 0, "モデルの当てはまり", w.bold);
  std::vector<std::string> notes;
  if (const std::string accuracy = AccuracyNote(s); !accuracy.empty()) notes.push_back(accuracy);
  row = WriteTable(w, sheet, row, ModelFiguresTable(s), notes, widths);
  ++row;
  w.String(sheet, row++, 0, "ピボットの警告（多重共線性の疑い）", w.bold);
  if (s.pivotWarnings.empty()) {
    w.String(sheet, row++, 0, "ピボットの警告はありません。", nullptr);
  } else {
    WriteTable(w, sheet, row, PivotWarningTable(s), {}, widths);
  }
  SetWidths(w, sheet, widths);
}

void PictureSheet(Writer& w, const std::vector<WorkbookPicture>& pictures) {
  if (pictures.empty() || w.stopped || w.error != LXW_NO_ERROR) return;
  lxw_worksheet* sheet = workbook_add_worksheet(w.book, "図");
  if (sheet == nullptr) {
    w.Keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return;
  }
  // Each picture under its caption, far enough below the previous one for
  // a plot of the window's size (about 30 rows of 20 pixels).
  lxw_row_t row = 0;
  for (const WorkbookPicture& picture : pictures) {
    w.String(sheet, row, 0, picture.caption, w.bold);
    w.Keep(worksheet_insert_image_buffer(sheet, row + 1, 0, reinterpret_cast<const unsigned char*>(picture.png.data()),
                                         picture.png.size()));
    // The first caption is in row 0 with its picture from row 1, the next caption in row 32, which
    // leaves 31 rows for a picture.
    row += 32;
  }
}

std::string ErrorText(lxw_error error) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "メモリが足りません。";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
      return "一時ファイルを作成できません（ディスクの空きが足りない可能性があります）。";
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
      return "32,767 文字を超える文字列はセルに書き込めません。";
    default:
      return std::string("ブックを作成できません（") + lxw_strerror(error) + "）。";
  }
}

// A file of the workbook library's own, in the system's temporary folder:
// it writes by name only, so its bytes are copied into the replacing file.
std::filesystem::path ScratchPath() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  std::random_device device;
  // Two draws fill the upper and lower 32 bits, so that saves running at the same time get
  // different names. The name takes 30 characters, within the 40 reserved.
  const auto tag = (static_cast<unsigned long long>(device()) << 32) ^ device();
  char name[40];
  std::snprintf(name, sizeof name, "mra-book-%016llx.xlsx", tag);
  return (ec ? std::filesystem::path(".") : folder) / name;
}

// Removes the scratch file on every way out of the save. The error code form of `remove` reports a
// failure without throwing, which matters in a destructor.
struct ScratchFile {
  std::filesystem::path path;
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

}  // namespace

std::string ModelInWords(const std::string& dependent, const RunSummary& summary) {
  std::string names;
  for (const CoefficientFigures& c : summary.coefficients) {
    // The intercept is a coefficient but not an explanatory variable. With x1 and x2 the list
    // reads "x1, x2"; the count in brackets comes from the summary, not from this loop.
    if (c.isIntercept) continue;
    names += (names.empty() ? "" : ", ") + c.name;
  }
  return "外的基準 " + dependent + "、説明変数 " + names + "（" + std::to_string(summary.explCount) + " 個）";
}

// Chooses a number format that shows `value` to `digits` significant digits. With 4 digits,
// 123.456 has exponent 2 and 4 - 1 - 2 = 1 decimal, so "0.0"; 0.00012 has exponent -4 and gets 7
// decimals.
std::string SignificantDigitsFormat(double value, int digits) {
  digits = std::clamp(digits, 1, 15);
  if (value == 0 || !std::isfinite(value)) return "0";
  // The exponent after rounding to `digits`, as printf's %g chooses its form.
  char text[64];
  // Rounding comes first because it can raise the exponent: 9999.6 at 4 digits becomes 1.000e+04,
  // so the exponent is 4, no longer below 4, and the scientific form "0.000E+00" is used.
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const char* e = std::strchr(text, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  if (exponent >= -4 && exponent < digits) {
    const int decimals = digits - 1 - exponent;
    return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
  }
  return (digits > 1 ? "0." + std::string(static_cast<std::size_t>(digits - 1), '0') : "0") + "E+00";
}

WorkbookOutcome SaveResultsWorkbook(const std::string& path, const ResultsWorkbook& book,
                                    const std::vector<platform::FileIdentity>& guarded, WorkControl* control) {
  WorkbookOutcome outcome;
  platform::ReplacingFile file;
  // Opened before any sheet is built, so that a path that cannot be replaced is reported before
  // the long work starts.
  outcome.status = file.Open(path, guarded);
  if (outcome.status != platform::ReplaceStatus::Done) {
    if (outcome.status == platform::ReplaceStatus::Failed) outcome.reason = FileErrorText(file.Error());
    return outcome;
  }
  const RunSummary& s = *book.summary;
  // Declared ahead of the stream that later reads the file, so it is destroyed after that stream
  // has closed; Windows does not normally delete a file that is still open.
  ScratchFile scratch{ScratchPath()};
  // The library opens its files with fopen: on Windows in the ANSI code page
  // (932 in Japanese), which a temporary folder's name fits.
  const auto scratchU8 = scratch.path.u8string();
  const auto folderU8 = scratch.path.parent_path().u8string();
#ifdef _WIN32
  const std::string scratchName = platform::Utf8ToCp932(std::string(scratchU8.begin(), scratchU8.end()));
  std::string folder = platform::Utf8ToCp932(std::string(folderU8.begin(), folderU8.end()));
#else
  const std::string scratchName(scratchU8.begin(), scratchU8.end());
  std::string folder(folderU8.begin(), folderU8.end());
#endif
  // Rows go out as they are written (the samples of a large run would not
  // fit in memory as cells), so every sheet is written top to bottom.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // The library takes a plain `char*` here, so `folder` is not const and has to stay alive until
  // the book is closed or freed.
  options.tmpdir = folder.data();
  options.use_zip64 = LXW_TRUE;
  Writer w;
  w.book = workbook_new_opt(scratchName.c_str(), &options);
  if (w.book == nullptr) {
    file.Discard();
    outcome.status = platform::ReplaceStatus::Failed;
    outcome.reason = ErrorText(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return outcome;
  }
  w.digits = std::clamp(book.digits, 1, 15);
  w.control = control;
  w.bold = workbook_add_format(w.book);
  format_set_bold(w.bold);
  w.rowsToWrite = static_cast<std::int64_t>(s.samples.size() + s.coefficients.size() + s.condition.size()) + 16 +
                  (book.prediction != nullptr ? static_cast<std::int64_t>(book.prediction->rows.size()) : 0);

  const std::string testNote =
      "判定は有意水準 5% で読んだものです（Breusch-Pagan と White は残差の分散の一様性、"
      "Shapiro-Wilk と Jarque-Bera は残差の正規性の検定）。";
  OverviewSheet(w, book);
  TableSheet(w, "回帰係数", CoefficientTable(s, book.level),
             {std::string("回帰係数の有意性の記号: ") + kSignificanceLegend});
  TableSheet(w, "残差と影響", SampleTable(s), {s.influenceReading});
  TableSheet(w, "検定", ResidualTestTable(s), {testNote});
  TableSheet(w, "条件指数", ConditionTable(s),
             {s.conditionReading + "。各列を長さ 1 にした [1 X] の特異値から求めています。"});
  if (book.prediction != nullptr) TableSheet(w, "予測", PredictionTable(*book.prediction), {});
  if (book.selection != nullptr && !w.stopped && w.error == LXW_NO_ERROR) {
    lxw_worksheet* sheet = workbook_add_worksheet(w.book, "変数選択");
    if (sheet != nullptr) {
      worksheet_freeze_panes(sheet, 1, 0);
      std::vector<double> widths;
      // Both tables share one sheet and one set of widths; `row + 1` leaves an empty row between
      // them.
      lxw_row_t row = WriteTable(w, sheet, 0, SelectionStepsTable(*book.selection), {}, widths);
      WriteTable(w, sheet, row + 1, ChosenVariablesTable(*book.selection), {}, widths);
      SetWidths(w, sheet, widths);
    }
  }
  PictureSheet(w, book.pictures);

  if (w.stopped || w.error != LXW_NO_ERROR) {
    lxw_workbook_free(w.book);
    file.Discard();
    // An error outweighs a stop: the save counts as cancelled only if nothing failed, so the user
    // still learns of a failure that came with it.
    outcome.cancelled = w.stopped && w.error == LXW_NO_ERROR;
    outcome.status = platform::ReplaceStatus::Failed;
    outcome.reason = outcome.cancelled ? "保存を中止しました。" : ErrorText(w.error);
    return outcome;
  }
  // workbook_close writes the file and frees the book even when it fails, so lxw_workbook_free
  // must not follow it.
  if (const lxw_error closed = workbook_close(w.book); closed != LXW_NO_ERROR) {
    file.Discard();
    outcome.status = platform::ReplaceStatus::Failed;
    outcome.reason = ErrorText(closed);
    return outcome;
  }
  std::ifstream in(scratch.path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read normally comes up short and sets the stream's failure state, yet its bytes
    // count. A file of 2.5 MiB arrives as 1, 1 and 0.5 MiB, and the loop ends after the third.
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && std::fwrite(buffer.data(), 1, got, file.Stream()) != got) {
      // Saved at once, as Discard may itself change errno.
      const int saved = errno;
      file.Discard();
      outcome.status = platform::ReplaceStatus::Failed;
      outcome.reason = FileErrorText(platform::FileErrorFromErrno(saved));
      return outcome;
    }
  }
  // A scratch file that could not be opened ends up here too, since the loop is then skipped
  // without reaching the end of file.
  if (!in.eof()) {
    file.Discard();
    outcome.status = platform::ReplaceStatus::Failed;
    outcome.reason = ErrorText(LXW_ERROR_READING_TMPFILE);
    return outcome;
  }
  // The last chance to cancel: all bytes are copied, but the target is not replaced until Commit.
  if (control != nullptr && !control->Finish()) {
    file.Discard();
    outcome.cancelled = true;
    outcome.status = platform::ReplaceStatus::Failed;
    outcome.reason = "保存を中止しました。";
    return outcome;
  }
  outcome.status = file.Commit();
  if (outcome.status == platform::ReplaceStatus::Failed) outcome.reason = FileErrorText(file.Error());
  return outcome;
}

}  // namespace mra
