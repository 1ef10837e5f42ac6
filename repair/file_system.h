#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorlind {

// A file name as the platform stores it: raw bytes on POSIX, UTF-8 on Windows.
using NativeName = std::string;

// Platform file access, one small table of operations. Every operation reports a failure by
// throwing RunError with its number; tests wrap a real table to inject a failure.
class FileSystem {
public:
    using Handle = std::intptr_t;
    enum class Access { Read, Write };

    virtual ~FileSystem() = default;

    // Opens an existing file without creating, truncating or blocking on it.
    virtual Handle open(const NativeName& name, Access access) = 0;
    // The length of an open file; a file that is not regular is refused here.
    virtual std::int64_t size(Handle file) = 0;
    // Reads up to out.size() bytes at offset; returns how many there were before the end.
    virtual std::size_t readAt(Handle file, std::int64_t offset, std::span<std::uint8_t> out) = 0;
    virtual void writeAt(Handle file, std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
    virtual void close(Handle file) = 0;
};

// The real file system of the platform this is built for.
FileSystem& platformFileSystem();

// An open file that is closed on every path; close() reports a failure, the destructor cannot.
class OpenFile {
public:
    OpenFile(FileSystem& fs, const NativeName& name, FileSystem::Access access)
        : fs_(fs), handle_(fs.open(name, access)), open_(true) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    std::int64_t size() { return fs_.size(handle_); }
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) {
        return fs_.readAt(handle_, offset, out);
    }
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
        fs_.writeAt(handle_, offset, bytes);
    }
    void close();

private:
    FileSystem& fs_;
    FileSystem::Handle handle_;
    bool open_;
};

}  // namespace vorlind
