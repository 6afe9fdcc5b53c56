/* A stand-in for the game in the start-up benchmark: as its first work it
 * writes the monotonic clock's time into the file named by LAUNCH_STAMP. */
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* path = getenv("LAUNCH_STAMP");
  if (path == NULL)
    return 2;
  long long nanoseconds = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
  int handle = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0 || write(handle, &nanoseconds, sizeof nanoseconds) != sizeof nanoseconds)
    return 1;
  close(handle);
  return 0;
}
