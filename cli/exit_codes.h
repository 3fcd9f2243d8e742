#pragma once
// The exit status of mra-cli, shared by every mode (the analysis, --select,
// --import).

namespace mra {

inline constexpr int kExitComplete = 0;  // a complete run (and report, when one was asked for)
inline constexpr int kExitFailed = 1;    // not loaded, or the report is incomplete or missing
inline constexpr int kExitUsage = 2;     // the command line cannot be followed

}  // namespace mra
