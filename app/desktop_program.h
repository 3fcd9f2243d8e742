#pragma once
// The desktop program from start to end.

#include <QStringList>

namespace mra {

// The data file named on the command line (what a file manager's "open
// with" hands over), as an absolute path with the platform's separators;
// empty when there is none. Words after the first are ignored, as further
// files of a drop are.
QString DataFileArgument(const QStringList& arguments);

// Sets up Qt in Japanese, shows the main window and runs until it closes.
// Returns the exit code.
int RunDesktopProgram(int argc, char** argv);

}  // namespace mra
