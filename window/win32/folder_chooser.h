#pragma once

#include <optional>

#include "file_system.h"

namespace vorlind {

// Asks for the folder to open with the system's own folder dialog; nothing when the person
// cancelled it.
std::optional<NativeName> chooseFolderWithDialog();

}  // namespace vorlind
