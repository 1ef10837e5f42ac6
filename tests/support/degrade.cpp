/*
 * Builds test inputs for a tape reader: it turns a clean mono signal into a degraded one, writes
 * channels as WAV bytes in several encodings, reads samples back from a 16-bit mono WAV, and
 * predicts the CAS bytes and a sector's timing for a TapeProgram. degrade runs its steps in a
 * fixed order (band, resampling at a varying speed, azimuth comb, level, clicks, delay, dropouts,
 * noise, inversion, clipping, offset), so each step acts on what the earlier ones left. Noise is
 * therefore scaled against the signal after level, clicks and dropouts, and clipping applies to
 * signal and noise together. Filter state lives only within one filtered call.
 */
#include "degrade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace vorlind::test {

namespace {

constexpr double kPi = std::numbers::pi;

// A second-order IIR section in transposed direct form II: z1 and z2 carry state from sample to
// sample, so one Biquad has to be stepped over a signal in order and not shared between two
// signals.
struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// RBJ's high- and low-pass, Q 1/sqrt(2).
Biquad pass(double hz, int rate, bool high) {
    // w is the angular frequency per sample; with Q = 1/sqrt(2), alpha = sin(w)/(2Q) reduces to
    // sin(w)/sqrt(2). At 300 Hz and 44100 Hz, w is about 0.0427.
    const double w = 2 * kPi * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b0 = (high ? (1 + c) : (1 - c)) / 2;
    // Every coefficient is divided by a0 so that step can leave it out; b2 equals b0 for both
    // kinds, and b1 is -2·b0 for the high-pass and 2·b0 for the low-pass.
    return {b0 / a0, (high ? -(1 + c) : (1 - c)) / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Runs x through a fresh high-pass at highHz and then a fresh low-pass at lowHz, both starting
// from zero state; x is taken by value, so the caller's vector is left as it was.
std::vector<double> filtered(std::vector<double> x, int rate, double highHz, double lowHz) {
    Biquad h = pass(highHz, rate, true), l = pass(lowHz, rate, false);
    for (double& v : x) v = l.step(h.step(v));
    return x;
}

// Mean square of x, and 0 for an empty vector instead of a division by zero.
double power(const std::vector<double>& x) {
    double p = 0;
    for (const double v : x) p += v * v;
    return x.empty() ? 0 : p / static_cast<double>(x.size());
}

// Appends the low `bytes` bytes of v, least significant first, as RIFF fields are stored.
void little(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Takes the rate from header bytes 24-27 and reads everything from byte 44 on as 16-bit
// little-endian samples, so it fits the plain 44-byte header; an odd trailing byte is dropped by
// the integer division.
std::vector<double> wavSamples(const std::vector<std::uint8_t>& wav, int* rate) {
    if (rate) *rate = static_cast<int>(wav[24] | wav[25] << 8 | wav[26] << 16 | wav[27] << 24);
    std::vector<double> x((wav.size() - 44) / 2);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<std::int16_t>(wav[44 + 2 * i] | wav[45 + 2 * i] << 8) / 32768.0;
    return x;
}

std::vector<double> degrade(const std::vector<double>& clean, int cleanRate, const Degradation& how,
                            int rate) {
    std::vector<double> x = clean;
    if (how.tapeBand) {
        // The same 300 Hz to 3 kHz pair is applied twice, so each edge falls off twice as steeply
        // in dB as a single pass does.
        x = filtered(x, cleanRate, 300, 3000);
        x = filtered(x, cleanRate, 300, 3000);
    }
    // Played at another, wandering speed, and sampled at `rate`: each output sample reads the
    // input where the tape has come to, between two samples by cubic interpolation.
    std::vector<double> y;
    // Reserves about the output's length: the input's length scaled by the rate ratio and divided
    // by the speed, plus a little slack. The vector still grows if wow or speed changes make it
    // longer.
    y.reserve(
        static_cast<std::size_t>(static_cast<double>(x.size()) * rate / cleanRate / how.speed) +
        16);
    // Input samples per output sample at unit speed: 44100 in and 22050 out gives a step of 2.
    const double step = static_cast<double>(cleanRate) / rate;
    double at = 0, time = 0;
    // Below the input's rate the input is first smoothed, so that nothing folds over.
    if (rate < cleanRate) x = filtered(x, cleanRate, 1, 0.45 * rate);
    // Stops three samples short of the end so that x[i + 2] stays in range; at the start p0
    // repeats x[0], since there is no sample before it.
    while (at + 3 < static_cast<double>(x.size())) {
        const auto i = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(i);
        const double p0 = i > 0 ? x[i - 1] : x[i], p1 = x[i], p2 = x[i + 1], p3 = x[i + 2];
        // Catmull-Rom cubic through p0 to p3 at fraction f between p1 and p2: f = 0 gives p1 and f
        // = 1 gives p2, so the curve passes through the samples.
        y.push_back(p1 + 0.5 * f *
                             (p2 - p0 +
                              f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0))));
        // The instantaneous speed is the base speed times sinusoidal wow and flutter, with `time`
        // counted in seconds of output.
        double speed = how.speed * (1 + how.wow * std::sin(2 * kPi * how.wowHz * time) +
                                    how.flutter * std::sin(2 * kPi * how.flutterHz * time));
        for (const Degradation::SpeedChange& c : how.speedChanges) {
            constexpr double kReach = 0.05;  // seconds a motor takes to get to a new speed
            // Ramps linearly from 0 to 1 over kReach seconds once `since` passes 0, so a change 25
            // ms in is half applied.
            const auto toward = [&](double since) { return std::clamp(since / kReach, 0.0, 1.0); };
            double part = toward(time - c.at);
            // A change with a length ramps back out after it: the second ramp cancels the first,
            // and part returns to 0.
            if (c.length) part -= toward(time - c.at - *c.length);
            // Each change multiplies the speed, and several compound: factor 1.2, fully reached,
            // turns speed 1.0 into 1.2.
            speed *= 1 + (c.factor - 1) * part;
        }
        // Stepping by step × speed reads the input faster when speed exceeds 1, which shortens the
        // output.
        at += step * speed;
        time += 1.0 / rate;
    }
    if (how.azimuthMs > 0) {
        // The delay in output samples can be fractional: 2 ms at 44100 Hz is 88.2, so whole = 88
        // and part = 0.2.
        const auto lag = static_cast<double>(rate) * how.azimuthMs / 1000;
        const auto whole = static_cast<std::size_t>(lag);
        const double part = lag - static_cast<double>(whole);
        std::vector<double> late(y.size(), 0.0);
        // Starting at whole + 1 keeps y[i - whole - 1] in range, so the delayed copy's first whole
        // + 1 samples stay silent. Linear interpolation between the two neighbours gives the
        // fractional part of the delay.
        for (std::size_t i = whole + 1; i < y.size(); ++i)
            late[i] = (1 - part) * y[i - whole] + part * y[i - whole - 1];
        // Averaging the direct and delayed copies keeps the level no higher than before, while the
        // frequencies at which they cancel drop out.
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = (y[i] + late[i]) / 2;
    }
    for (double& v : y) v *= how.level;
    if (how.clicksPerSecond > 0) {
        double peak = 0;
        for (const double v : y) peak = std::max(peak, std::abs(v));
        // Clicks draw from a generator seeded with seed + 1000, apart from the noise generator
        // below, which is seeded with seed.
        std::mt19937 random(how.seed + 1000);
        // Exponential gaps place the clicks as a Poisson process whose mean rate is
        // clicksPerSecond.
        std::exponential_distribution<double> gap(how.clicksPerSecond);
        std::uniform_int_distribution<int> sign(0, 1);
        // The + 2 keeps i + 1 inside y. Clicks land before the delay is inserted, so they shift
        // along with the signal.
        for (double t = gap(random); t * rate + 2 < static_cast<double>(y.size());
             t += gap(random)) {
            const auto i = static_cast<std::size_t>(t * rate);
            // The size is relative to the peak after level: clickLevel 0.5 gives spikes half the
            // loudest sample. The opposite half-spike on the next sample makes each click a short
            // two-sided pulse.
            const double spike = (sign(random) ? 1 : -1) * how.clickLevel * peak;
            y[i] += spike;
            y[i + 1] -= spike / 2;
        }
    }
    // The leading silence goes in after the clicks but before the dropouts, so dropout times count
    // from the start of the output, delay included.
    y.insert(y.begin(), static_cast<std::size_t>(std::lround(how.delay * rate)), 0.0);
    for (const auto& [second, length] : how.dropouts) {
        const auto from = static_cast<std::size_t>(second * rate);
        // `to` is capped at the end of y; a dropout that starts at or past the end leaves an empty
        // range and changes nothing.
        const auto to = std::min(y.size(), static_cast<std::size_t>((second + length) * rate));
        for (std::size_t i = from; i < to; ++i) y[i] = 0;
    }
    if (how.snr) {
        // The noise's power in the 1-4 kHz band against the signal's there, the signal's
        // measured where it sounds (its silences left out).
        std::mt19937 random(how.seed);
        // The noise comes from a generator seeded with seed, so the same Degradation gives the
        // same noise every time.
        std::normal_distribution<double> normal;
        std::vector<double> noise(y.size());
        double b0 = 0, b1 = 0, b2 = 0;
        for (double& n : noise) {
            const double w = normal(random);
            if (how.pink) {  // Paul Kellet's economy filter
                b0 = 0.99765 * b0 + w * 0.0990460;
                b1 = 0.96300 * b1 + w * 0.2965164;
                b2 = 0.57000 * b2 + w * 1.0526913;
                // Three leaky integrators with different decay rates are summed with some of the
                // white sample, approximating a 1/f spectrum.
                n = b0 + b1 + b2 + w * 0.1848;
            } else {
                n = w;
            }
        }
        // The signal's 1-4 kHz band is taken with the same filters as the noise's below, so both
        // powers are measured over the same band.
        const std::vector<double> band = filtered(y, rate, 1000, 4000);
        // The signal's power over its loud stretches: a window's power against its largest.
        double signalPower = 0;
        std::size_t windows = 0;
        // Windows of 20 ms (rate / 50) are 882 samples at 44100 Hz; a partial window left at the
        // end is not measured.
        const std::size_t w = static_cast<std::size_t>(rate) / 50;
        double loudest = 0;
        std::vector<double> powers;
        for (std::size_t i = 0; i + w <= band.size(); i += w) {
            double p = 0;
            for (std::size_t k = i; k < i + w; ++k) p += band[k] * band[k];
            powers.push_back(p / static_cast<double>(w));
            loudest = std::max(loudest, powers.back());
        }
        // Only windows above a tenth of the loudest (within 10 dB of it) count, so silences and
        // dropouts do not lower the measured signal power.
        for (const double p : powers)
            if (p > loudest / 10) {
                signalPower += p;
                ++windows;
            }
        // The max with 1 avoids dividing by zero when no window counts, for example a signal
        // shorter than one window; signalPower then stays 0.
        signalPower /= static_cast<double>(std::max<std::size_t>(windows, 1));
        const double noisePower = power(filtered(noise, rate, 1000, 4000));
        // Amplitude scale that sets the noise's band power to the signal's divided by 10^(snr/10):
        // at 20 dB the noise power is a hundredth of the signal's, so scale is the square root of
        // that power ratio.
        const double scale = std::sqrt(signalPower / noisePower / std::pow(10.0, *how.snr / 10));
        for (std::size_t i = 0; i < y.size(); ++i) y[i] += scale * noise[i];
    }
    // Per sample, inversion comes first, then clipping, then the DC offset, so the offset shifts
    // the clipped wave and is never clipped itself.
    for (double& v : y) {
        if (how.invert) v = -v;
        // clip 0.5 caps samples at +0.5, and unless clipOneSide is set also floors them at -0.5.
        if (how.clip) v = std::min(v, *how.clip);
        if (how.clip && !how.clipOneSide) v = std::max(v, -*how.clip);
        v += how.dc;
    }
    return y;
}

// The frame count comes from the first channel, and each channel is read up to that length;
// samples are written interleaved, one frame after another.
std::vector<std::uint8_t> wavFile(const std::vector<std::vector<double>>& channels,
                                  const WavLayout& layout) {
    using E = WavLayout::Encoding;
    // Bytes per sample: 1, 2 or 3, or 4 for both Signed32 and Float32.
    const int bytes = layout.encoding == E::Unsigned8  ? 1
                      : layout.encoding == E::Signed16 ? 2
                      : layout.encoding == E::Signed24 ? 3
                                                       : 4;
    const auto count = static_cast<std::uint32_t>(channels.size());
    const std::size_t frames = channels[0].size();
    const auto data =
        static_cast<std::uint32_t>(frames * count * static_cast<std::uint32_t>(bytes));
    // Format code 3 marks IEEE float and 1 integer PCM.
    const std::uint16_t code = layout.encoding == E::Float32 ? 3 : 1;
    std::vector<std::uint8_t> w;
    // 68 is the longest header: 12 bytes of RIFF, 8 plus 40 of extensible fmt chunk, and 8 of data
    // chunk header.
    w.reserve(68 + data);
    const auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(four[i]));
    };
    const std::uint32_t fmtSize = layout.extensible ? 40 : 16;
    text("RIFF");
    // The RIFF size counts everything after these eight bytes: "WAVE", the fmt chunk's header and
    // body, then the data chunk's header and samples.
    little(w, 4 + 8 + fmtSize + 8 + data, 4);
    text("WAVE");
    text("fmt ");
    little(w, fmtSize, 4);
    // An extensible file puts 0xFFFE here and carries the real format code in its extension.
    little(w, layout.extensible ? 0xFFFE : code, 2);
    little(w, count, 2);
    little(w, static_cast<std::uint32_t>(layout.rate), 4);
    // Byte rate, then block align on the next field: stereo 16-bit at 44100 Hz gives 176400 and 4.
    little(w, static_cast<std::uint32_t>(layout.rate) * count * static_cast<std::uint32_t>(bytes),
           4);
    little(w, count * static_cast<std::uint32_t>(bytes), 2);
    little(w, static_cast<std::uint32_t>(bytes * 8), 2);
    if (layout.extensible) {
        // Extension size 22, then valid bits per sample, the channel mask, and a 16-byte subformat
        // whose first two bytes are the format code.
        little(w, 22, 2);
        little(w, static_cast<std::uint32_t>(bytes * 8), 2);
        little(w, count == 1 ? 4 : 3, 4);  // front centre; front left and right
        little(w, code, 2);
        const std::uint8_t guid[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        w.insert(w.end(), guid, guid + 14);
    }
    text("data");
    little(w, data, 4);
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& c : channels) {
            // Clamped to [-1, 1] for the integer encodings; Float32 below writes c[i] without the
            // clamp.
            const double v = std::clamp(c[i], -1.0, 1.0);
            switch (layout.encoding) {
                case E::Unsigned8:
                    w.push_back(static_cast<std::uint8_t>(
                        std::clamp(std::lround(v * 128 + 128), 0L, 255L)));
                    break;
                case E::Signed16:
                    little(w,
                           static_cast<std::uint32_t>(
                               std::clamp(std::lround(v * 32768), -32768L, 32767L)),
                           2);
                    break;
                case E::Signed24:
                    little(w,
                           static_cast<std::uint32_t>(
                               std::clamp(std::lround(v * 8388608), -8388608L, 8388607L)),
                           3);
                    break;
                case E::Signed32:
                    little(w,
                           static_cast<std::uint32_t>(static_cast<std::int32_t>(
                               std::clamp(v * 2147483648.0, -2147483648.0, 2147483647.0))),
                           4);
                    break;
                case E::Float32: {
                    const auto f = static_cast<float>(c[i]);
                    std::uint32_t u;
                    // memcpy moves the float's bit pattern into an integer without breaking
                    // aliasing rules; it is then written low byte first.
                    std::memcpy(&u, &f, 4);
                    little(w, u, 4);
                    break;
                }
            }
        }
    return w;
}

std::vector<std::uint8_t> casOf(const TapeProgram& p) {
    // Worked through for a 1000-byte program: length 1144, so b[2] = 1144 / 128 = 8, b[3] = 0 and
    // b[4] = 1144 % 128 = 120; every byte not set here stays 0.
    const std::size_t length = 144 + p.bytes.size();
    std::vector<std::uint8_t> b(length, 0);
    b[0] = 0x11;
    b[2] = static_cast<std::uint8_t>(length / 128 % 256);
    b[3] = static_cast<std::uint8_t>(length / 128 / 256);
    b[4] = static_cast<std::uint8_t>(length % 128);
    b[129] = p.type;
    // Program length in two bytes, low first: 1000 gives 0xE8 and then 0x03.
    b[130] = static_cast<std::uint8_t>(p.bytes.size() % 256);
    b[131] = static_cast<std::uint8_t>(p.bytes.size() / 256);
    b[132] = p.autorun;
    std::copy(p.bytes.begin(), p.bytes.end(), b.begin() + 144);
    return b;
}

// Adds up durations in seconds: each tone stretch as its cycle count over the tone's frequency in
// Hz, and each bit at its own frequency (2577 Hz for a one, 1812 Hz for a zero).
double sectorMiddle(const TapeProgram& p, int sector) {
    // The silence, the header block's lead, sync, bytes and trail, the pause, the data block's
    // lead and sync, then the data block's bits up to that sector's middle.
    const auto bits = [](std::span<const std::uint8_t> bytes) {
        double s = 0;
        for (const std::uint8_t b : bytes)
            for (int i = 0; i < 8; ++i) s += (b >> i) & 1 ? 1.0 / 2577 : 1.0 / 1812;
        return s;
    };
    const std::vector<std::uint8_t> data = dataBlock(p);
    // Byte offset of the sector's middle within the data block: sector 1 gives 136 and sector 2
    // gives 397.
    const std::size_t middle = 6 + static_cast<std::size_t>(sector - 1) * 261 + 130;
    return 0.5 + 10240.0 / 2128 + 1.0 / 1359 + bits(headerBlock(p)) + 5.0 / 2128 + 1.0 +
           5120.0 / 2128 + 1.0 / 1359 + bits(std::span(data).first(std::min(middle, data.size())));
}

}  // namespace vorlind::test
