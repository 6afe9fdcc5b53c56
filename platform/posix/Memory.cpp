/*
 * Asks the kernel to back large buffers with huge pages, as a hint whose failure is ignored.
 */
#include "platform/Memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void AdviseLargeBuffer(void* data, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t HugePage = 2u << 20;
  if (size < 2 * HugePage)
    return;
  // Only the whole huge pages inside the buffer.
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
  // Start rounds up, end down: 5 MiB at address 1 MiB advises 2 MiB to 6 MiB.
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(HugePage - 1);
  if (end > start)
    (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

} // namespace platform
