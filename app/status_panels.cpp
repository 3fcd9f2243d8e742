#include "app/status_panels.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/common/twips.h"

namespace mra {

namespace {

constexpr int kClockPanelMinWidth = 1440;  // twips

QLabel* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setIndent(3);
  panel->setTextFormat(Qt::PlainText);
  return panel;
}

}  // namespace

StatusPanels::StatusPanels(QWidget* parent)
    : QWidget(parent),
      text_(MakePanel(this, "Panel1")),
      date_(MakePanel(this, "Panel2")),
      time_(MakePanel(this, "Panel3")),
      clock_(this) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 2, 1, 1);
  layout->setSpacing(2);
  // A long path must not widen the window: the panel shows what fits.
  text_->setMinimumWidth(0);
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(text_, 1);
  for (QLabel* clock : {date_, time_}) {
    clock->setMinimumWidth(TwipsToPixelsX(*this, kClockPanelMinWidth));
    clock->setAlignment(Qt::AlignCenter);
    layout->addWidget(clock, 0);
  }
  clock_.setSingleShot(true);
  connect(&clock_, &QTimer::timeout, this, &StatusPanels::Tick);
  Tick();
}

void StatusPanels::SetText(const QString& text) { text_->setText(text); }

QString StatusPanels::Text() const { return text_->text(); }

void StatusPanels::ShowDateTime(const QDateTime& now) {
  date_->setText(now.toString(QStringLiteral("yyyy/MM/dd")));
  time_->setText(now.toString(QStringLiteral("H:mm")));
}

void StatusPanels::Tick() {
  const QDateTime now = QDateTime::currentDateTime();
  ShowDateTime(now);
  // Wake just after the next full second, when the minute may have turned.
  clock_.start(1000 - now.time().msec() + 5);
}

}  // namespace mra
