#pragma once

#include <string>
#include <vector>

namespace vorlind::check {

// The arguments as a Windows user means them: the shell hands `*.cas` over as it is, and every
// Windows program expands it itself. A `*` or `?` in the last part of a path is replaced by the
// names in its folder that match it (their long names only, whatever the letter case; hidden and
// system files left out), in name order; a pattern that matches nothing stays as it is, and its
// check then finds no such file (53). Options are left alone.
std::vector<std::string> expandWildcards(const std::vector<std::string>& args);

}  // namespace vorlind::check
