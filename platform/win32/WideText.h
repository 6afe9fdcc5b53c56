#pragma once
// The program holds text, paths among them, as UTF-8; Windows' own functions
// take UTF-16. These convert at that edge, so that any user name and folder
// reaches the system as the player wrote it. With ComApartment.h, the
// headers of this folder for Windows code outside it too: the launcher's
// Win32 dialog and host.

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16. False, and wide untouched, for bytes that are not UTF-8.
bool Widen(std::string_view text, std::wstring& wide);
// For text that is only shown: bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(std::string_view text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

// The system's text for a GetLastError code, in the user's language, as
// UTF-8 ("The system cannot find the file specified.").
std::string SystemText(unsigned long code);

// A path in the form that file functions take at any length: an absolute
// path made full ("C:\Games\..\x" is "C:\x") and prefixed "\\?\" (a share
// "\\server\share\x" becomes "\\?\UNC\server\share\x"); a relative one made
// absolute against the working folder first. False for bytes that are not
// UTF-8.
bool SystemPath(const std::string& path, std::wstring& wide);
// A path the system gave, as the program holds it: UTF-8, without the
// "\\?\" prefix ("\\?\UNC\server\x" is "\\server\x").
std::string ProgramPath(std::wstring_view path);

} // namespace platform
