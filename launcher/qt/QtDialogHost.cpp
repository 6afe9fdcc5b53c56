// The Linux dialog host: windows come from the options module beside the
// executable, which is loaded on first use and kept until the process ends.

#include "launcher/DialogHost.h"
#include "launcher/LastResort.h"
#include "launcher/OwnFolder.h"
#include "launcher/qt/OptionsModule.h"
#include "platform/Library.h"

#include <cstdlib>

namespace {

bool DisplayConfigured() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      return true;
  return false;
}

// The loaded module, or null with standard error told why.
const platform::TSharedLibrary* OptionsModule() {
  static const platform::TSharedLibrary* const module = [] {
    const std::string folder = ExecutableFolder();
    const std::string name = platform::SharedLibraryFileName(OptionsModuleName);
    if (folder.empty()) {
      // Not looked for elsewhere: the library path could give any module.
      WriteErrorLine(platform::TSystemError(platform::LoadAction, name, UnknownFolderText).Account());
      return static_cast<platform::TSharedLibrary*>(nullptr);
    }
    const std::string path = folder + name;
    auto* library = new platform::TSharedLibrary;
    if (const platform::TSystemError error = library->Open(path)) {
      WriteErrorLine(error.Account());
      delete library;
      return static_cast<platform::TSharedLibrary*>(nullptr);
    }
    return library;
  }();
  return module;
}

template <class Function> Function ModuleFunction(const char* symbol) {
  const platform::TSharedLibrary* module = OptionsModule();
  if (module == nullptr)
    return nullptr;
  const auto function = reinterpret_cast<Function>(module->Symbol(symbol));
  if (function == nullptr)
    WriteErrorLine(platform::TSystemError("The options module has no function " + std::string(symbol), "").Account());
  return function;
}

} // namespace

void ShowErrorBox(const std::string& title, const std::string& text, int exitCode) {
  if (!DisplayConfigured())
    return;
  if (const auto show = ModuleFunction<TShowErrorBoxFunction>(ShowErrorBoxSymbol))
    show(title.c_str(), text.c_str(), exitCode);
}

int RunOptionsDialog(const std::string& settingsFile) {
  const auto run = ModuleFunction<TRunOptionsFunction>(RunOptionsSymbol);
  if (run == nullptr)
    return 1;
  return run(settingsFile.c_str());
}
