// Tells the window tests what Windows itself knows of a dialog on screen:
//
//   window_probe TITLE
//
// prints "client=WxH", then "ID=left,top,width,height" for each control,
// relative to the client area, and "focus=ID". Exit 1 when no dialog has
// that title.

#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  const HWND dialog = ::FindWindowA("#32770", argv[1]);
  if (dialog == nullptr)
    return 1;
  RECT client{};
  ::GetClientRect(dialog, &client);
  std::printf("client=%ldx%ld\n", client.right - client.left, client.bottom - client.top);
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT bounds{};
    ::GetWindowRect(child, &bounds);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
    std::printf("%d=%ld,%ld,%ld,%ld\n", ::GetDlgCtrlID(child), bounds.left, bounds.top,
                bounds.right - bounds.left, bounds.bottom - bounds.top);
  }
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  if (::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &thread) && thread.hwndFocus != nullptr)
    std::printf("focus=%d\n", ::GetDlgCtrlID(thread.hwndFocus));
  return 0;
}
