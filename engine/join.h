#pragma once
// Joining texts into one, with nothing between them. (Also keeps clear of
// GCC 12's false -Wrestrict warning on "literal" + std::string temporaries.)

#include <string>
#include <string_view>

namespace mra {

template <typename... Parts>
std::string Join(const Parts&... parts) {
  const std::string_view views[] = {std::string_view(parts)...};
  std::size_t size = 0;
  for (std::string_view v : views) size += v.size();
  std::string text;
  text.reserve(size);
  for (std::string_view v : views) text.append(v);
  return text;
}

}  // namespace mra
