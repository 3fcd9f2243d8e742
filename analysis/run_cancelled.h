#pragma once
// The stop of a run, a selection or one of their stages, raised where a
// stage sees the stop request of its WorkControl and caught where the job
// began, which words it for the user.

#include <exception>

namespace mra {

class RunCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace mra
