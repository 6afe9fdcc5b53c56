#pragma once
// COM on the calling thread as the shell asks of whoever calls it: its
// functions may hand the work to shell extensions, which are COM objects.
// For the platform's Windows units and the launcher's Win32 dialog.

#include <objbase.h>

namespace platform {

// Joins the thread to a single-threaded apartment, with OLE1's DDE off, for
// the object's life; a thread already in one stays there.
class TComApartment {
public:
  TComApartment() noexcept
      : FJoined(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~TComApartment() {
    if (FJoined)
      ::CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

private:
  bool FJoined; // S_OK and S_FALSE alike are to be matched by CoUninitialize
};

} // namespace platform
