#include "unprivileged_user.h"

namespace vorlind::test {

// Windows tests need no change of user: a file is made unwritable by its attributes or by
// holding it open without sharing.
AsUnprivilegedUser::AsUnprivilegedUser() = default;
AsUnprivilegedUser::~AsUnprivilegedUser() = default;

}  // namespace vorlind::test
