// Loaded with LD_PRELOAD by the end-to-end test: every open of a .cas file for reading takes
// VORLIND_SLOW_MS milliseconds, as on a slow USB stick or network share.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);

void slowDown(const char* path, int flags) {
    const std::size_t n = std::strlen(path);
    if ((flags & O_ACCMODE) != O_RDONLY || n < 4 || strcasecmp(path + n - 4, ".cas") != 0) return;
    static const long ms = [] {
        const char* v = std::getenv("VORLIND_SLOW_MS");
        return v ? std::atol(v) : 0L;
    }();
    if (ms > 0) ::usleep(static_cast<useconds_t>(ms * 1000));
}

int forward(const char* name, const char* path, int flags, va_list args) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    slowDown(path, flags);
    static auto real = reinterpret_cast<OpenFn>(::dlsym(RTLD_NEXT, name));
    return real(path, flags, mode);
}

int forwardAt(const char* name, int folder, const char* path, int flags, va_list args) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    slowDown(path, flags);
    static auto real = reinterpret_cast<OpenAtFn>(::dlsym(RTLD_NEXT, name));
    return real(folder, path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = forward("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = forward("open64", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = forwardAt("openat", folder, path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = forwardAt("openat64", folder, path, flags, args);
    va_end(args);
    return fd;
}
