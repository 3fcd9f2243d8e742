/*
 * Builds a small fixed-size window from hard-coded positions and sizes, then puts it where the
 * system would open a new one. The constructor creates the child widgets and fills in their texts
 * and colours, using the names and version from product.h. The position is chosen only in
 * showEvent, because the frame it depends on belongs to a window being shown.
 */
#include "app/form_version.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "app/common/app_icon.h"
#include "app/common/placement.h"
#include "app/common/twips.h"
#include "app/common/window_origin.h"
#include "app/japanese.h"
#include "app/product.h"

namespace mra {

FormVersion::FormVersion(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("バージョン情報"));
  setWindowIcon(ApplicationIcon());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Sizes here are in twips, 1440 to the inch: 5805 by 1815 comes to 387 by 121 pixels at 96 dpi.
  setFixedSize(TwipsToPixelsX(*this, 5805), TwipsToPixelsY(*this, 1815));

  auto* picIcon = PlaceChild<QLabel>(this, "picIcon", {150, 120, 480, 480});
  picIcon->setPixmap(ApplicationIcon().pixmap(picIcon->size()));
  // QIcon::pixmap may return a smaller picture than asked for, so the label is fitted to what it
  // got.
  picIcon->adjustSize();

  auto* lblTitle = PlaceChild<QLabel>(this, "lblTitle", {960, 120, 3885, 480});
  lblTitle->setText(QString::fromUtf8(kSeriesName) + QStringLiteral("　") + QString::fromUtf8(kAnalysisName));
  lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette black = lblTitle->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  lblTitle->setPalette(black);

  auto* lblVersion = PlaceChild<QLabel>(this, "lblVersion", {960, 660, 3885, 225});
  lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ　") + QString::fromUtf8(kVersion));

  auto* frame1 = PlaceChild<QFrame>(this, "Frame1", {120, 960, 5535, 24});
  frame1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  auto* label1 = PlaceChild<QLabel>(this, "Label1", {240, 1200, 2775, 255});
  label1->setText(QString::fromUtf8(kMakerName));
  // Windows may list the maker's font under its Japanese or its English name.
  QFont makerFont = label1->font();
  const QString family = JapaneseFontFamily({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")});
  // An empty family means no installed font covers Japanese; the label then keeps its own family
  // and takes only the size and weight below.
  if (!family.isEmpty()) makerFont.setFamilies({family});
  makerFont.setPointSize(9);
  makerFont.setBold(true);
  label1->setFont(makerFont);
  QPalette green = label1->palette();
  green.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
  label1->setPalette(green);

  auto* cmdOK = PlaceChild<QPushButton>(this, "cmdOK", {4200, 1080, 1380, 585});
  cmdOK->setText(QStringLiteral("OK"));
  // Enter presses it; Esc closes the dialog the same way.
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void FormVersion::showEvent(QShowEvent* event) {
  // QDialog::showEvent would centre the window on its owner; a window that
  // asks for no place is placed by the window manager.
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example on restoring a minimized window;
  // moving then would undo the user's own placement.
  if (event->spontaneous()) return;
  const QSize frame = frameGeometry().size();
  if (const auto origin = SystemWindowOrigin(frame.width(), frame.height())) {
    // Device pixels to Qt's coordinates.
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5, an origin of 300 device pixels becomes 200.
    move(QPoint(qRound(origin->x / ratio), qRound(origin->y / ratio)));
  }
}

}  // namespace mra
