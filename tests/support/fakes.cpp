/*
 * Test doubles for a run. FaultyFileSystem forwards each call to the platform file system after
 * count has tallied it, run beforeCall and, when an injected fault matches, thrown RunError
 * instead of forwarding. Since every counted call passes through count first, counts and hooks
 * reflect even calls that then fail. FakeWindow presses command 3 over its listing with a
 * recording log, a paced window and a recording program, either for the whole listing or for one
 * entry.
 */
#include "fakes.h"

#include "command3_click.h"
#include "errors.h"
#include "file1_click.h"
#include "working_folder.h"

namespace vorlind::test {

// Calls of op so far, 0 for one never made; find keeps the lookup from adding a map entry.
int FaultyFileSystem::calls(Op op) const {
    const auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

void FaultyFileSystem::count(Op op) {
    // beforeCall runs before the tally, even for a call that is about to fail.
    if (beforeCall) beforeCall(op);
    const int n = ++calls_[op];
    ++total_;
    if (!fault_) return;
    // A persistent fault fails every call whose running total has reached nth: failFromCall(2, n)
    // after 5 calls sets nth to 7, and the 7th call and all later ones throw.
    if (fault_->persistent) {
        if (total_ < fault_->nth) return;
    } else if (fired_ ||
               (fault_->op ? fault_->op != op || fault_->nth != n : fault_->nth != total_)) {
        return;
    }
    // fired_ keeps the first op that failed, even while a persistent fault goes on throwing.
    if (!fired_) fired_ = op;
    // Thrown in place of the real call, so a failing call does not reach the file system, except
    // in close.
    throw RunError(fault_->number);
}

FileHandle FaultyFileSystem::openIn(FolderHandle folder, const NativeName& name, Access access) {
    count(access == Access::Read ? Op::OpenRead : Op::OpenWrite);
    return real_.openIn(folder, name, access);
}

FolderHandle FaultyFileSystem::openFolder(FolderHandle parent, const NativeName& name) {
    count(Op::OpenFolder);
    return real_.openFolder(parent, name);
}

FileStatus FaultyFileSystem::status(FileHandle file) {
    count(Op::Status);
    return real_.status(file);
}

std::size_t FaultyFileSystem::readAt(FileHandle file, std::int64_t offset,
                                     std::span<std::uint8_t> out) {
    count(Op::Read);
    return real_.readAt(file, offset, out);
}

void FaultyFileSystem::writeAt(FileHandle file, std::int64_t offset,
                               std::span<const std::uint8_t> bytes) {
    count(Op::Write);
    real_.writeAt(file, offset, bytes);
}

void FaultyFileSystem::close(FileHandle file) {
    // A close that fails has still released the file, as the platforms do.
    try {
        count(Op::Close);
    } catch (...) {
        real_.close(file);
        throw;
    }
    real_.close(file);
}

ListingHandle FaultyFileSystem::openDirectoryIn(FolderHandle folder, const NativeName& name) {
    count(Op::OpenDirectory);
    return real_.openDirectoryIn(folder, name);
}

NativeName FaultyFileSystem::folderPath(FolderHandle folder) {
    count(Op::FolderPath);
    return real_.folderPath(folder);
}

void FaultyFileSystem::setModified(FileHandle file, std::int64_t modified) {
    count(Op::SetModified);
    real_.setModified(file, modified);
}

void FaultyFileSystem::lock(FileHandle file, bool exclusive) {
    count(Op::Lock);
    real_.lock(file, exclusive);
}

void FaultyFileSystem::rename(FolderHandle folder, const NativeName& from, const NativeName& to,
                              bool replace) {
    count(Op::Rename);
    real_.rename(folder, from, to, replace);
}

void FaultyFileSystem::remove(FolderHandle folder, const NativeName& name) {
    count(Op::Remove);
    real_.remove(folder, name);
}

bool FaultyFileSystem::removeUnused(FolderHandle folder, const NativeName& name) {
    // removeUnused is counted as Op::Remove, so a fault set on Remove strikes either kind of
    // removal.
    count(Op::Remove);
    return real_.removeUnused(folder, name);
}

FileHandle FaultyFileSystem::scratch() {
    count(Op::Scratch);
    return real_.scratch();
}

std::optional<DirectoryEntry> FaultyFileSystem::nextEntry(ListingHandle directory) {
    count(Op::NextEntry);
    return real_.nextEntry(directory);
}

DirectoryEntry::Kind FaultyFileSystem::resolve(ListingHandle directory, const NativeName& name) {
    count(Op::Resolve);
    return real_.resolve(directory, name);
}

FileHandle FaultyFileSystem::openForAppend(const NativeName& path) {
    count(Op::OpenForAppend);
    return real_.openForAppend(path);
}

void FaultyFileSystem::append(FileHandle file, std::span<const std::uint8_t> bytes) {
    count(Op::Append);
    real_.append(file, bytes);
}

void FaultyFileSystem::sync(FileHandle file) {
    count(Op::Sync);
    real_.sync(file);
}

FileHandle FaultyFileSystem::create(FolderHandle folder, const NativeName& name, bool replace) {
    count(Op::Create);
    return real_.create(folder, name, replace);
}

void FaultyFileSystem::makeFolder(const NativeName& path) {
    count(Op::MakeFolder);
    real_.makeFolder(path);
}

FakeWindow::FakeWindow(FileSystem& fs, Journal* given)
    : fileSystem(fs), journal(given ? *given : recorded), listing(listWorkingDirectory(fs)) {}

void FakeWindow::run() {
    // Presses command 3 over the whole listing in the working folder, through the paced window.
    pressCommand3(fileSystem, journal, FileSystem::kWorkingFolder, listing, ports());
}

void FakeWindow::check(std::size_t index) {
    // A one-entry listing makes the press check only that file; at throws for an index past the
    // listing.
    Listing one;
    one.entries.push_back(listing.entries.at(index));
    pressCommand3(fileSystem, journal, FileSystem::kWorkingFolder, one, ports());
    // After an ending error the log and repaints are left whole.
    if (program.endedAfterError) return;
    // The separator and the count, and the repaint before them, close the run, not the file.
    log.lines.resize(log.lines.size() - 2);
    window.linesAtRepaint.pop_back();
}

}  // namespace vorlind::test
