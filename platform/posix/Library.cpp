/*
 * Wraps the dynamic loader in an object that owns one library handle, and turns addresses into
 * offsets within their loaded image. Symbol gives null until Open has succeeded. The destructor
 * closes the handle, so pointers got from Symbol must not be used after the object is gone.
 */
#include "platform/Library.h"

#include <dlfcn.h>

namespace platform {

void RestrictLibrarySearch() noexcept {}

void EndInWordsWhenASystemLibraryIsMissing(const char* /*title*/) noexcept {}

TSharedLibrary::~TSharedLibrary() {
  if (FHandle != nullptr)
    ::dlclose(FHandle);
}

TSystemError TSharedLibrary::Open(const std::string& path) {
  FHandle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (FHandle != nullptr)
    return {};
  // dlerror has no code of its own; its text names the file and the reason.
  const char* reason = ::dlerror();
  return TSystemError(LoadAction, path, reason != nullptr ? reason : "unknown error");
}

void* TSharedLibrary::Symbol(const char* name) const {
  return FHandle != nullptr ? ::dlsym(FHandle, name) : nullptr;
}

std::string SharedLibraryFileName(const std::string& name) { return "lib" + name + ".so"; }

std::uintptr_t ImageOffset(const void* address) {
  Dl_info info{};
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fbase == nullptr)
    return value;
  // For an image based at 0x7f0000000000, address 0x7f0000001234 gives 0x1234, which stays the
  // same wherever the image is loaded.
  return value - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

} // namespace platform
