#pragma once

#include <ostream>

#include "cas_results.h"
#include "check.h"
#include "journal_results.h"

namespace vorlind::check {

// Where the check (with --repair and --wav) pushes a row a file, then the tally.
class CheckSink {
public:
    virtual ~CheckSink() = default;
    virtual void row(const Row& row) = 0;
    virtual void summary(const Tally& tally) = 0;
};

// The results of every command as lines of text for people, and as one JSON object a line for
// programs: one printer of each kind, side by side, so that a field is added to both in one
// place.
class TextPrinter final : public CheckSink, public CasSink, public UndoSink, public HistorySink {
public:
    // `recordings`: the check's rows as --wav says them, a line a recording, not the table.
    explicit TextPrinter(std::ostream& out, bool recordings = false)
        : out_(out), recordings_(recordings) {}
    void row(const Row& row) override;
    void summary(const Tally& tally) override;
    void read(const TapeRead& r) override;
    void notRead(const RecordingNotRead& r) override;
    void folderError(const RecordingFolderError& e) override;
    void summary(const CasSummary& s) override;
    void nothingToUndo() override;
    void undone(const UndoResult& r) override;
    void record(const JournalRecord& r, bool firstOfPath) override;
    void noRecord(bool pathsNamed, const NativeName& journalFile) override;

private:
    void heading();  // the table's, once, before its first row or its summary

    std::ostream& out_;
    bool recordings_;
    bool headed_ = false;
};

class JsonPrinter final : public CheckSink, public CasSink, public UndoSink, public HistorySink {
public:
    explicit JsonPrinter(std::ostream& out) : out_(out) {}
    void row(const Row& row) override;
    // A reader of JSON counts the lines itself: no summary, no line for nothing.
    void summary(const Tally&) override {}
    void read(const TapeRead& r) override;
    void notRead(const RecordingNotRead& r) override;
    void folderError(const RecordingFolderError& e) override;
    void summary(const CasSummary&) override {}
    void nothingToUndo() override {}
    void undone(const UndoResult& r) override;
    void record(const JournalRecord& r, bool firstOfPath) override;
    void noRecord(bool, const NativeName&) override {}

private:
    std::ostream& out_;
};

}  // namespace vorlind::check
