#include "read_tapes.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "ascii.h"
#include "decoded_recording.h"
#include "errors.h"
#include "journal.h"
#include "path_walk.h"
#include "printers.h"
#include "report.h"
#include "shown_name.h"
#include "tape_reader.h"
#include "tvc_text.h"
#include "whole_file.h"

namespace vorlind::check {

namespace {

// A recording read through the folder it was found in.
class FileSource : public reader::ByteSource {
public:
    explicit FileSource(OpenFile& file) : file_(file), size_(file.status().length) {}
    std::int64_t size() override { return size_; }
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        return file_.readAt(offset, out);
    }

private:
    OpenFile& file_;
    std::int64_t size_;
};

// Where a compressed recording is decoded to: a scratch file of the system's, made on the first
// bytes (a WAV recording needs none) and gone once the recording is read.
class ScratchFile : public reader::Scratch {
public:
    explicit ScratchFile(FileSystem& fs) : fs_(fs) {}
    std::int64_t size() override { return size_; }
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        return file_ ? file_->readAt(offset, out) : 0;
    }
    void append(std::span<const std::uint8_t> bytes) override {
        if (!file_) file_.emplace(fs_, fs_.scratch());
        file_->writeAt(size_, bytes);
        size_ += static_cast<std::int64_t>(bytes.size());
    }

private:
    FileSystem& fs_;
    std::optional<OpenFile> file_;
    std::int64_t size_ = 0;
};

// The tape's own name as text: printable ASCII as it is, every other byte (the TVC's accented
// letters among them) as \xNN, and a quote or backslash escaped, so that it reads back exactly.
std::string tapeName(const std::vector<std::uint8_t>& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (const std::uint8_t c : name) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            s += "\\x";
            s += kHex[c >> 4];
            s += kHex[c & 15];
        }
    }
    return s;
}

// "3, 7-9, 12".
std::string sectorList(const std::vector<int>& sectors) {
    std::string s;
    for (std::size_t i = 0; i < sectors.size();) {
        std::size_t j = i;
        while (j + 1 < sectors.size() && sectors[j + 1] == sectors[j] + 1) ++j;
        if (!s.empty()) s += ", ";
        s += std::to_string(sectors[i]);
        if (j > i) s.append("-").append(std::to_string(sectors[j]));
        i = j + 1;
    }
    return s;
}

// "m:ss" of a place in the recording.
std::string clock(double seconds) {
    const auto s = static_cast<long long>(std::max(0.0, seconds));
    const long long rest = s % 60;
    return std::to_string(s / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// Where each run of sectors begins in the recording: "0:41, 0:52-0:55".
std::string sectorTimes(const reader::TapeFileRead& f, const std::vector<int>& sectors) {
    const auto at = [&](int k) {
        const auto i = static_cast<std::size_t>(k - 1);
        return i < f.data.size() ? f.data[i].seconds : 0.0;
    };
    std::string s;
    for (std::size_t i = 0; i < sectors.size();) {
        std::size_t j = i;
        while (j + 1 < sectors.size() && sectors[j + 1] == sectors[j] + 1) ++j;
        if (!s.empty()) s += ", ";
        s += clock(at(sectors[i]));
        if (j > i && clock(at(sectors[j])) != clock(at(sectors[i])))
            s.append("-").append(clock(at(sectors[j])));
        i = j + 1;
    }
    return s;
}

// The sector (from 1) the recording ends in, where it ends inside the file's data block: every
// sector from there to the last unreadable, as the block's signal ended before them.
std::optional<int> endsInSector(const reader::TapeFileRead& f) {
    if (!f.cutAt) return std::nullopt;
    const std::vector<int> wrong = f.wrongSectors();
    const auto from =
        std::find_if(wrong.begin(), wrong.end(), [&](int k) { return k >= *f.cutAt; });
    if (from == wrong.end() || *from != *f.cutAt ||
        std::distance(from, wrong.end()) != wrong.back() - *from + 1 ||
        (f.sectors >= 0 && wrong.back() != f.sectors))
        return std::nullopt;
    return *f.cutAt;
}

// What is wrong with a file that is not whole, as the line says it: which sectors and where in
// the recording, where the recording ends inside it, what a lost header block leaves unknown.
std::string damage(const reader::TapeFileRead& f) {
    std::vector<std::string> parts;
    const std::string of = f.sectors >= 0 ? " of " + std::to_string(f.sectors) : std::string();
    if (!f.header || !f.headerRead.trusted()) {
        parts.push_back(f.programWhole() ? "header block unreadable (the program is whole; its "
                                           "tape name, type and autorun are unknown)"
                                         : "header block unreadable");
    }
    std::vector<int> wrong = f.wrongSectors();
    std::vector<int> unheard;  // from where the recording ends inside the block
    if (const auto end = endsInSector(f)) {
        const auto from = std::find(wrong.begin(), wrong.end(), *end);
        unheard.assign(from, wrong.end());
        wrong.erase(from, wrong.end());
    }
    if (f.data.empty()) {
        parts.push_back("data block unreadable");
    } else {
        if (!wrong.empty())
            parts.push_back((wrong.size() == 1 ? "sector " : "sectors ") + sectorList(wrong) + of +
                            " unreadable (at " + sectorTimes(f, wrong) + ")");
        if (!unheard.empty())
            parts.push_back("the recording ends in sector " + std::to_string(unheard.front()) + of +
                            " (at " + sectorTimes(f, {unheard.front()}) + ")");
        if (wrong.empty() && unheard.empty() && f.header && f.headerRead.trusted()) {
            std::size_t bytes = 0;
            for (const auto& s : f.data) bytes += s.bytes.size();
            parts.push_back("program length " + std::to_string(f.header->programLength()) +
                            " does not match the " + std::to_string(bytes) + " bytes read");
        }
    }
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

// The recording's bare name without ".wav" (".flac", ".mp3", ".ogg") in any letter case.
NativeName recordingBase(const NativeName& recording) {
    NativeName base = splitPath(recording).name;
    for (const std::string_view extension : reader::kRecordingExtensions) {
        if (base.size() > extension.size() && endsWithAnyCase(base, extension)) {
            base.resize(base.size() - extension.size());
            break;
        }
    }
    return base;
}

// The bare names of a recording's files, without ".cas": a recording of one file is named after
// the recording; of several, each after its tape name, and after the recording with "-2",
// "-3"... (its place) where its tape has no usable name or an earlier file has that name.
std::vector<NativeName> casBases(const NativeName& recording, const reader::Recording& r) {
    const NativeName base = recordingBase(recording);
    std::vector<NativeName> names;
    std::unordered_set<NativeName> taken;  // by pathKey: as the platform compares names
    for (std::size_t i = 0; i < r.files.size(); ++i) {
        const reader::TapeFileRead& f = r.files[i];
        std::optional<std::string> named;
        if (r.files.size() > 1 && f.header && f.headerRead.trusted())
            named = fileNameOf(f.header->name);
        if (named && !taken.contains(pathKey(*named))) {
            names.push_back(*named);
        } else {
            names.push_back(i == 0 ? base : base + "-" + std::to_string(i + 1));
        }
        taken.insert(pathKey(names.back()));
    }
    return names;
}

// A damaged file ends ".damaged.cas", so that no later check takes it for a sound tape.
NativeName casName(const NativeName& base, bool damaged) {
    return base + (damaged ? ".damaged.cas" : ".cas");
}

// A compressed recording long enough that its decoding is shown going: about a minute of MP3.
constexpr std::int64_t kLongCompressed = 1 << 20;

class Reading {
public:
    Reading(const CasOptions& o, std::ostream& out, CasSink& sink, FileSystem& fs,
            OutputFolder& into)
        : o_(o), out_(out), sink_(sink), fs_(fs), into_(into) {}

    void recording(const FoundFile& found) {
        const std::string shown = found.shown ? *found.shown : shownName(found.native);
        ++recordings_;
        try {
            OpenFile file(fs_, found.name, FileSystem::Access::Read, found.held);
            FileSource source(file);
            ScratchFile scratch(fs_);
            Progress decoding(*this, "decoding", shown, source.size() > kLongCompressed);
            const auto opened =
                reader::openRecording(source, scratch, [&](double done) { decoding.show(done); });
            decoding.clear();
            if (const auto* why = std::get_if<std::string>(&opened)) {
                notRead(shown, found.native, *why);
                return;
            }
            const auto& samples = std::get<reader::RecordingSamples>(opened);
            const reader::WavFormat& f = samples.format;
            Progress progress(*this, "reading", shown,
                              f.frames > static_cast<std::int64_t>(f.rate) * 60);
            reader::Recording r = reader::readRecording(*samples.source, f,
                                                        [&](double done) { progress.show(done); });
            progress.clear();
            if (o_.merge) {
                if (takes_.empty()) {
                    first_ = found.native;
                    firstShown_ = shown;
                    merged_ = std::move(r);
                } else if (const auto differ = reader::mergeTakes(merged_, r); differ && !differ_) {
                    differ_ = Differ{shown, *differ};
                }
                takes_.push_back(shown);
                return;
            }
            files(shown, found.native, r);
        } catch (const RunError& e) {
            notRead(shown, found.native, errorText(e.number()));
        }
    }

    void folderError(const NativeName& native, const std::string& shown, int number) {
        sink_.folderError(RecordingFolderError{native, shown, number});
        ++failed_;
    }

    // With --merge, once every take is read.
    void finishMerge() {
        if (takes_.empty()) return;
        if (differ_) {
            const auto& file = merged_.files[differ_->where.file];
            std::string why = terminalSafe(differ_->take) +
                              " is not a take of the same tape: sector " +
                              std::to_string(differ_->where.sector) + " of file " +
                              std::to_string(differ_->where.file + 1);
            if (file.header) why += " (tape name \"" + tapeName(file.header->name) + "\")";
            why += " was read right on both and differs";
            notRead(firstShown_, first_, why + "; nothing merged was written", takes_.size());
            return;
        }
        files(firstShown_, first_, merged_, takes_.size());
    }

    CasSummary summary() const {
        return CasSummary{recordings_, read_, damaged_, notRead_, failed_, o_.keepDamaged};
    }
    int status() const { return damaged_ + notRead_ + failed_ > 0 ? 2 : 0; }

private:
    // How far a long recording is read, on one line that each step writes over.
    class Progress {
    public:
        Progress(Reading& r, std::string doing, const std::string& shown, bool longOne)
            : r_(r),
              doing_(std::move(doing)),
              shown_(shown),
              on_(r.o_.progress && !r.o_.json && longOne) {}
        void show(double done) {
            if (!on_) return;
            const int percent = static_cast<int>(done * 100);
            if (percent == shown_percent_) return;
            shown_percent_ = percent;
            const std::string line =
                doing_ + " " + terminalSafe(shown_) + ": " + std::to_string(percent) + "%";
            width_ = std::max(width_, line.size());
            r_.out_ << '\r' << line << std::flush;
        }
        void clear() {
            if (width_ > 0) r_.out_ << '\r' << std::string(width_, ' ') << '\r';
        }

    private:
        Reading& r_;
        std::string doing_;
        std::string shown_;
        bool on_;
        int shown_percent_ = -1;
        std::size_t width_ = 0;
    };

    void notRead(const std::string& shown, const NativeName& native, const std::string& why,
                 std::size_t takes = 1) {
        ++notRead_;
        sink_.notRead(RecordingNotRead{RecordingName{native, shown, takes}, why});
    }

    // The files of a recording (or of `takes` takes merged, named after the first).
    void files(const std::string& shown, const NativeName& native, const reader::Recording& r,
               std::size_t takes = 1) {
        if (r.files.empty()) {
            notRead(shown, native, "no tape signal");
            return;
        }
        const std::vector<NativeName> bases = casBases(native, r);
        for (std::size_t i = 0; i < r.files.size(); ++i) {
            const reader::TapeFileRead& f = r.files[i];
            const bool whole = f.whole();
            const NativeName casFile = casName(bases[i], !whole);
            const NativeName cas = into_.path(casFile);
            bool written = false;
            std::optional<std::string> failure;
            std::optional<int> error;
            std::size_t bytes = 0;
            if (whole || o_.keepDamaged) {
                const std::vector<std::uint8_t> contents = reader::casFile(f);
                bytes = contents.size();
                try {
                    into_.write(casFile, contents, o_.force);
                    written = true;
                } catch (const WrittenThisRun& e) {
                    error = e.number();
                    failure =
                        errorText(kFileExists) + " (written in this run from another recording)";
                } catch (const UnfinishedFile& e) {
                    error = e.number();
                    failure = errorText(e.number()) +
                              (e.removed() ? " (the unfinished file was removed)"
                                           : " (an unfinished file is left beside it, named "
                                             ".vorlind-*.part)");
                } catch (const RunError& e) {
                    error = e.number();
                    failure = errorText(e.number());
                    if (e.number() == kFileExists) *failure += " (--force replaces it)";
                }
            }
            if (whole && written) ++read_;
            if (!whole) ++damaged_;
            if (failure) ++failed_;
            TapeRead t;
            t.recording = RecordingName{native, shown, takes};
            t.state = failure ? TapeRead::State::Error
                      : whole ? TapeRead::State::Read
                              : TapeRead::State::Damaged;
            t.place = i + 1;
            t.files = r.files.size();
            t.cas = cas;
            t.written = written;
            t.bytes = bytes;
            if (f.header) {
                t.tapeName = tapeName(f.header->name);
                t.programLength = f.header->programLength();
            }
            t.sectors = f.sectors;
            t.unreadable = f.wrongSectors();
            t.headerBlock = f.header && f.headerRead.trusted();
            if (!whole) {
                t.endsInSector = endsInSector(f);
                t.damage = damage(f);
            }
            t.error = error.value_or(0);
            t.failure = failure.value_or("");
            sink_.read(t);
        }
    }

    const CasOptions& o_;
    std::ostream& out_;  // for the progress of a long recording, on a terminal
    CasSink& sink_;
    FileSystem& fs_;
    OutputFolder& into_;
    std::size_t recordings_ = 0, read_ = 0, damaged_ = 0, notRead_ = 0, failed_ = 0;
    // --merge: the takes read so far, merged, and the first's name.
    std::vector<std::string> takes_;
    NativeName first_;
    std::string firstShown_;
    reader::Recording merged_;
    // The first take that is not of the first's tape, and where it tells.
    struct Differ {
        std::string take;
        reader::TakesDiffer where;
    };
    std::optional<Differ> differ_;
};

}  // namespace

int readTapes(const CasOptions& options, std::ostream& out, FileSystem& fs, OutputFolder& into) {
    TextPrinter text(out);
    JsonPrinter json(out);
    CasSink& sink = options.json ? static_cast<CasSink&>(json) : text;
    Reading reading(options, out, sink, fs, into);
    PathWalk walk(
        fs, options.recursive, reader::kRecordingExtensions,
        [&](FoundFile f) { reading.recording(f); },
        [&](const NativeName& native, const std::string& shown, int number) {
            reading.folderError(native, shown, number);
        });
    for (const NativeName& p : options.paths) walk.path(p);
    if (options.merge) reading.finishMerge();
    sink.summary(reading.summary());
    out.flush();
    return reading.status();
}

}  // namespace vorlind::check
