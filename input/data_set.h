#pragma once
// What the program knows about the data file loaded last.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/fingerprint.h"
#include "input/text_lines.h"

namespace mra {

// The role of a data-file variable in the next analysis.
enum class VarRole : std::uint8_t { None = 0, Explanatory = 1, Dependent = 2, Identifier = 3 };

struct DataSet {
  std::string m_dataFile;       // full path of the file whose head was last accepted
  bool m_dataLoaded = false;    // never set back to false once a head was accepted
  std::int16_t m_varCount = 0;  // a
  // Positions 1..a; slot 0 is present and unused, like every array of the core.
  std::vector<std::string> m_varNames;
  std::vector<VarRole> m_varRoles;
  std::int16_t m_sampleCount = 0;  // data rows actually read
  std::string m_dataDir;           // folder of the data file, no trailing separator
  // The bytes of the last complete load and how they were decoded; empty
  // from the moment a head is accepted until that file has been read to its
  // end, so a failed load leaves none.
  std::optional<DataFingerprint> m_fingerprint;
  TextEncoding m_encoding = TextEncoding::Cp932;
};

}  // namespace mra
