/*
 * Converts a PCM sound between a WaveSound in memory, the little-endian "SOUND" stream and a
 * RIFF/WAVE file, and can synthesise a tone. The decoders compare lengths with the bytes at hand
 * before slicing and pass the format to WaveFormat::check before returning a sound. The encoders
 * write the format fields as given, without checking them. The small reading helpers rely on their
 * callers for bounds.
 */
#include "documents/wave_sound.h"

#include "platform/log.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace tessary {

namespace {

std::uint16_t u16_at(QByteArrayView bytes, qsizetype offset)
{
    // The offset need not be aligned, but offset + 2 must not pass the end of bytes; nothing here
    // tests it.
    return qFromLittleEndian<std::uint16_t>(bytes.data() + offset);
}

std::uint32_t u32_at(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.data() + offset);
}

void append_u16(QByteArray& out, std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void append_u32(QByteArray& out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The first 16 bytes of a wave format (the extra size is not read here).
WaveFormat format_at(QByteArrayView bytes, qsizetype offset)
{
    // Needs 16 bytes from offset on, which both callers test first.
    WaveFormat format;
    format.tag = u16_at(bytes, offset);
    format.channels = u16_at(bytes, offset + 2);
    format.samples_per_second = u32_at(bytes, offset + 4);
    format.average_bytes_per_second = u32_at(bytes, offset + 8);
    format.block_align = u16_at(bytes, offset + 12);
    format.bits_per_sample = u16_at(bytes, offset + 14);
    format.extra_size = 0;
    return format;
}

Status bad(const char* what)
{
    return Status::error(ErrorCode::BadFormat, QString::fromLatin1(what));
}

Status wav_failure(ErrorCode code, const char* trace_text, const QString& why)
{
    trace(1, 0, "%s", trace_text);
    trace(1, 0, "Error importing from file");
    return Status::error(code, why);
}

} // namespace

Status WaveFormat::check() const
{
    if (tag != 1)
        return bad("the sound is not PCM");
    if (channels < 1 || channels > 8)
        return bad("the sound has an unusable number of channels");
    if (bits_per_sample != 8 && bits_per_sample != 16 && bits_per_sample != 24 && bits_per_sample != 32)
        return bad("the sound has an unusable sample size");
    // Channels and sample size are in range by now, so the product is at most 8 * 32 / 8 = 32.
    // Stereo at 16 bits needs 2 * 16 / 8 = 4.
    if (block_align != channels * bits_per_sample / 8)
        return bad("the sound's block alignment does not match its channels and sample size");
    if (samples_per_second < 1 || samples_per_second > 384000)
        return bad("the sound has an unusable sample rate");
    return {};
}

WaveFormat WaveFormat::pcm(int channels, int samples_per_second, int bits_per_sample)
{
    WaveFormat format;
    format.channels = static_cast<std::uint16_t>(channels);
    format.samples_per_second = static_cast<std::uint32_t>(samples_per_second);
    format.bits_per_sample = static_cast<std::uint16_t>(bits_per_sample);
    // Two channels at 44100 samples and 16 bits give a block of 4 and an average of 176400 bytes a
    // second. The arguments are narrowed as they come; check() is what judges the result.
    format.block_align = static_cast<std::uint16_t>(channels * bits_per_sample / 8);
    format.average_bytes_per_second = format.samples_per_second * format.block_align;
    return format;
}

double WaveSound::seconds() const
{
    // Uses the rate and block alignment, not the stored average, which check() does not compare
    // with them. In the default format 16000 bytes last 2 seconds; a zero rate or alignment gives
    // 0 instead of a division by zero.
    const double per_second = double(format.samples_per_second) * format.block_align;
    return per_second > 0 ? double(samples.size()) / per_second : 0.0;
}

QByteArray encode_sound_stream(const WaveSound& sound)
{
    QByteArray out;
    out.reserve(wave_header_size + wave_format_size + sound.samples.size());
    // A copy in which fields 0, 1 and 6 are replaced; the other five go out as they were read. The
    // length comes from the samples, so callers need not keep header[1] up to date.
    std::array<std::uint32_t, 8> header = sound.header;
    header[0] = 0; // data pointer
    header[1] = static_cast<std::uint32_t>(sound.samples.size());
    header[6] = 0; // next pointer
    for (const std::uint32_t field : header)
        append_u32(out, field);
    const WaveFormat& f = sound.format;
    append_u16(out, f.tag);
    append_u16(out, f.channels);
    append_u32(out, f.samples_per_second);
    append_u32(out, f.average_bytes_per_second);
    append_u16(out, f.block_align);
    append_u16(out, f.bits_per_sample);
    append_u16(out, 0);
    out += sound.samples;
    return out;
}

Expected<WaveSound> decode_sound_stream(QByteArrayView stream)
{
    trace(0, 0, "Load Sound From Stream");
    if (stream.size() < wave_header_size) {
        trace(1, 0, "Failed to retreive WAVEHDR");
        return bad("the sound's header is cut short");
    }
    WaveSound sound;
    for (qsizetype i = 0; i < 8; ++i)
        sound.header[static_cast<std::size_t>(i)] = u32_at(stream, i * 4);
    // Pointers of the program that recorded it.
    sound.header[0] = 0;
    sound.header[6] = 0;
    if (stream.size() < wave_header_size + wave_format_size) {
        trace(1, 0, "Failed to retreive WAVEFORMAT");
        return bad("the sound's format is cut short");
    }
    sound.format = format_at(stream, wave_header_size);
    sound.format.extra_size = u16_at(stream, wave_header_size + 16);
    // Held in 64 bits, so a claimed length near 4 GiB stays positive in the comparison below.
    const qint64 length = sound.header[1];
    const qint64 available = stream.size() - wave_header_size - wave_format_size;
    // The slice below needs length <= available. A 60-byte stream has 60 - 32 - 18 = 10 bytes
    // available: a length of 12 is refused, while 8 is accepted and the last 2 bytes are ignored.
    if (length > available || length > max_sound_bytes) {
        trace(1, 0, "Failed to retreive sample data");
        return Status::error(ErrorCode::TooLarge, QStringLiteral("the sound claims more bytes than it holds"));
    }
    if (Status format_ok = sound.format.check(); !format_ok) {
        trace(1, 0, "%s", qUtf8Printable(format_ok.message()));
        return format_ok;
    }
    sound.format.extra_size = 0;
    sound.samples = stream.sliced(wave_header_size + wave_format_size, length).toByteArray();
    trace(0, 0, "Sound loaded ok!");
    return sound;
}

Expected<WaveSound> read_wav(QByteArrayView file)
{
    if (file.size() > max_sound_bytes)
        return wav_failure(ErrorCode::TooLarge, "L_ERROR_NO_MEM", QStringLiteral("the sound file is too large"));
    // The size test comes first because first() and sliced() need those bytes to exist.
    if (file.size() < 12 || file.first(4) != "RIFF" || file.sliced(8, 4) != "WAVE")
        return wav_failure(ErrorCode::BadFormat, "L_ERROR_BAD_FORMAT", QStringLiteral("the file is not a WAVE file"));
    // The RIFF size may be wrong in files from careless writers; the chunks
    // are walked up to the real end of the file either way.
    std::optional<WaveFormat> format;
    std::optional<QByteArray> samples;
    qsizetype at = 12;
    // A chunk header takes 8 bytes. The loop stops once both parts are found, so chunks after them
    // are not looked at. The two may come in either order, and other chunks are stepped over.
    while (at + 8 <= file.size() && !(format && samples)) {
        const QByteArrayView id = file.sliced(at, 4);
        const qint64 size = u32_at(file, at + 4);
        const qsizetype body = at + 8;
        // body is at most file.size() here, so the difference is not negative, and no unchecked
        // size is added to an offset.
        if (size > file.size() - body)
            return wav_failure(
                ErrorCode::ReadFailed, "L_ERROR_CANNOT_READ", QStringLiteral("a part of the sound file is cut short"));
        if (id == "fmt ") {
            // A longer format chunk is accepted: its first 16 bytes are read and the rest is
            // skipped with the chunk.
            if (size < 16)
                return wav_failure(
                    ErrorCode::BadFormat, "L_ERROR_BAD_FORMAT", QStringLiteral("the sound's format is cut short"));
            format = format_at(file, body);
            if (format->tag != 1)
                return wav_failure(ErrorCode::BadFormat, "L_ERROR_BAD_FORMAT", QStringLiteral("the sound is not PCM"));
        } else if (id == "data") {
            samples = file.sliced(body, size).toByteArray();
        }
        // The pad byte is not counted in the chunk's size. A 5-byte chunk at 12 has its body at
        // 20, and the next chunk starts at 20 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }
    if (!format || !samples)
        return wav_failure(
            ErrorCode::BadFormat, "L_ERROR_BAD_FORMAT", QStringLiteral("the sound file has no format or no samples"));
    if (Status format_ok = format->check(); !format_ok)
        return wav_failure(ErrorCode::BadFormat, "L_ERROR_BAD_FORMAT", format_ok.message());
    WaveSound sound;
    sound.format = *format;
    sound.samples = std::move(*samples);
    trace(0, 0, "ALL OK");
    return sound;
}

QByteArray write_wav(const WaveSound& sound)
{
    const auto data_size = static_cast<std::uint32_t>(sound.samples.size());
    QByteArray out("RIFF");
    // Counts what follows this field: "WAVE", the format chunk's 8 + 16 bytes, the 8-byte data
    // header, the samples and their pad byte. Five bytes of samples give 4 + 8 + 16 + 8 + 5 + 1 =
    // 42, in a file of 50 bytes.
    append_u32(out, 4 + 8 + 16 + 8 + data_size + (data_size & 1));
    out += "WAVEfmt ";
    append_u32(out, 16);
    const WaveFormat& f = sound.format;
    append_u16(out, f.tag);
    append_u16(out, f.channels);
    append_u32(out, f.samples_per_second);
    append_u32(out, f.average_bytes_per_second);
    append_u16(out, f.block_align);
    append_u16(out, f.bits_per_sample);
    out += "data";
    // The chunk's own size leaves out the pad byte added below.
    append_u32(out, data_size);
    out += sound.samples;
    if (data_size & 1)
        out += '\0';
    return out;
}

WaveSound make_tone(double frequency, int milliseconds, int samples_per_second)
{
    WaveSound sound;
    sound.format = WaveFormat::pcm(1, samples_per_second, 8);
    const int count = samples_per_second * milliseconds / 1000;
    // A fiftieth of a second, 160 samples at 8000. The minimum of 1 keeps rates below 50 from
    // dividing by zero.
    const int fade = std::max(1, samples_per_second / 50);
    sound.samples.resize(count);
    for (int i = 0; i < count; ++i) {
        // Climbs from 0 at the first sample to 1 after fade samples and returns to 0 at the last,
        // so the tone does not click. A tone shorter than two fades stays below 1.
        const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        const double value = std::sin(2 * std::numbers::pi * frequency * i / samples_per_second);
        // 8-bit PCM is unsigned with silence at 128, so the samples stay within 28 to 228.
        sound.samples[i] = static_cast<char>(static_cast<std::uint8_t>(std::lround(128 + 100 * envelope * value)));
    }
    return sound;
}

} // namespace tessary
