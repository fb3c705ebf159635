// The association setting belongs to start-up, whose object cannot be linked into this
// program until the units are in the run-time. Weak, so start-up's definition wins
// wherever that object is linked.
#include "lifecycle/lifecycle.h"

namespace nv {
__attribute__((weak)) std::int32_t nv_link_threads_flag = 0;
}
