#pragma once

#include <string>
#include <string_view>

namespace vorlind {

// Windows names are UTF-16; the core keeps them as UTF-8, or where a name holds a surrogate
// without its pair, as the generalized UTF-8 (WTF-8) that brings it back whole.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A full path in the form Windows takes at any length: past MAX_PATH, with the \\?\ prefix
// (\\?\UNC\ for a share), which hands the name to the file system as it stands. The manifest's
// longPathAware does as much only where the system's policy allows it.
std::wstring longPathForm(const std::wstring& full);
// The full path of a name (GetFullPathNameW): from the drive or share, '\\' between folders, "."
// and ".." taken away.
std::wstring fullPath(const std::wstring& name);
// A name or path as the file functions should be given it: as it is while it is short enough,
// else made full and in the long form.
std::wstring systemPath(std::string_view utf8);

}  // namespace vorlind
