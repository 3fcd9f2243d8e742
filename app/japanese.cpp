#include "app/japanese.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mra {

bool InstallJapaneseTranslations(QApplication& app) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
  // qtbase holds every text of the widgets; qt_ja is the older catalogue that
  // includes it.
  for (const QString& name : {QStringLiteral("qtbase_ja"), QStringLiteral("qt_ja")}) {
    for (const QString& folder : folders) {
      auto* translator = new QTranslator(&app);
      if (translator->load(name, folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
      }
      delete translator;
    }
  }
  return false;
}

QString JapaneseFontFamily(const QStringList& preferred) {
  const QStringList families = QFontDatabase::families();
  QStringList candidates = preferred;
  candidates << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans JP") << QStringLiteral("Yu Gothic UI")
             << QStringLiteral("Meiryo UI") << QStringLiteral("MS UI Gothic") << QStringLiteral("IPAPGothic")
             << QStringLiteral("VL PGothic") << QStringLiteral("TakaoPGothic");
  for (const QString& candidate : candidates) {
    if (families.contains(candidate, Qt::CaseInsensitive)) return candidate;
  }
  for (const QString& family : families) {
    if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese)) return family;
  }
  return {};
}

void UseJapaneseFont(QApplication& app) {
#ifdef _WIN32
  // The user interface font of a Japanese Windows has the glyphs: keep it.
  // Only a font without them (another language's Windows, Qt's offscreen
  // platform) is replaced.
  if (QFontDatabase::writingSystems(QApplication::font().family()).contains(QFontDatabase::Japanese)) return;
#endif
  const QString family = JapaneseFontFamily();
  if (family.isEmpty()) {
    return;
  }
  QFont font = QApplication::font();
  font.setFamilies({family});
  app.setFont(font);
}

}  // namespace mra
