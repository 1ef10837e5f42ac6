#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlind {

// Sorts names as the file list shows them: ascending by name as shown, ignoring letter case and
// accents in every script ("Árvíztűrő.cas" stands with the a's); names alike but for those keep
// the order of their bytes. The same on every platform and in every locale.
void sortByName(std::vector<std::string>& names);

// A name as it sorts: each letter small and without its marks. Names a case-blind file system
// takes for one fold alike (and a few more).
std::string foldedName(std::string_view name);

}  // namespace vorlind
