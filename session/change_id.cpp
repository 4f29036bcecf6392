// Fresh change ids from the system's random source.
#include "session/change_id.h"

#include <random>

namespace prismdrop {

uint64_t NewChangeId() {
  static std::random_device source;
  uint64_t id = 0;
  while (id == 0) id = uint64_t{source()} << 32 | source();
  return id;
}

}  // namespace prismdrop
