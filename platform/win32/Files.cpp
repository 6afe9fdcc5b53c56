// rand_s: the C runtime's cryptographic random numbers, with no DLL of its
// own to load. It is declared only when asked for before the first include.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/Files.h"

#include "platform/Replacement.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t MaxTransfer = 1u << 30;

// A virus scanner, an indexer, a second launcher or the game may hold the
// settings file or the new temporary for a moment. Such a hold is waited
// out, with a growing pause, for about two seconds in all: long enough for
// a scanner's look at a small file, short enough that a player who pressed
// Launch! still sees the game start at once when nothing holds it.
constexpr DWORD FirstPauseMs = 10;
constexpr DWORD LongestPauseMs = 250;
constexpr DWORD HoldWaitMs = 2000;

// Whether a failure may be another program's passing hold on the file.
bool HeldByAnother(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION; }

// Tries attempt on the file at path until it succeeds or fails otherwise
// than by a hold, or the wait is over; returns 0 or the last failure's code.
// A folder where the file should be is refused as a hold would be, and is no
// hold.
template <class Attempt> DWORD WaitingOutHolds(const std::wstring& path, Attempt attempt) {
  DWORD waited = 0;
  DWORD pause = FirstPauseMs;
  for (;;) {
    if (attempt())
      return 0;
    const DWORD code = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!HeldByAnother(code) || folder || waited >= HoldWaitMs)
      return code;
    ::Sleep(pause);
    waited += pause;
    pause = std::min(pause * 2, LongestPauseMs);
  }
}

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

// The attributes a replacement keeps; read-only is refused before, and the
// others (compressed, encrypted, ...) belong to the file system's storage.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class TWin32InputFile final : public TInputFile {
public:
  TWin32InputFile(HANDLE handle, std::uint64_t size, std::string path)
      : FHandle(handle), FSize(size), FPath(std::move(path)) {}
  ~TWin32InputFile() override { ::CloseHandle(FHandle); }
  TWin32InputFile(const TWin32InputFile&) = delete;
  TWin32InputFile& operator=(const TWin32InputFile&) = delete;

  std::uint64_t Size() const noexcept override { return FSize; }

  TSystemError Read(void* buffer, std::size_t count, std::size_t& got) override {
    DWORD read = 0;
    if (!::ReadFile(FHandle, buffer, static_cast<DWORD>(std::min(count, MaxTransfer)), &read, nullptr))
      return LastWin32Error(ReadFileAction, FPath);
    got = read;
    return {};
  }

  TSystemError Skip(std::uint64_t count) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(count);
    if (!::SetFilePointerEx(FHandle, distance, nullptr, FILE_CURRENT))
      return LastWin32Error(ReadFileAction, FPath);
    return {};
  }

private:
  HANDLE FHandle;
  std::uint64_t FSize;
  std::string FPath; // for messages
};

class TWin32Replacement final : public TFileReplacement {
public:
  ~TWin32Replacement() override { Discard(); }

  TSystemError Begin(const std::string& path);
  TSystemError KeepAttributes() override;
  TSystemError Write(const void* data, std::size_t count) override;
  TSystemError Flush() override;
  TSystemError Close() override;
  TSystemError Install() override;

private:
  void Discard() noexcept;
  // The error of a failed step, the save given up.
  TSystemError Failed(const char* action, const std::string& subject, DWORD code);

  HANDLE FHandle = INVALID_HANDLE_VALUE;
  HANDLE FLockHandle = INVALID_HANDLE_VALUE; // marks the temporary in use until the save ends
  std::string FPath;                         // as the caller named it, for messages
  std::string FTargetPath;                   // the file that is replaced, links followed
  std::string FTemporaryPath;
  DWORD FOldAttributes = INVALID_FILE_ATTRIBUTES;
};

void TWin32Replacement::Discard() noexcept {
  if (FHandle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
  }
  if (!FTemporaryPath.empty()) {
    ::DeleteFileW(Wide(FTemporaryPath).c_str());
    FTemporaryPath.clear();
  }
  if (FLockHandle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(FLockHandle);
    FLockHandle = INVALID_HANDLE_VALUE;
  }
}

TSystemError TWin32Replacement::Failed(const char* action, const std::string& subject, DWORD code) {
  Discard();
  return Win32Error(action, subject, code);
}

TSystemError TWin32Replacement::Begin(const std::string& path) {
  FPath = path;
  std::wstring wide;
  if (const TSystemError error = ToSystemPath(CreateFileAction, path, wide))
    return error;
  FTargetPath = ResolveLinks(path);
  const std::wstring target = Wide(FTargetPath);

  FOldAttributes = ::GetFileAttributesW(target.c_str());
  const bool replacing = FOldAttributes != INVALID_FILE_ATTRIBUTES;
  // A folder, or a read-only file, which writing in place would refuse. (The
  // attribute is checked itself: Wine run by root would write the file.)
  if (replacing && (FOldAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    return Win32Error(CreateFileAction, FPath, ERROR_ACCESS_DENIED);
  if (replacing) {
    // Writing the old file in place would fail while another program holds
    // it open; so does the replacement, up front, once a passing hold is over.
    const DWORD code = WaitingOutHolds(target, [&target] {
      const HANDLE old = ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
      if (old == INVALID_HANDLE_VALUE)
        return false;
      ::CloseHandle(old);
      return true;
    });
    if (code != 0)
      return Win32Error(CreateFileAction, FPath, code);
  }

  const std::string folder = FolderOf(FTargetPath);
  const std::string name = FTargetPath.substr(folder.size());
  replacement::RemoveStaleTemporaries(folder, name);
  std::string temporary;
  for (replacement::TTemporaryNames names(folder, name); names.Next(temporary);) {
    const std::wstring wideTemporary = Wide(temporary);
    // Delete access from the moment the temporary exists: a program that
    // would open it without letting it be deleted (a scanner, say), which
    // would stop the rename, is kept out from the start.
    const HANDLE file = ::CreateFileW(wideTemporary.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS)
        continue;
      return LastWin32Error(CreateFileAction, FPath);
    }
    // The lock marks the temporary in use until the save has ended, past
    // the close of the written file: it keeps other saves from deleting it,
    // and scanners out as above, yet lets this one rename it.
    const HANDLE lock = ::CreateFileW(wideTemporary.c_str(), GENERIC_READ | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
      const DWORD code = ::GetLastError();
      ::CloseHandle(file);
      ::DeleteFileW(wideTemporary.c_str());
      return Win32Error(CreateFileAction, temporary, code);
    }
    FHandle = file;
    FLockHandle = lock;
    FTemporaryPath = std::move(temporary);
    return {};
  }
  return Win32Error(CreateFileAction, FPath, ERROR_FILE_EXISTS);
}

TSystemError TWin32Replacement::KeepAttributes() {
  if (FOldAttributes == INVALID_FILE_ATTRIBUTES || (FOldAttributes & KeptAttributes) == 0)
    return {};
  // The rename keeps the temporary's attributes: it takes the old file's.
  FILE_BASIC_INFO information{};
  information.FileAttributes = FOldAttributes & KeptAttributes;
  if (::SetFileInformationByHandle(FHandle, FileBasicInfo, &information, sizeof information))
    return {};
  return Failed(CreateFileAction, FTemporaryPath, ::GetLastError());
}

TSystemError TWin32Replacement::Write(const void* data, std::size_t count) {
  const char* next = static_cast<const char*>(data);
  while (count > 0) {
    DWORD written = 0;
    if (!::WriteFile(FHandle, next, static_cast<DWORD>(std::min(count, MaxTransfer)), &written, nullptr))
      return LastWin32Error(WriteFileAction, FTemporaryPath);
    if (written == 0)
      return Win32Error(WriteFileAction, FTemporaryPath, ERROR_WRITE_FAULT);
    next += written;
    count -= written;
  }
  return {};
}

TSystemError TWin32Replacement::Flush() {
  if (::FlushFileBuffers(FHandle))
    return {};
  return Failed(WriteFileAction, FPath, ::GetLastError());
}

TSystemError TWin32Replacement::Close() {
  const BOOL closed = ::CloseHandle(FHandle);
  FHandle = INVALID_HANDLE_VALUE;
  if (closed)
    return {};
  return Failed(WriteFileAction, FPath, ::GetLastError());
}

TSystemError TWin32Replacement::Install() {
  const std::wstring temporary = Wide(FTemporaryPath);
  const std::wstring target = Wide(FTargetPath);
  const DWORD code = WaitingOutHolds(target, [&] {
    return ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
  if (code != 0) {
    // Named is the file that was refused: the settings file when another
    // program holds it, else the temporary (held by a scanner, say).
    const HANDLE probe = ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool targetRefused = probe == INVALID_HANDLE_VALUE && HeldByAnother(::GetLastError());
    if (probe != INVALID_HANDLE_VALUE)
      ::CloseHandle(probe);
    return Failed(CreateFileAction, HeldByAnother(code) && !targetRefused ? FTemporaryPath : FPath, code);
  }
  FTemporaryPath.clear();
  ::CloseHandle(FLockHandle);
  FLockHandle = INVALID_HANDLE_VALUE;
  const std::string folder = FolderOf(FTargetPath);
  replacement::RemoveStaleTemporaries(folder, FTargetPath.substr(folder.size()));
  return {};
}

class TWin32FileSystem final : public TFileSystem {
public:
  TSystemError OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) override;
  TSystemError BeginReplacement(const std::string& path,
                                std::unique_ptr<TFileReplacement>& replacement) override;
};

TSystemError TWin32FileSystem::OpenForReading(const std::string& path, std::unique_ptr<TInputFile>& file) {
  std::wstring wide;
  if (const TSystemError error = ToSystemPath(OpenFileAction, path, wide))
    return error;
  // Not shared: no other program may open it while it is read; one that
  // holds it for a moment is waited out.
  HANDLE opened = INVALID_HANDLE_VALUE;
  const DWORD code = WaitingOutHolds(wide, [&] {
    opened = ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return opened != INVALID_HANDLE_VALUE;
  });
  if (code != 0)
    return Win32Error(OpenFileAction, path, code);
  LARGE_INTEGER size{};
  std::uint64_t bytes = 0;
  if (::GetFileType(opened) == FILE_TYPE_DISK && ::GetFileSizeEx(opened, &size))
    bytes = static_cast<std::uint64_t>(size.QuadPart);
  file = std::make_unique<TWin32InputFile>(opened, bytes, path);
  return {};
}

TSystemError TWin32FileSystem::BeginReplacement(const std::string& path,
                                                std::unique_ptr<TFileReplacement>& replacement) {
  return replacement::Begin<TWin32Replacement>(path, replacement);
}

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

namespace replacement {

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
void RemoveUnlessHeld(const std::string& path) {
  const HANDLE stale =
      ::CreateFileW(Wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (stale != INVALID_HANDLE_VALUE)
    ::CloseHandle(stale);
}

} // namespace replacement

TFileSystem& TFileSystem::Default() {
  static TWin32FileSystem files;
  return files;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return FileIdentity(first, a) && FileIdentity(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace platform
