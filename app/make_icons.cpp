// mra-icons FOLDER: writes the program's icon, drawn by app_icon.cpp, as the
// files that other systems want: FOLDER/mra.ico for the Windows executable's
// resource and FOLDER/hicolor/NxN/apps/mra.png for a Linux desktop entry.
// A build tool; it runs on Qt's offscreen platform, no desktop needed.

#include <cstdint>
#include <cstdio>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QString>

#include "app/common/app_icon.h"

namespace {

constexpr int kHicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes Windows picks from for lists, the task bar, the Start menu and
// Explorer's large views, at 100 % to 200 % scaling.
constexpr int kIcoSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

void PutLe16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xff));
  out.append(static_cast<char>((value >> 8) & 0xff));
}

void PutLe32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xff));
}

// One icon image as the ICO format stores it: 256 as PNG, the smaller ones as
// 32-bit device-independent bitmaps (bottom-up rows, then the 1-bit mask),
// which every Windows version reads.
QByteArray IcoEntryData(const QImage& image) {
  const int size = image.width();
  if (size >= 256) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
  }
  QByteArray out;
  const int maskStride = ((size + 31) / 32) * 4;
  PutLe32(out, 40);  // BITMAPINFOHEADER
  PutLe32(out, static_cast<std::uint32_t>(size));
  PutLe32(out, static_cast<std::uint32_t>(2 * size));  // colour rows and mask rows
  PutLe16(out, 1);
  PutLe16(out, 32);
  PutLe32(out, 0);  // BI_RGB
  PutLe32(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
  PutLe32(out, 0);
  PutLe32(out, 0);
  PutLe32(out, 0);
  PutLe32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const QRgb p = image.pixel(x, y);
      out.append(static_cast<char>(qBlue(p)));
      out.append(static_cast<char>(qGreen(p)));
      out.append(static_cast<char>(qRed(p)));
      out.append(static_cast<char>(qAlpha(p)));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    QByteArray row(maskStride, '\0');
    for (int x = 0; x < size; ++x) {
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out.append(row);
  }
  return out;
}

QByteArray IcoFile() {
  std::vector<QByteArray> images;
  for (const int size : kIcoSizes) {
    images.push_back(IcoEntryData(mra::ApplicationIconPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32)));
  }
  const int count = static_cast<int>(images.size());
  QByteArray out;
  PutLe16(out, 0);
  PutLe16(out, 1);  // an icon, not a cursor
  PutLe16(out, count);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * count);
  for (int i = 0; i < count; ++i) {
    const int size = kIcoSizes[i];
    out.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append('\0');  // no palette
    out.append('\0');
    PutLe16(out, 1);   // planes
    PutLe16(out, 32);  // bits per pixel
    const auto bytes = static_cast<std::uint32_t>(images[static_cast<std::size_t>(i)].size());
    PutLe32(out, bytes);
    PutLe32(out, offset);
    offset += bytes;
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}

bool SaveBytes(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("使い方: mra-icons 出力フォルダー\n", stderr);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  bool ok = QDir().mkpath(folder.path()) && SaveBytes(folder.filePath(QStringLiteral("mra.ico")), IcoFile());
  for (const int size : kHicolorSizes) {
    const QString dir = folder.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ok = ok && QDir().mkpath(dir) && mra::ApplicationIconPixmap(size).save(&buffer, "PNG") &&
         SaveBytes(dir + QStringLiteral("/mra.png"), png);
  }
  if (!ok) {
    std::fprintf(stderr, "mra-icons: %s にアイコンを書き込めませんでした。\n", argv[1]);
    return 1;
  }
  return 0;
}
