#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "wav_input.h"

namespace vorlind::reader {

// The sound of a compressed recording (FLAC, MP3, Ogg Vorbis), decoded in order from its start.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // The next frames, interleaved, each sample about -1 to 1; false at the end. What cannot be
    // decoded is skipped (as silence where the stream says how long it was), never taken for
    // the end, so that a damaged stretch loses only what it covers.
    virtual bool next(std::vector<float>& out) = 0;
    // How far the file has been read, from 0 to 1.
    virtual double progress() const = 0;

protected:
    int rate_ = 0;
    int channels_ = 0;
};

// A decoder of a recording's bytes, or why there is none ("damaged FLAC recording (...)").
using Opened = std::variant<std::unique_ptr<SoundDecoder>, std::string>;
Opened openFlac(ByteSource& source);
Opened openVorbis(ByteSource& source);
// With the decoder the platform has: chosen by the build.
Opened openMp3(ByteSource& source);

// A decoder of the kind D on `source`, or what its open() said against it (a text, empty where
// it opened).
template <class D>
Opened openAs(ByteSource& source) {
    auto decoder = std::make_unique<D>(source);
    if (std::string why = decoder->open(); !why.empty()) return why;
    return std::unique_ptr<SoundDecoder>(std::move(decoder));
}

// The bytes of a source read in order, a stretch at a time, for decoders that take a stream.
class SourceStream {
public:
    explicit SourceStream(ByteSource& source, std::int64_t from = 0)
        : source_(source), size_(source.size()), at_(from) {}
    // Up to out's size bytes from where the last read ended; 0 at the end.
    std::size_t read(std::span<std::uint8_t> out) {
        const std::size_t got = source_.readAt(at_, out);
        at_ += static_cast<std::int64_t>(got);
        return got;
    }
    std::int64_t at() const { return at_; }
    std::int64_t size() const { return size_; }
    double progress() const {
        return size_ > 0 ? std::min(1.0, static_cast<double>(at_) / static_cast<double>(size_))
                         : 1.0;
    }

private:
    ByteSource& source_;
    std::int64_t size_;
    std::int64_t at_;
};

}  // namespace vorlind::reader
