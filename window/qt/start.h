#pragma once

#include <optional>

#include "file_system.h"

namespace vorlind {

// What asks a person for the folder to work in: the standard folder chooser, or a test's
// stand-in, as QtProgram stands in for the error box.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The folder chosen; nothing when the person cancelled.
    virtual std::optional<NativeName> choose() = 0;
};

class DialogFolderChooser final : public FolderChooser {
public:
    std::optional<NativeName> choose() override;
};

// Asks for a folder to open. Nothing when the person cancelled, or (said on standard error) the
// folder chosen cannot be opened: the program then ends.
std::optional<NativeName> chooseFolder(FolderChooser& chooser);

// The toolkit's own texts (the description's context menu, the folder chooser) in Hungarian, as
// the program's own are, where Qt's Hungarian translation is installed.
void useHungarianToolkitTexts();

// While the toolkit connects to the display: a failure to connect ends the program with one line
// on standard error and status 1, in place of the toolkit's abort and its advice to reinstall.
class NoDisplayGuard {
public:
    NoDisplayGuard();
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};

}  // namespace vorlind
