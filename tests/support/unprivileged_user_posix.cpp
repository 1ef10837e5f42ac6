/*
 * Lowers a root process's effective ids to 65534 for the object's life and restores them to 0
 * afterwards; a non-root process is left as it is.
 */
#include <unistd.h>

#include <exception>
#include <stdexcept>

#include "unprivileged_user.h"

namespace vorlind::test {

namespace {
constexpr uid_t kNobody = 65534;
}

AsUnprivilegedUser::AsUnprivilegedUser() {
    if (::geteuid() != 0) return;
    // The group goes first, because once the user id is no longer root, setegid could be refused.
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
        throw std::runtime_error("cannot drop root privileges");
    switched_ = true;
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
    if (!switched_) return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::terminate();
}

}  // namespace vorlind::test
