/*
 * Asks for the executable's path and cuts off the file name.
 */
#include "launcher/OwnFolder.h"

#include "game/CommonMethodsLight.h"
#include "platform/Folders.h"

std::string ExecutableFolder() { return ExtractFilePath(platform::ExecutablePath()); }
