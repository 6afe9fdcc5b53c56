/* The least a Win32 program does to show the launcher's dialog, as the
 * yardstick of the launcher's options path under Wine: it finds and reads
 * the settings file's start-up flag as the minimal launcher does, loads the
 * common controls (the dialog's track bar is one), and lets the dialog
 * manager make the same thirteen controls, in the same font and at about
 * the same places, from an in-memory template; then it runs the dialog's
 * message loop. Built with the common-controls manifest, as the launcher. */
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)window;
  (void)wParam;
  (void)lParam;
  return message == WM_INITDIALOG;
}

static WORD Template[2048];
static WORD* At = Template;

static void Put(WORD value) { *At++ = value; }
static void Put32(DWORD value) {
  Put(LOWORD(value));
  Put(HIWORD(value));
}
static void PutText(const wchar_t* text) {
  while (*text)
    Put((WORD)*text++);
  Put(0);
}
static void Align(void) {
  if ((At - Template) % 2)
    Put(0);
}

/* Pixels at 96 dpi as dialog units of MS Sans Serif 8 (about 6 x 13 pixels
 * a character). */
static WORD X(int pixels) { return (WORD)(pixels * 4 / 6); }
static WORD Y(int pixels) { return (WORD)(pixels * 8 / 13); }

static void Item(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, int x, int y, int cx, int cy) {
  Align();
  Put32(0); /* helpID */
  Put32(0); /* exStyle */
  Put32(WS_CHILD | WS_VISIBLE | style);
  Put(X(x));
  Put(Y(y));
  Put(X(cx));
  Put(Y(cy));
  Put32((DWORD)id);
  PutText(windowClass);
  PutText(text);
  Put(0); /* no creation data */
}

static int ReadFlag(void) {
  wchar_t* folder = NULL;
  if (FAILED(SHGetKnownFolderPath(&FOLDERID_RoamingAppData, 0, NULL, &folder)))
    return -1;
  wchar_t path[1024];
  lstrcpynW(path, folder, 990);
  CoTaskMemFree(folder);
  lstrcatW(path, L"\\Tavelune\\GameCfg.cfg");
  const HANDLE file = CreateFileW(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  unsigned char head[12];
  DWORD got = 0;
  const BOOL read = file != INVALID_HANDLE_VALUE && ReadFile(file, head, sizeof head, &got, NULL);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return read && got == sizeof head ? head[11] : -1;
}

int main(void) {
  if (ReadFlag() < 0)
    return 1;
  const INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  Put(1);      /* dlgVer */
  Put(0xFFFF); /* an extended template */
  Put32(0);    /* helpID */
  Put32(0);    /* exStyle */
  Put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_VISIBLE);
  Put(13); /* items */
  Put(0);
  Put(0);
  Put(X(267));
  Put(Y(273));
  Put(0); /* no menu */
  Put(0); /* the dialog class */
  PutText(L"Launch Tavelune!");
  Put(8); /* points */
  Put(FW_NORMAL);
  Put((WORD)(DEFAULT_CHARSET << 8));
  PutText(L"MS Sans Serif");

  Item(L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, 100, 184, 240, 75, 25);
  Item(L"BUTTON", L"Buy", BS_PUSHBUTTON | WS_TABSTOP, 101, 103, 240, 75, 25);
  Item(L"BUTTON", L"Launch!", BS_PUSHBUTTON | WS_TABSTOP, 102, 8, 240, 75, 25);
  Item(L"STATIC", L"Screen Resolution:", SS_LEFT, 105, 16, 24, 90, 13);
  Item(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 104, 16, 38, 235, 127);
  Item(L"STATIC", L"Colour Depth:", SS_LEFT, 107, 16, 64, 65, 13);
  Item(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 106, 16, 78, 235, 127);
  Item(L"STATIC", L"Refresh Frequency:", SS_LEFT, 109, 16, 104, 93, 13);
  Item(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 108, 16, 118, 235, 127);
  Item(L"STATIC", L"Joystick sensitivity:", SS_LEFT, 111, 8, 159, 251, 13);
  Item(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, 110, 8, 178, 251, 33);
  Item(L"BUTTON", L"Run launcher next time", BS_AUTOCHECKBOX | WS_TABSTOP, 112, 8, 217, 251, 17);
  Item(L"BUTTON", L"Video Options", BS_GROUPBOX, 103, 8, 8, 251, 145);

  const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(NULL), (LPCDLGTEMPLATEW)Template, NULL, Procedure, 0);
  if (dialog == NULL)
    return 1;
  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    if (!IsDialogMessageW(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return 0;
}
