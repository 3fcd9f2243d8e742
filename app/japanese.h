#pragma once
// Japanese throughout: Qt's own texts (file dialogs, standard buttons) from
// its Japanese catalogue, and a font with Japanese glyph forms.

#include <QString>
#include <QStringList>

class QApplication;

namespace mra {

// Loads Qt's Japanese catalogue from its translations folder (or from
// "translations" next to the program) and makes Japanese the default locale.
// Returns false when no catalogue was found; Qt's texts then stay English.
bool InstallJapaneseTranslations(QApplication& app);

// A family with Japanese glyphs: the first of `preferred` that the system
// has, otherwise a common Japanese UI font, otherwise any family that covers
// Japanese; empty when there is none.
QString JapaneseFontFamily(const QStringList& preferred = {});

// Puts a Japanese family first in the application's font, so kanji take
// their Japanese forms instead of whatever the font fallback finds first.
// Leaves Windows alone: its UI font already does this.
void UseJapaneseFont(QApplication& app);

}  // namespace mra
