// MP3 on Windows: the MPEG Layer-3 codec every Windows has (Audio Compression Manager), so that
// the static program carries no decoder of its own.

#include <windows.h>
// windows.h first: the multimedia headers build on it.
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <array>
#include <optional>

#include "sound_decoder.h"

namespace vorlind::reader {

namespace {

// The start of each message open returns; an empty string from open means success.
constexpr const char* kDamaged = "damaged MP3 recording";
// The input buffer's size in bytes, and how much of the file's start is searched for the first
// frame.
constexpr std::size_t kChunk = 64 * 1024;

// An MPEG audio frame header's facts, where the four bytes are one of Layer III.
struct FrameFacts {
    // Samples per second per channel, already halved or quartered for MPEG-2 and MPEG-2.5.
    int rate = 0;
    int channels = 0;
    int bytes = 0;  // the frame's length
};

// Reads four header bytes at b, which must all be readable; none for anything but a Layer III
// header with a usable bitrate and sample rate. Free-format (index 0), bad (15) and reserved
// values are refused, as is version code 1.
std::optional<FrameFacts> layer3Frame(const std::uint8_t* b) {
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (b[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layer = (b[1] >> 1) & 3;    // 1 Layer III
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> kMpeg1{0,   32,  40,  48,  56,  64,  80, 96,
                                                112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kMpeg2{0,  8,  16, 24,  32,  40,  48, 56,
                                                64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    FrameFacts f;
    // Rate index 0 gives 44100 for MPEG-1, 22050 for MPEG-2 and 11025 for MPEG-2.5.
    f.rate = kRates[static_cast<std::size_t>(rateIndex)] >> (version == 3   ? 0
                                                             : version == 2 ? 1
                                                                            : 2);
    // Channel mode 3 is single channel; the other three modes carry two.
    f.channels = (b[3] >> 6) == 3 ? 1 : 2;
    const int kbps = (version == 3 ? kMpeg1 : kMpeg2)[static_cast<std::size_t>(bitrateIndex)];
    const int perFrame = version == 3 ? 144 : 72;
    // Frame length plus the padding bit: MPEG-1 at 128 kbps and 44100 Hz gives 144*128000/44100 =
    // 417 bytes, 418 when padded.
    f.bytes = perFrame * kbps * 1000 / f.rate + ((b[2] >> 1) & 1);
    return f;
}

class AcmDecoder final : public SoundDecoder {
public:
    explicit AcmDecoder(ByteSource& source) : source_(source) {}
    // The header is unprepared before the stream is closed; each step runs only if open got that
    // far.
    ~AcmDecoder() override {
        if (prepared_) ::acmStreamUnprepareHeader(stream_, &header_, 0);
        if (stream_) ::acmStreamClose(stream_, 0);
    }

    // Returns an empty string on success, else a message; next needs a successful open first.
    std::string open() {
        // Past an ID3v2 tag, to the first frame that the next one follows where it says.
        std::int64_t at = 0;
        std::array<std::uint8_t, 10> tag{};
        // The ID3v2 size is synchsafe, seven bits in each of bytes 6 to 9, and leaves out the
        // 10-byte header: bytes 00 00 02 01 give 10 + 257 = 267.
        if (source_.readAt(0, tag) == tag.size() && tag[0] == 'I' && tag[1] == 'D' && tag[2] == '3')
            at = 10 + ((tag[6] & 0x7F) << 21 | (tag[7] & 0x7F) << 14 | (tag[8] & 0x7F) << 7 |
                       (tag[9] & 0x7F));
        std::vector<std::uint8_t> head(kChunk);
        head.resize(source_.readAt(at, head));
        std::optional<FrameFacts> facts;
        std::size_t first = 0;
        // A candidate is kept only if a header with the same rate and channels stands exactly one
        // frame length on, so stray FF bytes are passed over; one whose follower lies past the
        // bytes read is kept unchecked.
        for (; first + 4 <= head.size(); ++first) {
            facts = layer3Frame(head.data() + first);
            if (!facts) continue;
            const std::size_t second = first + static_cast<std::size_t>(facts->bytes);
            if (second + 4 > head.size()) break;
            const auto next = layer3Frame(head.data() + second);
            if (next && next->rate == facts->rate && next->channels == facts->channels) break;
            facts.reset();
        }
        if (!facts) return std::string(kDamaged) + " (no MPEG audio frames)";
        rate_ = facts->rate;
        channels_ = facts->channels;
        // Decoding reads from the first frame, skipping the tag and anything before the frame.
        frames_.emplace(source_, at + static_cast<std::int64_t>(first));

        MPEGLAYER3WAVEFORMAT mp3{};
        mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        mp3.wfx.nChannels = static_cast<WORD>(channels_);
        mp3.wfx.nSamplesPerSec = static_cast<DWORD>(rate_);
        // Bytes per second from the first frame's length at 1152 samples a frame; each block is
        // taken to be that frame's size.
        mp3.wfx.nAvgBytesPerSec =
            static_cast<DWORD>(facts->bytes) * static_cast<DWORD>(rate_) / 1152;
        mp3.wfx.nBlockAlign = 1;
        mp3.wfx.wBitsPerSample = 0;
        mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        mp3.wID = MPEGLAYER3_ID_MPEG;
        mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
        mp3.nBlockSize = static_cast<WORD>(facts->bytes);
        mp3.nFramesPerBlock = 1;
        mp3.nCodecDelay = 0;
        WAVEFORMATEX pcm{};
        pcm.wFormatTag = WAVE_FORMAT_PCM;
        pcm.nChannels = static_cast<WORD>(channels_);
        pcm.nSamplesPerSec = static_cast<DWORD>(rate_);
        pcm.wBitsPerSample = 16;
        // Output is 16-bit signed PCM with the channels interleaved, at the recording's own rate
        // and channel count.
        pcm.nBlockAlign = static_cast<WORD>(2 * channels_);
        pcm.nAvgBytesPerSec = pcm.nSamplesPerSec * pcm.nBlockAlign;
        if (::acmStreamOpen(&stream_, nullptr, reinterpret_cast<WAVEFORMATEX*>(&mp3), &pcm, nullptr,
                            0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
            stream_ = nullptr;
            return std::string(kDamaged) + " (the system has no MP3 decoder for it)";
        }
        DWORD outSize = 0;
        // Output room for a full input buffer; if the decoder cannot say, 128 times the input is
        // taken.
        if (::acmStreamSize(stream_, static_cast<DWORD>(kChunk), &outSize,
                            ACM_STREAMSIZEF_SOURCE) != 0)
            outSize = static_cast<DWORD>(kChunk * 128);
        in_.resize(kChunk);
        out_.resize(outSize);
        header_.cbStruct = sizeof header_;
        header_.pbSrc = in_.data();
        header_.cbSrcLength = static_cast<DWORD>(in_.size());
        header_.pbDst = out_.data();
        header_.cbDstLength = static_cast<DWORD>(out_.size());
        // Prepared once over the fixed buffers; next reuses the header and only changes its
        // lengths.
        if (::acmStreamPrepareHeader(stream_, &header_, 0) != 0)
            return std::string(kDamaged) + " (the system's MP3 decoder refused it)";
        prepared_ = true;
        return {};
    }

    // False at the end or when conversion fails; otherwise out holds at least one interleaved
    // sample. It loops because a call may take input without giving output.
    bool next(std::vector<float>& out) override {
        out.clear();
        while (out.empty()) {
            if (done_) return false;
            // The bytes the decoder left, then as many more as fit.
            const std::size_t read = frames_->read(std::span(in_).subspan(held_));
            held_ += read;
            // No more bytes: the END flag makes the decoder give what it held back; otherwise
            // BLOCKALIGN keeps it to whole blocks and leaves the rest.
            const bool last = read == 0;
            header_.cbSrcLength = static_cast<DWORD>(held_);
            header_.cbDstLengthUsed = 0;
            header_.cbSrcLengthUsed = 0;
            if (::acmStreamConvert(stream_, &header_,
                                   last ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN) !=
                0)
                return false;
            // Bytes not taken move to the front so the next read appends after them.
            const std::size_t used = std::min<std::size_t>(header_.cbSrcLengthUsed, held_);
            std::copy(in_.begin() + static_cast<std::ptrdiff_t>(used),
                      in_.begin() + static_cast<std::ptrdiff_t>(held_), in_.begin());
            held_ -= used;
            const std::size_t samples = header_.cbDstLengthUsed / 2;
            out.resize(samples);
            for (std::size_t i = 0; i < samples; ++i) {
                // Little-endian 16-bit samples scaled to -1..1.
                const auto v = static_cast<std::int16_t>(out_[2 * i] | (out_[2 * i + 1] << 8));
                out[i] = static_cast<float>(v) / 32768.0f;
            }
            // Nothing taken and nothing given from a full buffer: the decoder is stuck.
            if (last || (used == 0 && samples == 0 && held_ == in_.size())) done_ = out.empty();
            if (last) done_ = true;
        }
        return true;
    }

    // 0 until open has found the first frame.
    double progress() const override { return frames_ ? frames_->progress() : 0.0; }

private:
    ByteSource& source_;
    std::optional<SourceStream> frames_;  // from the first frame, once found
    HACMSTREAM stream_ = nullptr;
    ACMSTREAMHEADER header_{};
    bool prepared_ = false;
    std::vector<std::uint8_t> in_, out_;
    // Bytes at in_'s start the decoder has not yet taken.
    std::size_t held_ = 0;
    bool done_ = false;
};

}  // namespace

Opened openMp3(ByteSource& source) {
    return openAs<AcmDecoder>(source);
}

}  // namespace vorlind::reader
