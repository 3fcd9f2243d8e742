#pragma once
// Where the system itself would put a new top-level window.

#include <optional>

namespace mra {

struct WindowOrigin {
  int x = 0;  // device pixels, top-left corner of the frame
  int y = 0;
};

// On Windows the place the system gives a new window of this frame size
// (the "default position", cascading from the top-left of the work area).
// Elsewhere nothing: the window manager places a window that asks for no
// position.
std::optional<WindowOrigin> SystemWindowOrigin(int frameWidth, int frameHeight);

}  // namespace mra
