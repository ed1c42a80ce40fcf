// The error number a statement raises, for tests of what the platform refuses.
#pragma once

#include <functional>

#include "platform/com/error.h"

namespace testsupport {

// As the platform's Try sees it: 0 when nothing is raised, 5 for any exception other than a
// com::Error.
inline long ErrorOf(const std::function<void()>& f) { return com::Try(f).Number; }

// The number of the com::Error raised (0: none); any other exception escapes and fails the test.
inline long ComErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace testsupport
