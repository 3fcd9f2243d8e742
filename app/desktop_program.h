#pragma once
// The desktop program from start to end.

namespace mra {

// Sets up Qt in Japanese, shows the main window and runs until it closes.
// Returns the exit code.
int RunDesktopProgram(int argc, char** argv);

}  // namespace mra
