#include "app/common/window_origin.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mra {

std::optional<WindowOrigin> SystemWindowOrigin(int frameWidth, int frameHeight) {
#ifdef _WIN32
  // The system tells its default position only to a window created with
  // it: ask with an invisible one and take its place.
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, frameWidth, frameHeight,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (probe == nullptr) return std::nullopt;
  RECT frame{};
  const BOOL known = GetWindowRect(probe, &frame);
  DestroyWindow(probe);
  if (!known) return std::nullopt;
  return WindowOrigin{frame.left, frame.top};
#else
  (void)frameWidth;
  (void)frameHeight;
  return std::nullopt;
#endif
}

}  // namespace mra
