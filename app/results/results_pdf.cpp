/*
 * Lays the results of a run out on A4 pages and returns them as the bytes of a PDF. ResultsPdf
 * decides the order of the sections; Pages draws them, keeping one vertical position that moves
 * down and starting a new page when the next piece does not fit. Tables go through the same
 * ResultTableModel as the window, so their texts and gap notes are made the same way. Drawn table
 * rows drive progress and cancelling: once the control asks for a stop, the remaining sections are
 * cut short or skipped and the result is an empty array.
 */
#include "app/results/results_pdf.h"

#include <algorithm>
#include <memory>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "app/common/qt_text.h"
#include "app/results/result_table_model.h"
#include "tables/prediction_table.h"
#include "tables/selection_tables.h"
#include "tables/summary_tables.h"

namespace mra {

namespace {

// Points on an A4 page (72 to the inch).
constexpr double kPageWidth = 595.0;
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 40.0;
constexpr double kFooter = 24.0;
constexpr double kCellPadding = 3.0;
constexpr double kMaxColumn = 150.0;
// Widths come from the first 200 rows; a wider text further down is elided when drawn.
constexpr int kMeasuredRows = 200;

QFont DocumentFont(double points, bool bold = false) {
  QFont font;
  // Noto Sans CJK JP on Linux, the system's Japanese fonts on Windows.
  font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo"),
                    QStringLiteral("MS Gothic")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// y_ is the top of the next piece, in points from the top of the page. Title, Heading, Paragraph
// and DrawTable make room before they draw, while Footer and HeaderRow draw without asking, so the
// callers of HeaderRow must have made the space.
class Pages {
 public:
  // At least 1 row, since RowDone divides by it. Painting must have begun before Footer draws on
  // the first page; later pages get their footer from NewPage.
  Pages(QPdfWriter& writer, WorkControl* control, std::int64_t rowsToDraw)
      : writer_(writer), control_(control), rowsToDraw_(std::max<std::int64_t>(rowsToDraw, 1)) {
    painter_.begin(&writer_);
    // The writer's resolution is 72: one unit a point.
    top_ = y_ = kMargin;
    Footer();
  }
  ~Pages() { painter_.end(); }

  bool Stopped() const { return stopped_; }

  void NewPage() {
    writer_.newPage();
    ++page_;
    y_ = top_;
    Footer();
  }

  void Space(double points) { y_ += points; }

  void Room(double height) {
    if (y_ + height > Bottom()) NewPage();
  }

  void Title(const QString& text) { Line(text, DocumentFont(16, true), 26); }
  void Heading(const QString& text) {
    Room(90);  // never a heading alone at a page's foot, nor with a row or two
    Space(8);
    Line(text, DocumentFont(11, true), 18);
  }
  void Paragraph(const QString& text, double points = 8.5) {
    const QFont font = DocumentFont(points);
    painter_.setFont(font);
    // Measured in a very tall box first, so the wrapped height is known before Room decides on a
    // page break. The paragraph is drawn whole, not split over two pages.
    const QRectF box(kMargin, 0, Width(), 10000);
    const QRectF needed = painter_.boundingRect(box, Qt::TextWordWrap, text);
    Room(needed.height());
    painter_.drawText(QRectF(kMargin, y_, Width(), needed.height()), Qt::TextWordWrap, text);
    y_ += needed.height() + 3;
  }

  // Two pictures share a row, each (515 - 12) / 2 = 251.5 wide; an 800 by 600 image is then
  // 188.625 high. y_ moves only after the right one, so for a pair of equal height the second Room
  // check gives the same answer as the first left behind, and both land on one page.
  void Picture(const QString& caption, const QImage& image) {
    const double width = (Width() - 12) / 2;
    const double height = image.isNull() ? 0 : width * image.height() / std::max(1, image.width());
    Room(height + 18);
    painter_.setFont(DocumentFont(8.5, true));
    painter_.drawText(QPointF(kMargin + column_ * (width + 12), y_ + 10), caption);
    painter_.drawImage(QRectF(kMargin + column_ * (width + 12), y_ + 14, width, height), image);
    if (column_ == 1) y_ += height + 22;
    column_ = 1 - column_;
  }
  // A left picture without a partner has not moved y_ yet. Its height is not kept, so the step
  // assumes 3/4 of the width: 251.5 * 0.75 + 22 = 210.625.
  void EndPictures() {
    if (column_ == 1) {
      column_ = 0;
      y_ += (Width() - 12) / 2 * 0.75 + 22;
    }
  }

  // A table of the window's part of `whole`, in groups of columns that fit
  // the page, each group's header repeated on every page it runs onto.
  void DrawTable(const Table& whole, int digits) {
    const Table shown = ShownIn(whole, kWindow);
    ResultTableModel model(shown);
    model.SetDigits(digits);
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    if (columns == 0) return;
    const QFont font = DocumentFont(7);
    const QFont bold = DocumentFont(7, true);
    // Given the writer as device, the metrics come in its units, points, and not in screen pixels.
    const QFontMetricsF fm(font, &writer_);
    const QFontMetricsF bm(bold, &writer_);
    std::vector<double> widths(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      double w = bm.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString());
      for (int r = 0; r < std::min(rows, kMeasuredRows); ++r) {
        w = std::max(w, fm.horizontalAdvance(model.data(model.index(r, c)).toString()));
      }
      widths[static_cast<std::size_t>(c)] = std::min(w + 2 * kCellPadding, kMaxColumn);
    }
    const double rowHeight = fm.height() + 2 * kCellPadding;
    // Groups of columns: the first column, then as many as fit.
    std::vector<std::vector<int>> groups;
    // Column 0 leads every group, so each part of a split table still shows what its rows are
    // headed by. With widths 100, 150, 150, 150, 150 and 515 available, columns 1 and 2 bring the
    // first group to 400 and column 3 would make 550, so the groups are {0, 1, 2} and {0, 3, 4}.
    // groups.empty() lets a table of one column through as the group {0}.
    for (int c = 1; c < columns || groups.empty();) {
      std::vector<int> group{0};
      double used = widths[0];
      // The first column after the repeated one is taken without a width check, so c advances in
      // each round and the loop ends.
      while (c < columns && (group.size() == 1 || used + widths[static_cast<std::size_t>(c)] <= Width())) {
        used += widths[static_cast<std::size_t>(c)];
        group.push_back(c++);
      }
      groups.push_back(std::move(group));
      if (columns == 1) break;
    }
    for (const std::vector<int>& group : groups) {
      Room(rowHeight * 3);
      HeaderRow(model, group, widths, rowHeight, bold);
      for (int r = 0; r < rows; ++r) {
        if (y_ + rowHeight > Bottom()) {
          NewPage();
          HeaderRow(model, group, widths, rowHeight, bold);
        }
        // HeaderRow leaves the bold font set, so each row sets its own again.
        painter_.setFont(font);
        double x = kMargin;
        for (const int c : group) {
          const double w = widths[static_cast<std::size_t>(c)];
          const QModelIndex at = model.index(r, c);
          const auto align = Qt::Alignment(model.data(at, Qt::TextAlignmentRole).value<Qt::Alignment>());
          const QString text = fm.elidedText(model.data(at).toString(), Qt::ElideRight, w - 2 * kCellPadding);
          painter_.drawText(QRectF(x + kCellPadding, y_, w - 2 * kCellPadding, rowHeight),
                            static_cast<int>(align.toInt()), text);
          x += w;
        }
        painter_.setPen(QPen(QColor(220, 220, 220), 0.3));
        painter_.drawLine(QPointF(kMargin, y_ + rowHeight), QPointF(x, y_ + rowHeight));
        painter_.setPen(Qt::black);
        y_ += rowHeight;
        // A stop leaves at once, without the remaining rows, column groups or the gap note.
        if (!RowDone()) return;
      }
      y_ += 4;
    }
    if (const QString gaps = GapText(model); !gaps.isEmpty()) Paragraph(gaps, 7);
  }

 private:
  static double Width() { return kPageWidth - 2 * kMargin; }
  static double Bottom() { return kPageHeight - kMargin - kFooter; }

  void Line(const QString& text, const QFont& font, double height) {
    Room(height);
    painter_.setFont(font);
    painter_.drawText(QRectF(kMargin, y_, Width(), height), Qt::AlignLeft | Qt::AlignVCenter, text);
    y_ += height;
  }

  void Footer() {
    // Paragraph sets its font before Room, which may come here through NewPage; the restore gives
    // that font back. The number's box starts at 790, below Bottom() at 778.
    painter_.save();
    painter_.setFont(DocumentFont(8));
    painter_.drawText(QRectF(kMargin, kPageHeight - kMargin - 12, Width(), 14), Qt::AlignHCenter,
                      Utf8("- %1 -").arg(page_));
    painter_.restore();
  }

  void HeaderRow(const ResultTableModel& model, const std::vector<int>& group, const std::vector<double>& widths,
                 double rowHeight, const QFont& bold) {
    painter_.setFont(bold);
    const QFontMetricsF bm(bold, &writer_);
    double x = kMargin;
    double total = 0;
    for (const int c : group) total += widths[static_cast<std::size_t>(c)];
    painter_.fillRect(QRectF(kMargin, y_, total, rowHeight), QColor(235, 235, 235));
    for (const int c : group) {
      const double w = widths[static_cast<std::size_t>(c)];
      const QString text =
          bm.elidedText(model.headerData(c, Qt::Horizontal).toString(), Qt::ElideRight, w - 2 * kCellPadding);
      painter_.drawText(QRectF(x + kCellPadding, y_, w - 2 * kCellPadding, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        text);
      x += w;
    }
    y_ += rowHeight;
  }

  // Returns false once stopped, and stays so. The control is asked at every 64th row, counted on
  // across all tables; without a control nothing stops the drawing.
  bool RowDone() {
    ++rowsDrawn_;
    if (control_ != nullptr && rowsDrawn_ % 64 == 0) {
      control_->SetProgress(static_cast<double>(rowsDrawn_) / static_cast<double>(rowsToDraw_));
      if (control_->Check()) stopped_ = true;
    }
    return !stopped_;
  }

  QPdfWriter& writer_;
  QPainter painter_;
  WorkControl* control_;
  std::int64_t rowsToDraw_;
  std::int64_t rowsDrawn_ = 0;
  bool stopped_ = false;
  double top_ = 0, y_ = 0;
  int page_ = 1;
  int column_ = 0;  // of the next picture
};

// The per-sample table without its DFBETAS, one column per coefficient: a
// model of hundreds of variables would print thousands of pages of them
// (the workbook holds them all).
Table WithoutDfbetas(Table table) {
  // rfind from position 0 matches only at the start, so a header merely containing the prefix
  // stays. The table came by value, so the caller's copy keeps its columns.
  std::erase_if(table.columns, [](const Column& c) { return c.header.rfind("DFBETAS:", 0) == 0; });
  return table;
}

}  // namespace

// `document.summary` must not be null; the selection, the prediction and the control may be, and
// the plots may be empty.
QByteArray ResultsPdf(const ResultsDocument& document, WorkControl* control) {
  const RunSummary& s = *document.summary;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block sets the order of the ending: pages ends the painter, then the writer goes,
    // and only then is the buffer closed and `bytes` returned. With pages declared before the
    // writer, the painter would outlive its device.
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(72);
    writer.setTitle(Utf8("重回帰分析の結果"));
    writer.setCreator(Utf8("重回帰分析A ") + document.version);
    const auto rows =
        static_cast<std::int64_t>(s.samples.size() + s.coefficients.size() + s.condition.size()) + 8 +
        (document.prediction != nullptr ? static_cast<std::int64_t>(document.prediction->rows.size()) : 0);
    Pages pages(writer, control, rows);
    pages.Title(Utf8("重回帰分析の結果"));
    pages.Paragraph(Utf8("データファイル: ") + document.dataFile, 9);
    pages.Paragraph(Utf8("モデル: ") + document.model, 9);
    pages.Paragraph(Utf8("作成日時: ") + document.date + Utf8("　　バージョン: ") + document.version, 9);
    pages.Heading(Utf8("モデルの当てはまり"));
    pages.DrawTable(ModelFiguresTable(s), document.digits);
    if (const std::string note = AccuracyNote(s); !note.empty()) pages.Paragraph(QString::fromStdString(note));
    if (!s.pivotWarnings.empty()) {
      pages.Heading(Utf8("ピボットの警告（多重共線性の疑い）"));
      pages.DrawTable(PivotWarningTable(s), document.digits);
    }
    pages.Heading(Utf8("回帰係数"));
    pages.DrawTable(CoefficientTable(s, document.level), document.digits);
    pages.Paragraph(Utf8("回帰係数の有意性の記号: ") + QString::fromLatin1(kSignificanceLegend));
    pages.Heading(Utf8("残差の検定"));
    pages.DrawTable(ResidualTestTable(s), document.digits);
    pages.Paragraph(
        Utf8("判定は有意水準 5% で読んだものです（Breusch-Pagan と White は残差の分散の一様性、"
             "Shapiro-Wilk と Jarque-Bera は残差の正規性の検定）。"));
    pages.Heading(Utf8("条件指数と分散比率"));
    pages.DrawTable(ConditionTable(s), document.digits);
    pages.Paragraph(QString::fromStdString(s.conditionReading) +
                    Utf8("。各列を長さ 1 にした [1 X] の特異値から求めています。"));
    // After a stop, a table above still being started ends after one row, as RowDone keeps
    // returning false; the sections from here on are skipped altogether.
    if (document.selection != nullptr && !pages.Stopped()) {
      pages.Heading(Utf8("変数選択"));
      pages.DrawTable(SelectionStepsTable(*document.selection), document.digits);
      pages.DrawTable(ChosenVariablesTable(*document.selection), document.digits);
    }
    if (!document.plots.empty() && !pages.Stopped()) {
      pages.Heading(Utf8("グラフ"));
      for (const auto& [caption, image] : document.plots) pages.Picture(caption, image);
      pages.EndPictures();
    }
    if (document.prediction != nullptr && !pages.Stopped()) {
      pages.Heading(Utf8("新しいサンプルの予測"));
      pages.DrawTable(PredictionTable(*document.prediction), document.digits);
    }
    if (!pages.Stopped()) {
      pages.Heading(Utf8("サンプルごとの残差と影響"));
      pages.Paragraph(QString::fromStdString(s.influenceReading) + Utf8("。DFBETAS は Excel 形式のブックにあります。"));
      pages.DrawTable(WithoutDfbetas(SampleTable(s)), document.digits);
    }
    if (pages.Stopped()) return {};
  }
  buffer.close();
  return bytes;
}

}  // namespace mra
