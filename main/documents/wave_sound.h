#pragma once
// One PCM sound of a theme of study, and its two byte forms: the "SOUND"
// stream of a theme file (a 32-byte wave header, an 18-byte wave format, then
// the samples) and the RIFF/WAVE file that sounds are imported from. Every
// length read from either form is checked against the bytes present.

#include "platform/status.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace tessary {

inline constexpr qsizetype wave_header_size = 32;
inline constexpr qsizetype wave_format_size = 18;
// Themes hold a short spoken problem; nothing near this size.
inline constexpr qint64 max_sound_bytes = 64 * 1024 * 1024;

struct WaveFormat {
    std::uint16_t tag = 1; // 1: PCM, the only format accepted
    std::uint16_t channels = 1;
    std::uint32_t samples_per_second = 8000;
    std::uint32_t average_bytes_per_second = 8000;
    std::uint16_t block_align = 1;
    std::uint16_t bits_per_sample = 8;
    std::uint16_t extra_size = 0;

    // PCM of 1-8 channels, 8/16/24/32 bits, 1-384000 samples a second, with
    // the block alignment those give; the failure names what is wrong.
    Status check() const;
    static WaveFormat pcm(int channels, int samples_per_second, int bits_per_sample);
    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

struct WaveSound {
    // The header's fields other than the buffer length (offset 4) mean
    // nothing outside the program that recorded them; they are kept as read.
    std::array<std::uint32_t, 8> header{};
    WaveFormat format;
    QByteArray samples;

    double seconds() const;
    friend bool operator==(const WaveSound&, const WaveSound&) = default;
};

// The "SOUND" stream: header (data pointer and next pointer written as 0,
// buffer length = the number of samples' bytes), format, samples.
QByteArray encode_sound_stream(const WaveSound& sound);
// Refuses a stream shorter than its header and format, a buffer length
// beyond the stream, and a format check() refuses.
Expected<WaveSound> decode_sound_stream(QByteArrayView stream);

// A RIFF file of form WAVE with a PCM "fmt " chunk and a "data" chunk; chunk
// sizes past the end of the file are refused, odd chunks have a pad byte.
Expected<WaveSound> read_wav(QByteArrayView file);
QByteArray write_wav(const WaveSound& sound);

// A short 8-bit mono tone with soft ends (examples, tests).
WaveSound make_tone(double frequency, int milliseconds, int samples_per_second = 8000);

} // namespace tessary
