/*
 * Passes file calls on to the system's default file system and puts an injected failure in the
 * place of one chosen call. Opening a file or beginning a replacement gives back a wrapper that
 * holds a reference to the TFaultyFileSystem, so its own calls and those of its wrappers share one
 * count and one list. Each wrapped step asks Fails first and reaches the system's object only when
 * the answer is false. The TFaultyFileSystem must outlive the wrappers it hands out.
 */
#include "tests/support/FaultyFileSystem.h"

#include <filesystem>
#include <memory>

namespace test {

namespace {

namespace fs = std::filesystem;
using platform::TSystemError;

class TFaultyInput final : public platform::TInputFile {
public:
  TFaultyInput(TFaultyFileSystem& files, std::string path, std::unique_ptr<platform::TInputFile> file)
      : FFiles(files), FPath(std::move(path)), FFile(std::move(file)) {}
  std::uint64_t Size() const noexcept override { return FFile->Size(); }
  TSystemError Read(void* buffer, std::size_t count, std::size_t& got) override {
    // On an injected failure the wrapped file is not asked, so buffer and got stay as the caller
    // left them.
    return FFiles.Fails("Read") ? TFaultyFileSystem::Fault(platform::ReadFileAction, FPath) : FFile->Read(buffer, count, got);
  }
  TSystemError Skip(std::uint64_t count) override {
    return FFiles.Fails("Skip") ? TFaultyFileSystem::Fault(platform::ReadFileAction, FPath) : FFile->Skip(count);
  }

private:
  TFaultyFileSystem& FFiles;
  std::string FPath;
  std::unique_ptr<platform::TInputFile> FFile;
};

// A failed step leaves the system's replacement as it was; destroyed with
// this one, it removes what it made.
class TFaultyReplacement final : public platform::TFileReplacement {
public:
  TFaultyReplacement(TFaultyFileSystem& files, std::string path, std::unique_ptr<platform::TFileReplacement> file)
      : FFiles(files), FPath(std::move(path)), FFile(std::move(file)) {}
  TSystemError KeepAttributes() override {
    return FFiles.Fails("KeepAttributes") ? TFaultyFileSystem::Fault(platform::CreateFileAction, FPath)
                                          : FFile->KeepAttributes();
  }
  TSystemError Write(const void* data, std::size_t count) override {
    return FFiles.Fails("Write") ? TFaultyFileSystem::Fault(platform::WriteFileAction, FPath)
                                 : FFile->Write(data, count);
  }
  TSystemError Flush() override {
    return FFiles.Fails("Flush") ? TFaultyFileSystem::Fault(platform::WriteFileAction, FPath) : FFile->Flush();
  }
  TSystemError Close() override {
    return FFiles.Fails("Close") ? TFaultyFileSystem::Fault(platform::WriteFileAction, FPath) : FFile->Close();
  }
  TSystemError Install() override {
    return FFiles.Fails("Install") ? TFaultyFileSystem::Fault(platform::CreateFileAction, FPath) : FFile->Install();
  }

private:
  TFaultyFileSystem& FFiles;
  std::string FPath;
  std::unique_ptr<platform::TFileReplacement> FFile;
};

} // namespace

bool TFaultyFileSystem::Fails(const char* call) {
  // The action runs before the call is recorded, so Calls() read from within it does not yet list
  // this one.
  if (FBefore)
    FBefore(call);
  FCalls.emplace_back(call);
  // The call just added has index size - 1: with FFailAt 2 the third call fails, and the same call
  // tried again passes, being the fourth. No index is negative, so -1 matches none.
  return static_cast<int>(FCalls.size()) - 1 == FFailAt;
}

TSystemError TFaultyFileSystem::Fault(const char* action, const std::string& path) {
  return TSystemError(action, path, "Injected failure");
}

TSystemError TFaultyFileSystem::OpenForReading(const std::string& path, std::unique_ptr<platform::TInputFile>& file) {
  if (Fails("OpenForReading"))
    return Fault(platform::OpenFileAction, path);
  // Opened into a local, so that the caller's pointer stays untouched when the system itself
  // fails.
  std::unique_ptr<platform::TInputFile> opened;
  if (const TSystemError error = platform::TFileSystem::Default().OpenForReading(path, opened))
    return error;
  file = std::make_unique<TFaultyInput>(*this, path, std::move(opened));
  return {};
}

TSystemError TFaultyFileSystem::BeginReplacement(const std::string& path,
                                                 std::unique_ptr<platform::TFileReplacement>& replacement) {
  if (Fails("BeginReplacement"))
    return Fault(platform::CreateFileAction, path);
  std::unique_ptr<platform::TFileReplacement> begun;
  if (const TSystemError error = platform::TFileSystem::Default().BeginReplacement(path, begun))
    return error;
  // The steps go on in the same count: when BeginReplacement was call 0, the wrapper's next step
  // is call 1.
  replacement = std::make_unique<TFaultyReplacement>(*this, path, std::move(begun));
  return {};
}

} // namespace test
