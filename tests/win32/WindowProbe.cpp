// Tells the window tests what Windows itself knows of a dialog on screen:
//
//   window_probe TITLE
//
// prints "client=WxH" and "dpi=N"; then, for each control in z-order,
// "ID=left,top,width,height" relative to the client area, and for one with
// a text "text.ID=W,H", the size of that text in the dialog's font at the
// dialog's DPI, and "caption.ID=TEXT" (UTF-8, line breaks as \n); then
// "focus=ID".
// Exit 1 when no dialog has that title.
//
//   window_probe --load NAME
//
// loads the library NAME as any program that does not restrict the search
// would (its own folder first), and prints "loaded" or "not loaded".
//
//   window_probe --load-restricted NAME
//
// the same after the launcher's own restriction of the search.
//
//   window_probe --long-path PATH
//
// prints the long form of a path that may hold short (8.3) names.
//
//   window_probe --close TITLE
//
// asks every dialog with that title to close, all at once (WM_CLOSE, as the
// close box does), and prints how many it asked.
//
//   window_probe --list
//
// prints a line for each top-level window: its process id, class, whether
// it is visible, and its title (UTF-8).
//
//   window_probe --accessible TITLE
//
// prints what a screen reader gets through MSAA (oleacc) from another
// process: "dialog=ROLE:NAME" for the dialog's client area, then for each
// control "ID=ROLE:NAME" and, with a value, "value.ID=VALUE" (UTF-8).
// Exit 1 when no dialog has that title.
//
// The probe is aware of each monitor's DPI, as the launcher is: Windows
// gives a program that is not the coordinates scaled to 96 dpi.

#include "launcher/win32/DialogFont.h"
#include "platform/Library.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty())
    return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
  std::string escaped;
  for (const char c : result) {
    if (c == '\n')
      escaped += "\\n";
    else if (c != '\r')
      escaped += c;
  }
  return escaped;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

UINT WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  const auto get = reinterpret_cast<TGetDpiForWindow>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return get != nullptr ? get(window) : 96;
}

int ProbeDialog(const wchar_t* title) {
  const HWND dialog = ::FindWindowW(L"#32770", title);
  if (dialog == nullptr) {
    // What it was asked, for a test that expected a dialog.
    std::fprintf(stderr, "no dialog titled \"%s\"; the command line: %s\n", Utf8(title).c_str(),
                 Utf8(::GetCommandLineW()).c_str());
    return 1;
  }
  const UINT dpi = WindowDpi(dialog);
  RECT client{};
  ::GetClientRect(dialog, &client);
  std::printf("client=%ldx%ld\n", client.right - client.left, client.bottom - client.top);
  std::printf("dpi=%u\n", dpi);
  // The dialog's font at its scale, as the dialog makes it.
  const HFONT font = dialog_font::Create(dpi);
  const HDC screen = ::GetDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(screen, font);
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    RECT bounds{};
    ::GetWindowRect(child, &bounds);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
    std::printf("%d=%ld,%ld,%ld,%ld\n", id, bounds.left, bounds.top, bounds.right - bounds.left,
                bounds.bottom - bounds.top);
    const std::wstring text = WindowText(child);
    if (!text.empty()) {
      SIZE extent{};
      ::GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
      std::printf("text.%d=%ld,%ld\n", id, extent.cx, extent.cy);
      std::printf("caption.%d=%s\n", id, Utf8(text).c_str());
    }
  }
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(font);
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  if (::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &thread) && thread.hwndFocus != nullptr)
    std::printf("focus=%d\n", ::GetDlgCtrlID(thread.hwndFocus));
  return 0;
}

// Per-Monitor V2 awareness, where this Windows has it (10 1703 and later).
void BecomeDpiAware() {
  using TSetContext = BOOL(WINAPI*)(HANDLE);
  const auto set = reinterpret_cast<TSetContext>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  if (set != nullptr)
    set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
}

struct TDialogSearch {
  const wchar_t* Title;
  std::vector<HWND> Found;
};

// EnumWindows' callback, a plain function: on x86 it must be stdcall, which
// no lambda converts to.
BOOL CALLBACK CollectDialog(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TDialogSearch*>(data);
  wchar_t name[256] = {};
  wchar_t kind[16] = {};
  ::GetClassNameW(window, kind, 16);
  ::GetWindowTextW(window, name, 256);
  if (std::wcscmp(kind, L"#32770") == 0 && std::wcscmp(name, search.Title) == 0)
    search.Found.push_back(window);
  return TRUE;
}

int CloseAll(const wchar_t* title) {
  TDialogSearch search{title, {}};
  ::EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
  // Found first and then asked, so that the requests leave together.
  for (const HWND window : search.Found)
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  return std::printf("%zu\n", search.Found.size()) > 0 ? 0 : 2;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  wchar_t kind[64] = {};
  ::GetClassNameW(window, kind, 64);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  std::printf("%lu %s %s %s\n", static_cast<unsigned long>(process), Utf8(kind).c_str(),
              ::IsWindowVisible(window) ? "visible" : "hidden", Utf8(WindowText(window)).c_str());
  return TRUE;
}

// What MSAA says of a window's client area: "ROLE:NAME", and its value.
std::string Accessible(HWND window, std::string* value = nullptr) {
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return "none";
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role{};
  std::string text = SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4 ? std::to_string(role.lVal) : "?";
  BSTR name = nullptr;
  text += ":";
  if (SUCCEEDED(object->get_accName(self, &name)) && name != nullptr)
    text += Utf8(name);
  ::SysFreeString(name);
  BSTR shown = nullptr;
  if (value != nullptr && SUCCEEDED(object->get_accValue(self, &shown)) && shown != nullptr)
    *value = Utf8(shown);
  ::SysFreeString(shown);
  object->Release();
  return text;
}

int ProbeAccessible(const wchar_t* title) {
  const HWND dialog = ::FindWindowW(L"#32770", title);
  if (dialog == nullptr)
    return 1;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::printf("dialog=%s\n", Accessible(dialog).c_str());
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    std::string value;
    std::printf("%d=%s\n", ::GetDlgCtrlID(child), Accessible(child, &value).c_str());
    if (!value.empty())
      std::printf("value.%d=%s\n", ::GetDlgCtrlID(child), value.c_str());
  }
  ::CoUninitialize();
  return 0;
}

std::string LongPath(const wchar_t* path) {
  std::wstring result(32768, L'\0');
  result.resize(::GetLongPathNameW(path, result.data(), static_cast<DWORD>(result.size())));
  return Utf8(result);
}

} // namespace

int main() {
  BecomeDpiAware();
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr)
    return 2;
  int result = 2;
  if (count == 3 && std::wcscmp(arguments[1], L"--load") == 0)
    result = std::printf(::LoadLibraryW(arguments[2]) != nullptr ? "loaded\n" : "not loaded\n") > 0 ? 0 : 2;
  else if (count == 3 && std::wcscmp(arguments[1], L"--load-restricted") == 0) {
    platform::RestrictLibrarySearch();
    result = std::printf(::LoadLibraryW(arguments[2]) != nullptr ? "loaded\n" : "not loaded\n") > 0 ? 0 : 2;
  } else if (count == 3 && std::wcscmp(arguments[1], L"--long-path") == 0)
    result = std::printf("%s\n", LongPath(arguments[2]).c_str()) > 0 ? 0 : 2;
  else if (count == 3 && std::wcscmp(arguments[1], L"--close") == 0)
    result = CloseAll(arguments[2]);
  else if (count == 3 && std::wcscmp(arguments[1], L"--accessible") == 0)
    result = ProbeAccessible(arguments[2]);
  else if (count == 2 && std::wcscmp(arguments[1], L"--list") == 0)
    result = ::EnumWindows(PrintWindow, 0) ? 0 : 2;
  else if (count == 2)
    result = ProbeDialog(arguments[1]);
  ::LocalFree(arguments);
  return result;
}
