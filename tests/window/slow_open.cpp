// Loaded with LD_PRELOAD by the end-to-end test: every open of a .cas file for reading takes
// VORLIND_SLOW_MS milliseconds, as on a slow USB stick or network share. Every entry point an
// open can reach is wrapped: a program built with _FORTIFY_SOURCE (as the package is) calls the
// checked __open_2 and __openat_2 where its flags are not known when it is compiled.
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

// The fortified forms take no mode: they are called only where no file can be created.
namespace {

using Open2Fn = int (*)(const char*, int);
using OpenAt2Fn = int (*)(int, const char*, int);

int forward2(const char* name, const char* path, int flags) {
    slowDown(path, flags);
    static auto real = reinterpret_cast<Open2Fn>(::dlsym(RTLD_NEXT, name));
    return real(path, flags);
}

int forwardAt2(const char* name, int folder, const char* path, int flags) {
    slowDown(path, flags);
    static auto real = reinterpret_cast<OpenAt2Fn>(::dlsym(RTLD_NEXT, name));
    return real(folder, path, flags);
}

}  // namespace

extern "C" int __open_2(const char* path, int flags) {
    return forward2("__open_2", path, flags);
}

extern "C" int __open64_2(const char* path, int flags) {
    return forward2("__open64_2", path, flags);
}

extern "C" int __openat_2(int folder, const char* path, int flags) {
    return forwardAt2("__openat_2", folder, path, flags);
}

extern "C" int __openat64_2(int folder, const char* path, int flags) {
    return forwardAt2("__openat64_2", folder, path, flags);
}
