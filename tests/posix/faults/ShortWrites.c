/* A system that takes fewer bytes than asked, as a pipe, a signal or a
 * network file system may: preloaded into a program, every write and pwrite
 * to a regular file writes at most half of what it is given (one byte at
 * least), so that the program's write loops must go on where it stopped. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static size_t Shortened(int descriptor, size_t count) {
  struct stat status;
  if (count > 1 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    return count / 2;
  return count;
}

ssize_t write(int descriptor, const void* data, size_t count) {
  static ssize_t (*next)(int, const void*, size_t);
  if (next == NULL)
    *(void**)&next = dlsym(RTLD_NEXT, "write"); /* POSIX's way to a function from dlsym */
  return next(descriptor, data, Shortened(descriptor, count));
}

ssize_t pwrite(int descriptor, const void* data, size_t count, off_t offset) {
  static ssize_t (*next)(int, const void*, size_t, off_t);
  if (next == NULL)
    *(void**)&next = dlsym(RTLD_NEXT, "pwrite");
  return next(descriptor, data, Shortened(descriptor, count), offset);
}
