/*
 * Passes the command line to RunDesktopProgram and returns its exit code.
 */
#include "app/desktop_program.h"

int main(int argc, char** argv) { return mra::RunDesktopProgram(argc, argv); }
