#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorlind {

// A file name as the platform stores it: raw bytes on POSIX, UTF-8 on Windows.
using NativeName = std::string;

// Which file an open handle reaches: its volume (device; left at 0 on Windows) and its number
// there (inode, file index). Two names that reach the same file give the same id.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    friend bool operator==(const FileId&, const FileId&) = default;
};

// The numbers that tell a file from every other as a record keeps them, each by its name: on
// Linux the device and the inode; on Windows the file's index on its volume (the volume's serial
// number is left out, as status() leaves it out).
struct IdentityField {
    const char* name;
    std::uint64_t FileId::*number;
};
std::span<const IdentityField> identityFields();

// The exact bytes of a name that is not text, and back: its bytes on Linux, its UTF-16LE units
// on Windows (a name that is no valid UTF-16 keeps every unit).
std::string exactNameBytes(const NativeName& name);
std::optional<NativeName> nameFromExactBytes(std::string_view bytes);

struct FileStatus {
    FileId id;
    std::int64_t length = 0;
    // When its bytes were last written: nanoseconds since 1970, UTC, as finely as the system
    // keeps it.
    std::int64_t modified = 0;

    friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// One entry of a directory, as far as the listing needs to know it.
struct DirectoryEntry {
    enum class Kind {
        File,    // a regular file
        Folder,  // a folder itself, not a link to one, and neither "." nor ".."
        Other,   // anything else the list never takes: a device, a hidden system file, a link to
                 // a folder
        Follow,  // a link, or a kind the directory does not tell: ask resolve
    };
    NativeName name;
    Kind kind;
};

// The three kinds of thing the port opens, each a type of its own, so that a folder closed as a
// file, or a listing read as one, does not compile.
template <class Kind>
struct SystemHandle {
    std::intptr_t value = 0;
    friend bool operator==(SystemHandle, SystemHandle) = default;
};
using FileHandle = SystemHandle<struct FileKind>;
using FolderHandle = SystemHandle<struct FolderKind>;
using ListingHandle = SystemHandle<struct ListingKind>;

// Platform file access, one small table of operations. Every operation reports a failure by
// throwing RunError with its number; tests wrap a real table to inject a failure.
class FileSystem {
public:
    enum class Access { Read, Write };

    virtual ~FileSystem() = default;

    // Where a name is opened from: the working folder, or a folder held by openFolder.
    static constexpr FolderHandle kWorkingFolder{-1};

    // Opens an existing file in `folder` without creating, truncating or blocking on it.
    virtual FileHandle openIn(FolderHandle folder, const NativeName& name, Access access) = 0;

    // A folder held open for names to be opened in, so that a run keeps to the folder it began
    // in, renamed or not. From the working folder `name` is a path as a person gives it, links
    // followed; in a held folder it is an entry, and a link (or anything else put in the
    // folder's place since it was listed) is refused with 75, never followed. Failures as a
    // directory's.
    virtual FolderHandle openFolder(FolderHandle parent, const NativeName& name) = 0;
    // Never fails.
    virtual void closeFolder(FolderHandle folder) = 0;
    // The full path of a held folder where it is now, as the system names it (renamed since it
    // was opened: its new name; on Windows in the letter case the file system keeps), so that
    // a record names the place a file really is. The working folder too.
    virtual NativeName folderPath(FolderHandle folder) = 0;
    // Which file is open, and its length; a file that is not regular is refused here.
    virtual FileStatus status(FileHandle file) = 0;
    // Reads up to out.size() bytes at offset; returns how many there were before the end.
    virtual std::size_t readAt(FileHandle file, std::int64_t offset,
                               std::span<std::uint8_t> out) = 0;
    virtual void writeAt(FileHandle file, std::int64_t offset,
                         std::span<const std::uint8_t> bytes) = 0;
    // Sets the time the file's bytes were last written (as FileStatus::modified counts it).
    virtual void setModified(FileHandle file, std::int64_t modified) = 0;
    virtual void close(FileHandle file) = 0;

    // Whether a path names a folder, following links as a path given by a person is.
    virtual bool isFolder(const NativeName& path) = 0;

    // Reading a directory, by its name in `folder` ("." for the folder itself). A failure to
    // open or to read it on is reported as 70 when reading it is not permitted, 57 for an I/O
    // error, 75 otherwise; the end of the directory is no failure.
    virtual ListingHandle openDirectoryIn(FolderHandle folder, const NativeName& name) = 0;
    virtual std::optional<DirectoryEntry> nextEntry(ListingHandle directory) = 0;
    // What an entry of kind Follow is: File when it is a regular file or a link to one, Folder
    // when it is a folder itself, Other for anything else (a dangling link, a link to a folder).
    virtual DirectoryEntry::Kind resolve(ListingHandle directory, const NativeName& name) = 0;
    // Never fails: everything was read by then.
    virtual void closeDirectory(ListingHandle directory) = 0;

    // A file written only at its end, that several programs may append to at once, and read:
    // the journal. Creates the file (only its owner may read it) and its missing folders
    // (likewise). Failures report 70 when not permitted, 61 for want of space, 75 for a folder
    // on the way that is a file, and otherwise as an open does.
    virtual FileHandle openForAppend(const NativeName& path) = 0;
    // All the bytes in one append, which another program's append never splits.
    virtual void append(FileHandle file, std::span<const std::uint8_t> bytes) = 0;
    // Onto the disk, past a power cut.
    virtual void sync(FileHandle file) = 0;
    // Waits for the journal to be this program's: shared among runs that only append, or
    // exclusive for an undo, which decides from what the journal holds. Held until unlock or
    // until the file is closed.
    virtual void lock(FileHandle file, bool exclusive) = 0;
    virtual void unlock(FileHandle file) = 0;

    // A new file to write in `folder`, or with `replace` one emptied in its place; never a
    // link's target. An existing file without `replace` is 58. While it is open, no other
    // program's removeUnused takes it.
    virtual FileHandle create(FolderHandle folder, const NativeName& name, bool replace) = 0;
    // A folder and any of its missing parents; one that exists is no failure.
    virtual void makeFolder(const NativeName& path) = 0;
    // Puts the file `from` in the place of `to`, both in `folder`: with `replace` in one step,
    // whatever is there going (a link itself, never its target); without it a name that is
    // taken is 58, and a file that appears under it meanwhile is never lost, on file systems
    // that cannot rename so in one step too.
    virtual void rename(FolderHandle folder, const NativeName& from, const NativeName& to,
                        bool replace) = 0;
    // Removes a file of `folder`; one that is not there is no failure.
    virtual void remove(FolderHandle folder, const NativeName& name) = 0;
    // Removes a file of `folder` that no program has open from create (a run that was killed
    // left it); false, and nothing removed, where one does or it is not a plain file.
    virtual bool removeUnused(FolderHandle folder, const NativeName& name) = 0;

    // A file of this program's own to write and read back, in the system's folder for
    // temporary files: no other program finds it by a name, and it is gone once closed or once
    // the program ends, however it ends. 61 for want of space, as a write.
    virtual FileHandle scratch() = 0;
};

// The real file system of the platform this is built for.
FileSystem& platformFileSystem();

// What parts the folders of a path: '/' on Linux, '\\' on Windows; and every character that
// does ("/" on Linux, "\\/" on Windows).
extern const char kPathSeparator;
extern const char* const kPathSeparators;

// A path's folder part and its last name: "tapes/AS.CAS" is "tapes" and "AS.CAS"; the root keeps
// its separator ("/", "C:\\"); a bare name has no folder part ("").
struct SplitPath {
    NativeName folder;
    NativeName name;
};
SplitPath splitPath(const NativeName& path);

// The path of an entry of a directory: the directory's path and the entry's name.
NativeName joinPath(const NativeName& directory, const NativeName& name);

// How many characters of a full path are its root: "/" on Linux; C:\ or \\server\share\ (or
// their \\?\ forms) on Windows. 0 for a path that is not full.
std::size_t rootLength(const NativeName& path);

// Whether a full path is in its normal form: from the root, parted by kPathSeparator alone,
// with no empty, "." or ".." part, and no separator at its end; a path as the journal writes it.
bool isNormalPath(const NativeName& path);

// A key under which two paths of one file are alike: the path itself on Linux; on Windows,
// where names match whatever their letter case, its letters made capitals as the file system
// compares them.
NativeName pathKey(const NativeName& path);

// The full path of a name, from the root (on Windows with its drive), its folders' links
// resolved but not the name's own, so that one file is named alike however it was reached.
NativeName absolutePath(const NativeName& name);

// A name as the standard library's path of it.
std::filesystem::path nativePath(const NativeName& name);

// An open file that is closed on every path; close() reports a failure, the destructor cannot.
class OpenFile {
public:
    OpenFile(FileSystem& fs, const NativeName& name, FileSystem::Access access,
             FolderHandle folder = FileSystem::kWorkingFolder)
        : OpenFile(fs, fs.openIn(folder, name, access)) {}
    // A file opened otherwise (created, opened for appending), closed on every path from here.
    OpenFile(FileSystem& fs, FileHandle adopted) : fs_(fs), handle_(adopted), open_(true) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    FileStatus status() { return fs_.status(handle_); }
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) {
        return fs_.readAt(handle_, offset, out);
    }
    void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
        fs_.writeAt(handle_, offset, bytes);
    }
    void append(std::span<const std::uint8_t> bytes) { fs_.append(handle_, bytes); }
    void setModified(std::int64_t modified) { fs_.setModified(handle_, modified); }
    void close();
    // Keeps the file open past this object: the handle is the caller's to close.
    FileHandle release() {
        open_ = false;
        return handle_;
    }

private:
    FileSystem& fs_;
    FileHandle handle_;
    bool open_;
};

// A folder held open (see FileSystem::openFolder) for as long as this lives.
class HeldFolder {
public:
    HeldFolder(FileSystem& fs, FolderHandle parent, const NativeName& name)
        : fs_(fs), handle_(fs.openFolder(parent, name)) {}
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder() { fs_.closeFolder(handle_); }
    FolderHandle handle() const { return handle_; }

private:
    FileSystem& fs_;
    FolderHandle handle_;
};

}  // namespace vorlind
