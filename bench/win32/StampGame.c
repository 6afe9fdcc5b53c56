/* A stand-in for the game in the Windows start-up benchmark: as its first
 * work it creates the file named by LAUNCH_STAMP, whose appearance the
 * benchmark times. */
#include <windows.h>

int main(void) {
  char path[MAX_PATH];
  DWORD length = GetEnvironmentVariableA("LAUNCH_STAMP", path, sizeof path);
  if (length == 0 || length >= sizeof path)
    return 2;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  CloseHandle(file);
  return 0;
}
