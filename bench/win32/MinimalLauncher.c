/* The least a Windows launcher must do on its direct path, as a yardstick:
 * read the settings file's start-up flag and hand the game in its own folder
 * to the shell, with COM set up for it as the shell's documentation asks. */
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string.h>

int main(void) {
  char settings[MAX_PATH + 64];
  if (SHGetFolderPathA(NULL, CSIDL_APPDATA, NULL, SHGFP_TYPE_CURRENT, settings) != S_OK)
    return 1;
  strcat(settings, "\\Tavelune\\GameCfg.cfg");
  HANDLE file = CreateFileA(settings, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  unsigned char head[12];
  DWORD got = 0;
  if (file == INVALID_HANDLE_VALUE || !ReadFile(file, head, sizeof head, &got, NULL) || got != sizeof head)
    return 1;
  CloseHandle(file);
  if (head[11] != 0)
    return 1;

  char folder[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, folder, sizeof folder - 16);
  if (length == 0 || length >= sizeof folder - 16)
    return 1;
  *(strrchr(folder, '\\') + 1) = '\0';
  char game[MAX_PATH + 16];
  strcpy(game, folder);
  strcat(game, "Ombrel.exe");

  SHELLEXECUTEINFOA info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpFile = game;
  info.lpParameters = "";
  info.lpDirectory = folder;
  info.nShow = SW_SHOWNORMAL;
  CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const BOOL started = ShellExecuteExA(&info);
  CoUninitialize();
  return started ? 0 : 1;
}
