// The file primitives on Windows, over kernel32's handles. Paths are UTF-8
// and converted here; one that is not UTF-8 names no file.

// rand_s: the C runtime's cryptographic random numbers, with no DLL of its
// own to load. It is declared only when asked for before the first include.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/FilePrimitives.h"
#include "platform/Files.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace primitives {

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t MaxTransfer = 1u << 30;

// The attributes a replacement keeps; read-only is refused before, and the
// others (compressed, encrypted, ...) belong to the file system's storage.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

TCode Code(DWORD value) noexcept { return TCode{value}; }
TCode LastCode() noexcept { return Code(::GetLastError()); }
HANDLE Handle(THandle handle) noexcept { return reinterpret_cast<HANDLE>(handle); }
THandle Handle(HANDLE handle) noexcept { return reinterpret_cast<THandle>(handle); }

// A path the program made from one that converted already: it converts too.
std::wstring Wide(const std::string& path) {
  std::wstring wide;
  SystemPath(path, wide);
  return wide;
}

// Converts path, or gives the code of one that is not UTF-8.
TCode Convert(const std::string& path, std::wstring& wide) {
  return SystemPath(path, wide) ? TCode{} : Code(ERROR_NO_UNICODE_TRANSLATION);
}

} // namespace

std::string Reason(TCode code) { return code.Text != nullptr ? code.Text : SystemText(code.Value); }
TCode NoMemory() noexcept { return Code(ERROR_NOT_ENOUGH_MEMORY); }

bool IsTaken(TCode code) noexcept { return code.Value == ERROR_FILE_EXISTS; }

bool IsHeld(TCode code) noexcept {
  return code.Value == ERROR_SHARING_VIOLATION || code.Value == ERROR_ACCESS_DENIED ||
         code.Value == ERROR_LOCK_VIOLATION;
}

bool AllowsInPlace(TStep, TCode) noexcept { return false; }

bool IsSeparator(char c) noexcept { return c == '\\' || c == '/' || c == ':'; }

// The file a symbolic link at path leads to; path itself when it is none or
// cannot be followed.
TCode ResolveLinks(std::string& path) {
  std::wstring wide;
  if (const TCode code = Convert(path, wide))
    return code;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return {};
  const HANDLE file = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {};
  std::wstring target(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= target.size()) {
    target.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  ::CloseHandle(file);
  if (length == 0 || length >= target.size())
    return {};
  target.resize(length);
  path = ProgramPath(target);
  return {};
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder, or a read-only file, which writing in place would refuse. (The
// attribute is checked itself: Wine run by root would write the file.)
TCode Examine(const std::string& path, TOldFile& old) {
  old = {};
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return {};
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return Code(ERROR_ACCESS_DENIED);
  old.Exists = true;
  old.Regular = true;
  old.Attributes = attributes;
  return {};
}

// Writing the old file in place would fail while another program holds it
// open; so does the replacement's rename.
TCode CheckWritable(const std::string& path) {
  const HANDLE old =
      ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (old == INVALID_HANDLE_VALUE)
    return LastCode();
  ::CloseHandle(old);
  return {};
}

// Not shared: no other program may open it while it is read.
TCode OpenForReading(const std::string& path, THandle& handle, std::uint64_t& size) {
  std::wstring wide;
  if (const TCode code = Convert(path, wide))
    return code;
  const HANDLE opened = ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE)
    return LastCode();
  LARGE_INTEGER bytes{};
  size = ::GetFileType(opened) == FILE_TYPE_DISK && ::GetFileSizeEx(opened, &bytes)
             ? static_cast<std::uint64_t>(bytes.QuadPart)
             : 0;
  handle = Handle(opened);
  return {};
}

TCode Read(THandle handle, void* buffer, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  if (!::ReadFile(Handle(handle), buffer, static_cast<DWORD>(std::min(count, MaxTransfer)), &read, nullptr))
    return LastCode();
  got = read;
  return {};
}

TCode Skip(THandle handle, std::uint64_t count) {
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(count);
  return ::SetFilePointerEx(Handle(handle), distance, nullptr, FILE_CURRENT) ? TCode{} : LastCode();
}

// Delete access from the moment the temporary exists: a program that would
// open it without letting it be deleted (a scanner, say), which would stop
// the rename, is kept out from the start.
TCode CreateExclusive(const std::string& path, THandle& handle) {
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return LastCode();
  handle = Handle(file);
  return {};
}

// The lock is a second handle that stays open past the close of the written
// one: it keeps other saves from deleting the temporary, and scanners out as
// above, yet lets this one rename it.
TCode Lock(const std::string& path, THandle& lock) {
  const HANDLE opened = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE)
    return LastCode();
  lock = Handle(opened);
  return {};
}

// Deleted through the handle itself, so that only the file it made goes.
void Abandon(THandle handle, const std::string&) noexcept {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  (void)::SetFileInformationByHandle(Handle(handle), FileDispositionInfo, &disposition, sizeof disposition);
  ::CloseHandle(Handle(handle));
}

// The rename keeps the temporary's attributes: it takes the old file's.
TCode KeepProperties(THandle handle, const TOldFile& old) {
  if ((old.Attributes & KeptAttributes) == 0)
    return {};
  FILE_BASIC_INFO information{};
  information.FileAttributes = old.Attributes & KeptAttributes;
  return ::SetFileInformationByHandle(Handle(handle), FileBasicInfo, &information, sizeof information) ? TCode{}
                                                                                                      : LastCode();
}

TCode WriteSome(THandle handle, const void* data, std::size_t count, std::size_t& written) {
  DWORD done = 0;
  if (!::WriteFile(Handle(handle), data, static_cast<DWORD>(std::min(count, MaxTransfer)), &done, nullptr))
    return LastCode();
  if (done == 0)
    return Code(ERROR_WRITE_FAULT);
  written = done;
  return {};
}

TCode Sync(THandle handle) { return ::FlushFileBuffers(Handle(handle)) ? TCode{} : LastCode(); }

TCode Close(THandle handle) noexcept { return ::CloseHandle(Handle(handle)) ? TCode{} : LastCode(); }

TCode RenameOver(const std::string& from, const std::string& to) {
  return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? TCode{}
             : LastCode();
}

// MoveFileEx's write-through has made the rename reach the disk.
void SyncFolder(const std::string&) noexcept {}

bool HeldByAnother(const std::string& path) {
  const HANDLE probe = ::CreateFileW(Wide(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return false;
  }
  return IsHeld(LastCode());
}

void Remove(const std::string& path) noexcept { ::DeleteFileW(Wide(path).c_str()); }

void Pause(unsigned milliseconds) noexcept { ::Sleep(milliseconds); }

// Windows never rewrites in place (AllowsInPlace), so these are not asked for.
TCode OpenInPlace(const std::string&, THandle&) { return Code(ERROR_NOT_SUPPORTED); }
TCode RewriteInPlace(THandle, const std::string&) { return Code(ERROR_NOT_SUPPORTED); }

void RandomBytes(unsigned char* bytes, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    unsigned int value = 0;
    if (::rand_s(&value) != 0)
      value = static_cast<unsigned int>(::GetCurrentProcessId() ^ (::GetTickCount64() >> (i * 3)));
    bytes[i] = static_cast<unsigned char>(value);
  }
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Wide(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.push_back(Narrow(found.cFileName));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

// A replacement in progress holds its temporary open, so opening it for
// deletion with no sharing fails; a dead one's opens and goes.
void RemoveUnlessHeld(const std::string& path) noexcept {
  const HANDLE stale =
      ::CreateFileW(Wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (stale != INVALID_HANDLE_VALUE)
    ::CloseHandle(stale);
}

} // namespace primitives

namespace {

bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
  std::wstring wide;
  if (!SystemPath(path, wide))
    return false;
  // No access asked: only the file's identity is read, whoever holds it open.
  const HANDLE file = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool known = ::GetFileInformationByHandle(file, &information) != 0;
  ::CloseHandle(file);
  return known;
}

} // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return FileIdentity(first, a) && FileIdentity(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace platform
