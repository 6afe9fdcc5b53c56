#pragma once
// Hints about memory use that only change speed, never behaviour.

#include <cstddef>

namespace platform {

// Asks for a large buffer that is about to be filled to be backed by huge
// pages where the system offers them. Touching fresh memory page by page is
// the main cost of loading a large file; huge pages take far fewer faults.
// script/bench's goal of load+save within 3 times dd at 64 MiB needs it:
// measured 2.2 to 2.3 times with it, 4.1 to 4.6 times without.
void AdviseLargeBuffer(void* data, std::size_t size) noexcept;

} // namespace platform
