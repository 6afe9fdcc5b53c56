// rand_s: the C runtime's cryptographic random numbers, with no DLL of its
// own to load. It is declared only when asked for before the first include.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/Files.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

constexpr const char* OpenAction = "Cannot open file";
constexpr const char* CreateAction = "Cannot create file";
// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t MaxTransfer = 1u << 30;

HANDLE Native(TNativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }
TNativeHandle Opaque(HANDLE handle) { return reinterpret_cast<TNativeHandle>(handle); }

std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A path the program made from one that converted already: it converts too.
std::wstring Wide(const std::string& path) {
  std::wstring wide;
  SystemPath(path, wide);
  return wide;
}

// The file a symbolic link at path leads to; path itself otherwise.
std::string ResolveLinks(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return path;
  const HANDLE file = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return path;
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
    return path;
  target.resize(length);
  return ProgramPath(target);
}

std::string RandomSuffix() {
  static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    unsigned int value = 0;
    if (::rand_s(&value) != 0)
      value = static_cast<unsigned int>(::GetCurrentProcessId() ^ (::GetTickCount64() >> (i * 3)));
    suffix += Alphabet[value % (sizeof Alphabet - 1)];
  }
  return suffix;
}

void Close(TNativeHandle& handle) noexcept {
  if (handle != NoNativeHandle) {
    ::CloseHandle(Native(handle));
    handle = NoNativeHandle;
  }
}

// Removes the temporaries that saves of this file left when they were killed.
// A save in progress holds its temporary open, so opening it for deletion
// with no sharing fails; a dead save's opens and goes.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Wide(folder + "." + name + ".*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      continue;
    const HANDLE stale = ::CreateFileW(Wide(folder + Narrow(found.cFileName)).c_str(), DELETE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (stale != INVALID_HANDLE_VALUE)
      ::CloseHandle(stale);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

} // namespace

InputFile::~InputFile() { Close(FHandle); }

TSystemError InputFile::Open(const std::string& path) {
  std::wstring wide;
  if (const TSystemError error = ToSystemPath(OpenAction, path, wide))
    return error;
  // Not shared: no other program may open it while it is read.
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return LastWin32Error(OpenAction, path);
  LARGE_INTEGER size{};
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size))
    FSize = static_cast<std::uint64_t>(size.QuadPart);
  FHandle = Opaque(file);
  return {};
}

TSystemError InputFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  if (!::ReadFile(Native(FHandle), buffer, static_cast<DWORD>(std::min(count, MaxTransfer)), &read, nullptr))
    return LastWin32Error("Cannot read file", {});
  got = read;
  return {};
}

TSystemError InputFile::Skip(std::uint64_t count) {
  LARGE_INTEGER distance{};
  distance.QuadPart = static_cast<LONGLONG>(count);
  if (!::SetFilePointerEx(Native(FHandle), distance, nullptr, FILE_CURRENT))
    return LastWin32Error("Cannot read file", {});
  return {};
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() noexcept {
  Close(FHandle);
  if (!FTemporaryPath.empty()) {
    ::DeleteFileW(Wide(FTemporaryPath).c_str());
    FTemporaryPath.clear();
  }
  ReleaseLock();
}

void FileReplacement::ReleaseLock() noexcept { Close(FLockHandle); }

TSystemError FileReplacement::Begin(const std::string& path) {
  Discard();
  FPath = path;
  std::wstring wide;
  if (const TSystemError error = ToSystemPath(CreateAction, path, wide))
    return error;
  FTargetPath = ResolveLinks(path);

  const DWORD attributes = ::GetFileAttributesW(Wide(FTargetPath).c_str());
  const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
  // A folder, or a read-only file, which writing in place would refuse. (The
  // attribute is checked itself: Wine run by root would write the file.)
  if (replacing && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return Win32Error(CreateAction, FPath, ERROR_ACCESS_DENIED);
  if (replacing) {
    // Writing the old file in place would fail when another program holds
    // it open; so does the replacement, up front.
    const HANDLE old = ::CreateFileW(Wide(FTargetPath).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE)
      return LastWin32Error(CreateAction, FPath);
    ::CloseHandle(old);
  }

  const std::string folder = FolderOf(FTargetPath);
  const std::string name = FTargetPath.substr(folder.size());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = folder + "." + name + "." + RandomSuffix() + ".tmp";
    const std::wstring wideTemporary = Wide(temporary);
    const HANDLE file = ::CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS)
        continue;
      return LastWin32Error(CreateAction, FPath);
    }
    // The lock marks the temporary in use until the save has ended: it keeps
    // other saves from deleting it, yet lets this one rename it.
    const HANDLE lock = ::CreateFileW(wideTemporary.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      ::CloseHandle(file);
      ::DeleteFileW(wideTemporary.c_str());
      return Win32Error(CreateAction, FPath, code);
    }
    FHandle = Opaque(file);
    FLockHandle = Opaque(lock);
    FTemporaryPath = std::move(temporary);
    return {};
  }
  return Win32Error(CreateAction, FPath, ERROR_FILE_EXISTS);
}

TSystemError FileReplacement::Write(const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  while (count > 0) {
    DWORD written = 0;
    if (!::WriteFile(Native(FHandle), next, static_cast<DWORD>(std::min(count, MaxTransfer)), &written,
                     nullptr))
      return LastWin32Error("Cannot write file", FTemporaryPath);
    if (written == 0)
      return Win32Error("Cannot write file", FTemporaryPath, ERROR_WRITE_FAULT);
    next += written;
    count -= written;
  }
  return {};
}

TSystemError FileReplacement::Finish() {
  DWORD code = ::FlushFileBuffers(Native(FHandle)) ? 0 : ::GetLastError();
  if (!::CloseHandle(Native(FHandle)) && code == 0)
    code = ::GetLastError();
  FHandle = NoNativeHandle;
  if (code == 0)
    return {};
  Discard();
  return Win32Error("Cannot write file", FPath, code);
}

TSystemError FileReplacement::Install() {
  if (!::MoveFileExW(Wide(FTemporaryPath).c_str(), Wide(FTargetPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const TSystemError error = LastWin32Error(CreateAction, FPath);
    Discard();
    return error;
  }
  FTemporaryPath.clear();
  ReleaseLock();
  const std::string folder = FolderOf(FTargetPath);
  RemoveStaleTemporaries(folder, FTargetPath.substr(folder.size()));
  return {};
}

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
