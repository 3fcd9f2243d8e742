/*
 * A status bar with a text panel, a progress bar with its cancel button, a folder button, and the
 * date and time. The text panel keeps its full text and shortens it only for drawing, so a long
 * path neither widens the window nor gets lost. The clock is driven by a single-shot timer that
 * Tick arms again each time. Button clicks are passed on as signals, and the owner decides when
 * progress and the folder button are shown.
 */
#include "app/status_panels.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "app/common/twips.h"

namespace mra {

namespace {

constexpr int kClockPanelMinWidth = 1440;  // twips
constexpr int kPanelIndent = 3;            // pixels between frame and text
constexpr int kProgressWidth = 1800;       // twips

// Serves both QLabel and ElidedPanel. Plain text format keeps Qt from reading a text that looks
// like markup as rich text.
template <typename Label>
Label* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new Label(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setIndent(kPanelIndent);
  panel->setTextFormat(Qt::PlainText);
  return panel;
}

// The width a panel needs to show `text` whole.
int PanelWidthFor(const QLabel& panel, const QString& text) {
  // Frame and indent count on both sides, plus two spare pixels: a text 60 pixels wide in a frame
  // of 1 needs 60 + 2 * (1 + 3) + 2 = 70.
  return panel.fontMetrics().horizontalAdvance(text) + 2 * (panel.frameWidth() + kPanelIndent) + 2;
}

}  // namespace

// A panel that keeps the whole text (text() returns it) and draws what fits.
class ElidedPanel final : public QLabel {
 public:
  using QLabel::QLabel;

  QString Shown() const { return ElidePath(text(), fontMetrics(), TextWidth()); }
  // Has to follow every change of text or width, or the tooltip goes stale. The tooltip carries
  // the full text only while the panel shows a shortened one.
  void Refresh() {
    const QString shown = Shown();
    setToolTip(shown == text() ? QString() : text());
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    drawFrame(&painter);
    // The same indent on both sides as TextWidth subtracts, so the text that was measured to fit
    // is drawn in exactly that width.
    const QRect area = contentsRect().adjusted(kPanelIndent, 0, -kPanelIndent, 0);
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), Shown(),
                          foregroundRole());
  }
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Refresh();
  }

 private:
  // Clamped at zero, because a very narrow panel would otherwise give a negative width.
  int TextWidth() const { return std::max(0, contentsRect().width() - 2 * kPanelIndent); }
};

StatusPanels::StatusPanels(QWidget* parent)
    : QWidget(parent),
      text_(MakePanel<ElidedPanel>(this, "Panel1")),
      date_(MakePanel<QLabel>(this, "Panel2")),
      time_(MakePanel<QLabel>(this, "Panel3")),
      progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("キャンセル"), this)),
      folder_(new QPushButton(QStringLiteral("フォルダーを開く"), this)),
      clock_(this) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 2, 1, 1);
  layout->setSpacing(2);
  // A long path must not widen the window: the panel shows what fits.
  text_->setMinimumWidth(0);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(text_, 1);
  progress_->setObjectName(QStringLiteral("LoadProgress"));
  // Matches the permille that ShowProgress takes: 250 fills a quarter of the bar.
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(TwipsToPixelsX(*this, kProgressWidth));
  progress_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  cancel_->setObjectName(QStringLiteral("LoadCancel"));
  cancel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  // A click on the button leaves the keyboard focus where it was.
  cancel_->setFocusPolicy(Qt::NoFocus);
  connect(cancel_, &QPushButton::clicked, this, &StatusPanels::cancelClicked);
  layout->addWidget(progress_, 0);
  layout->addWidget(cancel_, 0);
  HideProgress();
  folder_->setObjectName(QStringLiteral("ReportFolder"));
  folder_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  folder_->setFocusPolicy(Qt::NoFocus);
  connect(folder_, &QPushButton::clicked, this, &StatusPanels::folderClicked);
  layout->addWidget(folder_, 0);
  folder_->hide();
  for (QLabel* clock : {date_, time_}) {
    clock->setAlignment(Qt::AlignCenter);
    layout->addWidget(clock, 0);
  }
  // Wide enough for any date and time in this font, and never below the
  // designed width.
  date_->setMinimumWidth(
      std::max(TwipsToPixelsX(*this, kClockPanelMinWidth), PanelWidthFor(*date_, QStringLiteral("0000/00/00"))));
  time_->setMinimumWidth(
      std::max(TwipsToPixelsX(*this, kClockPanelMinWidth), PanelWidthFor(*time_, QStringLiteral("00:00"))));
  // One shot at a time, because Tick works out a new interval on every call.
  clock_.setSingleShot(true);
  // A coarse timer may wake up to 5 % late; the clock is meant to change
  // with the second it is armed for.
  clock_.setTimerType(Qt::PreciseTimer);
  connect(&clock_, &QTimer::timeout, this, &StatusPanels::Tick);
  // Fills in the date and time at once and starts the chain of timer calls; it needs both labels
  // and the timer settings above.
  Tick();
}

void StatusPanels::SetText(const QString& text) {
  text_->setText(text);
  text_->Refresh();
}

QString StatusPanels::Text() const { return text_->text(); }

QString StatusPanels::ShownText() const { return text_->Shown(); }

// Counts the text, date and time panels with two gaps, but not the progress bar or the buttons.
// With panels of 70, 96 and 96 pixels it gives 1 + 70 + 2 + 96 + 2 + 96 + 1 = 268.
int StatusPanels::MinimumWidthFor(const QString& text) const {
  const QMargins margins = layout()->contentsMargins();
  return margins.left() + PanelWidthFor(*text_, text) + layout()->spacing() + date_->minimumWidth() +
         layout()->spacing() + time_->minimumWidth() + margins.right();
}

void StatusPanels::ShowProgress(int permille) {
  progress_->setValue(permille);
  progress_->show();
  cancel_->show();
}

void StatusPanels::HideProgress() {
  progress_->hide();
  cancel_->hide();
  // The next run then starts from an empty bar.
  progress_->setValue(0);
}

// isHidden asks about this widget's own state, so the answer holds even while the window itself is
// not on screen; isVisible would be false then.
bool StatusPanels::ShowsProgress() const { return !progress_->isHidden(); }

void StatusPanels::ShowFolderButton(bool shown) { folder_->setVisible(shown); }

bool StatusPanels::ShowsFolderButton() const { return !folder_->isHidden(); }

void StatusPanels::ShowDateTime(const QDateTime& now) {
  date_->setText(now.toString(QStringLiteral("yyyy/MM/dd")));
  time_->setText(now.toString(QStringLiteral("H:mm")));
}

void StatusPanels::Tick() {
  // Read once, so that the date, the time and the next interval belong to the same moment. At 300
  // ms past the second the timer is set to 705 ms.
  const QDateTime now = QDateTime::currentDateTime();
  ShowDateTime(now);
  // Wake just after the next full second, when the minute may have turned.
  clock_.start(1000 - now.time().msec() + 5);
}

// Keeps the file name whole where possible and shortens the folder in the middle. With a width of
// 200 and a name of 80, the folder gets 120.
QString ElidePath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  // False when there is no separator, or only one at the very start: no folder part is left to
  // shorten.
  if (cut > 0) {
    const QString name = path.mid(cut);  // with its separator
    const int folderWidth = width - metrics.horizontalAdvance(name);
    if (folderWidth > metrics.horizontalAdvance(QStringLiteral("……"))) {
      QString shortened = metrics.elidedText(path.left(cut), Qt::ElideMiddle, folderWidth) + name;
      // Measured again as a whole, since the joined text need not be exactly as wide as its two
      // parts.
      if (metrics.horizontalAdvance(shortened) <= width) return shortened;
    }
  }
  // Reached when there is no folder part or the name leaves too little room for it; the name may
  // then be cut as well.
  return metrics.elidedText(path, Qt::ElideMiddle, width);
}

}  // namespace mra
