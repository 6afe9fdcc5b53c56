/* A library planted where a program should not load one from: in the game's
 * folder or the working folder, under the name of one of Windows' own
 * (version.dll, uxtheme.dll, ...). Once loaded it writes its path, one line,
 * to the file that PLANTED_LIBRARY_REPORT names. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  wchar_t report[1024];
  wchar_t path[1024];
  if (GetEnvironmentVariableW(L"PLANTED_LIBRARY_REPORT", report, 1024) == 0 ||
      GetModuleFileNameW(module, path, 1024) == 0)
    return TRUE;
  char line[4096];
  const int length = WideCharToMultiByte(CP_UTF8, 0, path, -1, line, sizeof line - 1, NULL, NULL);
  const HANDLE file = CreateFileW(report, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (length > 0 && file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    line[length - 1] = '\n';
    WriteFile(file, line, (DWORD)length, &written, NULL);
  }
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return TRUE;
}
