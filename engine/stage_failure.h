#pragma once
// The failure of one stage of an analysis run. The message is Japanese UTF-8
// text written for the user; the run sequence shows it as it is.

#include <stdexcept>
#include <string>

namespace mra {

class StageFailure : public std::runtime_error {
 public:
  explicit StageFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace mra
