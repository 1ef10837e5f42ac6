#include <unistd.h>

#include <exception>
#include <stdexcept>

#include "temp_dir.h"

namespace vorlind::test {

std::filesystem::path fsPath(const std::string& name) {
    return name;
}

std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlind-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

namespace {
constexpr uid_t kNobody = 65534;
}

AsUnprivilegedUser::AsUnprivilegedUser() {
    if (::geteuid() != 0) return;
    if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
        throw std::runtime_error("cannot drop root privileges");
    switched_ = true;
}

AsUnprivilegedUser::~AsUnprivilegedUser() {
    if (!switched_) return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::terminate();
}

}  // namespace vorlind::test
