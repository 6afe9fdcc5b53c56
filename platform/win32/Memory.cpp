#include "platform/Memory.h"

namespace platform {

// Large pages need a privilege that players do not have; nothing to advise.
void AdviseLargeBuffer(void*, std::size_t) noexcept {}

} // namespace platform
