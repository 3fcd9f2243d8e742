#pragma once
// The core's texts and the sources' literals are UTF-8; Qt's strings are
// UTF-16. Every window turns one into the other here.

#include <string_view>

#include <QString>

namespace mra {

inline QString Utf8(const char* text) { return QString::fromUtf8(text); }
inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace mra
