#pragma once
// Settings files of a chosen size for the benchmarks: the size is made up of
// 64-byte list lines (62 bytes of text and CR LF) in the last list.

#include "config/CFGManager.h"

#include <cstddef>
#include <string>

inline TCFGManager ManagerWithListText(std::size_t bytes) {
  TCFGManager manager;
  const std::string line(62, 'x');
  for (std::size_t i = 0; i < bytes / 64; ++i)
    manager.ExtraList.Add(line);
  return manager;
}
