// The file primitives on Windows, over kernel32's handles: each makes its
// calls and says what GetLastError means; every decision is the file
// layer's. Paths are UTF-8 and converted here; one that is not UTF-8 names
// no file.

// rand_s: the C runtime's cryptographic random numbers, with no DLL of its
// own to load. It is declared only when asked for before the first include.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/FilePrimitives.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t MaxTransfer = 1u << 30;

// The attributes a replacement carries over; read-only is refused before,
// and the others (compressed, encrypted, ...) belong to the file system's
// storage.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

TCode Code(DWORD value) noexcept { return TCode{value}; }
TCode LastCode() noexcept { return Code(::GetLastError()); }
TCode Result(BOOL done) noexcept { return done ? TCode{} : LastCode(); }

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

class TWin32File final : public TOpenFile {
public:
  explicit TWin32File(HANDLE handle) : FHandle(handle) {}
  ~TWin32File() override {
    if (FHandle != INVALID_HANDLE_VALUE)
      ::CloseHandle(FHandle);
  }
  TWin32File(const TWin32File&) = delete;
  TWin32File& operator=(const TWin32File&) = delete;

  // A handle that is not a disk file's (a device, a pipe) is of another kind.
  // Its kind and size in one question (GetFileInformationByHandle would ask
  // the volume too, which Wine asks its mount manager, another process); no
  // attributes, which the layer takes from a path's Examine.
  TCode Describe(TFileProperties& properties) override {
    properties = {};
    if (::GetFileType(FHandle) != FILE_TYPE_DISK) {
      properties.Kind = TFileKind::Other;
      return {};
    }
    FILE_STANDARD_INFO information{};
    if (!::GetFileInformationByHandleEx(FHandle, FileStandardInfo, &information, sizeof information))
      return LastCode();
    properties.Kind = information.Directory ? TFileKind::Folder : TFileKind::Regular;
    properties.Size = static_cast<std::uint64_t>(information.EndOfFile.QuadPart);
    return {};
  }

  TCode Read(void* buffer, std::size_t count, std::size_t& got) override {
    DWORD read = 0;
    if (!::ReadFile(FHandle, buffer, static_cast<DWORD>(std::min(count, MaxTransfer)), &read, nullptr))
      return LastCode();
    got = read;
    return {};
  }

  TCode Skip(std::uint64_t count) override {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(count);
    return Result(::SetFilePointerEx(FHandle, distance, nullptr, FILE_CURRENT));
  }

  TCode WriteSome(const void* data, std::size_t count, std::size_t& written) override {
    return Written(nullptr, data, count, written);
  }

  TCode WriteSomeAt(std::uint64_t offset, const void* data, std::size_t count, std::size_t& written) override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return Written(&at, data, count, written);
  }

  // Room is allocated ahead of the end of the file; a file already as large
  // has it.
  TCode Reserve(std::uint64_t size) override {
    LARGE_INTEGER current{};
    if (!::GetFileSizeEx(FHandle, &current))
      return LastCode();
    if (static_cast<std::uint64_t>(current.QuadPart) >= size)
      return {};
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    return Result(::SetFileInformationByHandle(FHandle, FileAllocationInfo, &allocation, sizeof allocation));
  }

  TCode Truncate(std::uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return Result(::SetFileInformationByHandle(FHandle, FileEndOfFileInfo, &end, sizeof end));
  }

  TCode SetOwner(std::uint32_t, std::uint32_t) override { return Code(ERROR_NOT_SUPPORTED); }

  // The rename keeps the temporary's attributes: it is given the old file's.
  // Attributes of 0 leave the file's as they are.
  TCode SetMode(std::uint32_t mode) override {
    FILE_BASIC_INFO information{};
    information.FileAttributes = mode & KeptAttributes;
    return Result(::SetFileInformationByHandle(FHandle, FileBasicInfo, &information, sizeof information));
  }

  TCode Sync() override { return Result(::FlushFileBuffers(FHandle)); }

  TCode Close() override {
    const HANDLE handle = FHandle;
    FHandle = INVALID_HANDLE_VALUE;
    return Result(::CloseHandle(handle));
  }

  // Deleted through the handle itself, so that only the file it made goes.
  void Abandon(const std::string&) override {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    (void)::SetFileInformationByHandle(FHandle, FileDispositionInfo, &disposition, sizeof disposition);
  }

  HANDLE Handle() const noexcept { return FHandle; }

private:
  TCode Written(OVERLAPPED* at, const void* data, std::size_t count, std::size_t& written) {
    DWORD done = 0;
    if (!::WriteFile(FHandle, data, static_cast<DWORD>(std::min(count, MaxTransfer)), &done, at))
      return LastCode();
    if (done == 0)
      return Code(ERROR_WRITE_FAULT);
    written = done;
    return {};
  }

  HANDLE FHandle;
};

TCode Opened(HANDLE handle, std::unique_ptr<TOpenFile>& file) {
  if (handle == INVALID_HANDLE_VALUE)
    return LastCode();
  file = std::make_unique<TWin32File>(handle);
  return {};
}

class TWin32Primitives final : public TFilePrimitives {
public:
  std::string Reason(TCode code) override { return code.Text != nullptr ? code.Text : SystemText(code.Value); }

  // A denied access is another program's hold as often as not (a file
  // pending deletion, a scanner): it is waited out as one.
  TMeaning Meaning(TCode code) override {
    switch (code.Value) {
    case ERROR_FILE_EXISTS:
      return TMeaning::Taken;
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
      return TMeaning::Held;
    default:
      return TMeaning::Other;
    }
  }

  TCode Code(TRefusal refusal) override {
    switch (refusal) {
    case TRefusal::Folder:
    case TRefusal::ReadOnly:
      return platform::Code(ERROR_ACCESS_DENIED);
    case TRefusal::TooManyLinks:
      return platform::Code(ERROR_CANT_RESOLVE_FILENAME);
    case TRefusal::NoMemory:
      break;
    }
    return platform::Code(ERROR_NOT_ENOUGH_MEMORY);
  }

  // Where the file layer finds a file's folder (for its temporary and a
  // link's target): every separator the system accepts, a slash too, since
  // a link's target may be written with slashes.
  bool IsSeparator(char c) override { return c == '\\' || c == '/' || c == ':'; }

  // The system follows every link at once: the final path of what the link
  // leads to. A reparse point that is no link (a cloud file, say) leads to
  // itself.
  TCode FollowLink(const std::string& path, bool& isLink, std::string& target) override {
    isLink = false;
    std::wstring wide;
    if (const TCode code = Convert(path, wide))
      return code;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      return {};
    std::unique_ptr<TOpenFile> opened;
    if (const TCode code = Opened(::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                                  opened))
      return code;
    const HANDLE handle = Handle(*opened);
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= final.size()) {
      final.resize(length + 1);
      length = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0)
      return LastCode();
    if (length >= final.size())
      return platform::Code(ERROR_CANT_RESOLVE_FILENAME);
    final.resize(length);
    target = ProgramPath(final);
    isLink = target != path;
    return {};
  }

  TCode Examine(const std::string& path, TFileProperties& properties) override {
    properties = {};
    std::wstring wide;
    if (const TCode code = Convert(path, wide))
      return code;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD code = ::GetLastError();
      return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? TCode{} : platform::Code(code);
    }
    properties.Kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TFileKind::Folder : TFileKind::Regular;
    properties.Mode = attributes;
    // Checked itself: Wine run by root would write the file.
    properties.ReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    return {};
  }

  // Writing the old file in place would fail while another program holds it
  // open; so does the replacement's rename.
  TCode CheckWritable(const std::string& path) override {
    std::unique_ptr<TOpenFile> opened;
    return Opened(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr),
                  opened);
  }

  // Not shared: no other program may open it while it is read.
  TCode OpenForReading(const std::string& path, std::unique_ptr<TOpenFile>& file) override {
    std::wstring wide;
    if (const TCode code = Convert(path, wide))
      return code;
    return Opened(::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                  file);
  }

  // Delete access from the moment the temporary exists: a program that would
  // open it without letting it be deleted (a scanner, say), which would stop
  // the rename, is kept out from the start.
  TCode CreateExclusive(const std::string& path, std::unique_ptr<TOpenFile>& file) override {
    return Opened(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                  file);
  }

  // The lock is a second handle that stays open past the close of the written
  // one: it keeps other saves from deleting the temporary, and scanners out as
  // above, yet lets this one rename it.
  TCode Lock(const std::string& path, std::unique_ptr<TOpenFile>& lock) override {
    return Opened(::CreateFileW(Wide(path).c_str(), GENERIC_READ | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                  lock);
  }

  TCode OpenForRewriting(const std::string& path, std::unique_ptr<TOpenFile>& file) override {
    return Opened(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                  file);
  }

  // Write-through: the rename has reached the disk when the call returns.
  TCode RenameOver(const std::string& from, const std::string& to) override {
    return Result(
        ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  }

  // The rename's write-through has made it reach the disk already.
  TCode SyncFolder(const std::string&) override { return {}; }

  bool HeldByAnother(const std::string& path) override {
    std::unique_ptr<TOpenFile> probe;
    const TCode code = Opened(::CreateFileW(Wide(path).c_str(), DELETE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                              probe);
    return code && Meaning(code) == TMeaning::Held;
  }

  void Remove(const std::string& path) override { ::DeleteFileW(Wide(path).c_str()); }

  std::vector<std::string> FileNames(const std::string& folder) override {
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
  void RemoveUnlessHeld(const std::string& path) override {
    const HANDLE stale =
        ::CreateFileW(Wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (stale != INVALID_HANDLE_VALUE)
      ::CloseHandle(stale);
  }

  void Pause(unsigned milliseconds) override { ::Sleep(milliseconds); }

  void RandomBytes(unsigned char* bytes, std::size_t count) override {
    for (std::size_t i = 0; i < count; ++i) {
      unsigned int value = 0;
      if (::rand_s(&value) != 0)
        value = static_cast<unsigned int>(::GetCurrentProcessId() ^ (::GetTickCount64() >> (i * 3)));
      bytes[i] = static_cast<unsigned char>(value);
    }
  }

private:
  static HANDLE Handle(TOpenFile& file) { return static_cast<TWin32File&>(file).Handle(); }
};

} // namespace

TFilePrimitives& TFilePrimitives::System() {
  static TWin32Primitives primitives;
  return primitives;
}

} // namespace platform
