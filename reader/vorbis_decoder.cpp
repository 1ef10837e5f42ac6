#include <algorithm>

#include "sound_decoder.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include "stb_vorbis.h"

namespace vorlind::reader {

namespace {

constexpr const char* kDamaged = "damaged Ogg Vorbis recording";

// Bytes handed to the decoder at a time, and the most a packet may need before the stream is
// taken for broken (the format sets no bound; an encoder's packets are a few kB).
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMostHeld = 16 * 1024 * 1024;

class VorbisDecoder final : public SoundDecoder {
public:
    explicit VorbisDecoder(ByteSource& source) : stream_(source) {}
    ~VorbisDecoder() override {
        if (v_) stb_vorbis_close(v_);
    }

    // Reads on until the headers are in; an error text where they cannot be.
    std::string open() {
        while (true) {
            const bool more = fill(held() + kChunk);
            int used = 0, error = 0;
            v_ = stb_vorbis_open_pushdata(here(), static_cast<int>(held()), &used, &error, nullptr);
            if (v_) {
                start_ += static_cast<std::size_t>(used);
                const stb_vorbis_info info = stb_vorbis_get_info(v_);
                rate_ = static_cast<int>(info.sample_rate);
                channels_ = info.channels;
                if (rate_ <= 0 || channels_ <= 0)
                    return std::string(kDamaged) + " (no stream facts)";
                return {};
            }
            if (error != VORBIS_need_more_data || !more || ended_ || held() >= kMostHeld)
                return std::string(kDamaged) + " (its headers cannot be read)";
        }
    }

    bool next(std::vector<float>& out) override {
        out.clear();
        while (true) {
            const bool more = fill(kChunk);
            if (held() == 0 && !more) return false;
            int channels = 0, samples = 0;
            float** pcm = nullptr;
            const int used = stb_vorbis_decode_frame_pushdata(v_, here(), static_cast<int>(held()),
                                                              &channels, &pcm, &samples);
            start_ += static_cast<std::size_t>(used);
            if (samples > 0 && channels == channels_) {
                out.resize(static_cast<std::size_t>(samples) * static_cast<std::size_t>(channels));
                for (int i = 0; i < samples; ++i)
                    for (int c = 0; c < channels; ++c)
                        out[static_cast<std::size_t>(i * channels + c)] = pcm[c][i];
                return true;
            }
            if (used > 0) continue;
            // Nothing taken: a packet longer than what is held, or the stream's end.
            if (ended_ || held() >= kMostHeld) return false;
            fill(held() + kChunk);
        }
    }

    double progress() const override { return stream_.progress(); }

private:
    std::size_t held() const { return buffer_.size() - start_; }
    const unsigned char* here() const { return buffer_.data() + start_; }

    // Holds at least `wanted` bytes where the file has them; false once nothing more is left.
    bool fill(std::size_t wanted) {
        if (start_ > 0) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
        while (buffer_.size() < wanted && !ended_) {
            const std::size_t had = buffer_.size();
            buffer_.resize(wanted);
            const std::size_t got = stream_.read(std::span(buffer_).subspan(had));
            buffer_.resize(had + got);
            if (got == 0) ended_ = true;
        }
        return !ended_ || held() > 0;
    }

    SourceStream stream_;
    stb_vorbis* v_ = nullptr;
    std::vector<unsigned char> buffer_;
    std::size_t start_ = 0;
    bool ended_ = false;
};

}  // namespace

Opened openVorbis(ByteSource& source) {
    return openAs<VorbisDecoder>(source);
}

}  // namespace vorlind::reader
