#pragma once

#include <ostream>

#include "cas_results.h"

namespace vorlind::check {

// The results as lines of text for people, and as one JSON object a line for programs: one
// printer of each kind, side by side, so that a field is added to both in one place.
class TextPrinter final : public CasSink {
public:
    explicit TextPrinter(std::ostream& out) : out_(out) {}
    void read(const TapeRead& r) override;
    void notRead(const RecordingNotRead& r) override;
    void folderError(const RecordingFolderError& e) override;
    void summary(const CasSummary& s) override;

private:
    std::ostream& out_;
};

class JsonPrinter final : public CasSink {
public:
    explicit JsonPrinter(std::ostream& out) : out_(out) {}
    void read(const TapeRead& r) override;
    void notRead(const RecordingNotRead& r) override;
    void folderError(const RecordingFolderError& e) override;
    void summary(const CasSummary&) override {}  // a reader of JSON counts the lines itself

private:
    std::ostream& out_;
};

}  // namespace vorlind::check
