// MP3 on Linux: Debian's libmpg123.

#include <mpg123.h>

#include <array>

#include "sound_decoder.h"

namespace vorlind::reader {

namespace {

constexpr const char* kDamaged = "damaged MP3 recording";
constexpr std::size_t kChunk = 16 * 1024;

class Mpg123Decoder final : public SoundDecoder {
public:
    explicit Mpg123Decoder(ByteSource& source) : stream_(source) {}
    ~Mpg123Decoder() override {
        if (h_) mpg123_delete(h_);
    }

    std::string open() {
        int error = MPG123_OK;
        h_ = mpg123_new(nullptr, &error);
        if (!h_)
            return std::string(kDamaged) + " (no decoder: " + mpg123_plain_strerror(error) + ")";
        // Its own warnings on a damaged stream would go to our standard error.
        mpg123_param(h_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(h_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i)
            mpg123_format(h_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open_feed(h_) != MPG123_OK) return std::string(kDamaged) + " (no decoder)";
        // Decodes until the stream says its format.
        std::vector<float> first;
        while (rate_ == 0) {
            if (!decode(first)) return std::string(kDamaged) + " (no MPEG audio frames)";
        }
        pending_ = std::move(first);
        return {};
    }

    bool next(std::vector<float>& out) override {
        if (!pending_.empty()) {
            out = std::move(pending_);
            pending_.clear();
            return true;
        }
        out.clear();
        while (out.empty())
            if (!decode(out)) return false;
        return true;
    }

    double progress() const override { return stream_.progress(); }

private:
    // Some frames into out (maybe none); false at the end.
    bool decode(std::vector<float>& out) {
        std::array<unsigned char, 8192> pcm;
        std::size_t done = 0;
        const int r = mpg123_read(h_, pcm.data(), pcm.size(), &done);
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(h_, &rate, &channels, &encoding);
            // A stream that changes its shape midway keeps the first (the rest is skipped).
            if (rate_ == 0) {
                rate_ = static_cast<int>(rate);
                channels_ = channels;
            }
            shapeKept_ = rate_ == rate && channels_ == channels;
        }
        if (done > 0) errors_ = 0;
        if (done > 0 && shapeKept_) {
            const std::size_t samples = done / 2;
            const std::size_t had = out.size();
            out.resize(had + samples);
            for (std::size_t i = 0; i < samples; ++i) {
                const auto v = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
                out[had + i] = static_cast<float>(v) / 32768.0f;
            }
        }
        if (r == MPG123_NEED_MORE) {
            std::array<unsigned char, kChunk> in;
            const std::size_t got = stream_.read(in);
            if (got == 0) return false;
            mpg123_feed(h_, in.data(), got);
        } else if (r == MPG123_DONE) {
            return false;
        } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            // A frame it cannot take is skipped; mpg123 looks for the next by itself.
            if (++errors_ > kMostErrors) return false;
        }
        return true;
    }

    // Errors in a row with nothing decoded between them before the stream is given up.
    static constexpr int kMostErrors = 1000;
    SourceStream stream_;
    mpg123_handle* h_ = nullptr;
    std::vector<float> pending_;
    bool shapeKept_ = true;
    int errors_ = 0;
};

}  // namespace

Opened openMp3(ByteSource& source) {
    return openAs<Mpg123Decoder>(source);
}

}  // namespace vorlind::reader
