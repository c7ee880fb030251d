// The SOUND stream of theme files and the WAVE files sounds come from: the
// exact layout, and every length and format field checked before use.

#include "documents/wave_sound.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Encodes small PCM sounds as a SOUND stream or a WAVE file and reads them back, then damages one
// field at a time and expects a refusal. three_samples() is the common small input, and put_u16()
// and put_u32() overwrite fields at fixed byte offsets. A SOUND stream is 32 header bytes, 18
// format bytes and then the samples; in the WAVE files written here the format starts at byte 20
// and the samples at 44.
WaveSound three_samples()
{
    WaveSound sound;
    sound.format = WaveFormat::pcm(1, 8000, 8);
    sound.samples = QByteArray("\x10\x80\xf0", 3);
    return sound;
}

void put_u16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    // The type of value decides how many bytes are written, so it must stay 16 bits wide. The
    // caller must make sure that the field lies inside the array.
    qToLittleEndian(value, bytes.data() + at);
}

void put_u32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    qToLittleEndian(value, bytes.data() + at);
}

TEST(SoundStream, LaysOutHeaderFormatAndSamples)
{
    WaveSound sound = three_samples();
    sound.header[0] = 0xdeadbeef; // a pointer of the recording program
    sound.header[2] = 3;
    sound.header[4] = 2;
    const QByteArray stream = encode_sound_stream(sound);
    // 32 header bytes, 18 format bytes and 3 samples make 53.
    ASSERT_EQ(stream.size(), 53);
    // The pointer set above must not reach the file.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(stream.constData()), 0u);
    // The test never sets header[1]; the encoder fills in the length from the samples.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(stream.constData() + 4), 3u);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(stream.constData() + 8), 3u);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(stream.constData() + 16), 2u);
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(stream.constData() + 32), 1u); // PCM
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(stream.constData() + 34), 1u);
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(stream.constData() + 36), 8000u);
    // Block align is channels times bytes per sample, here 1 * 8 / 8 = 1.
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(stream.constData() + 44), 1u);
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(stream.constData() + 46), 8u);
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(stream.constData() + 48), 0u);
    EXPECT_EQ(stream.mid(50), sound.samples);

    const Expected<WaveSound> back = decode_sound_stream(stream);
    ASSERT_TRUE(back) << back.message().toStdString();
    EXPECT_EQ(back->samples, sound.samples);
    EXPECT_EQ(back->format, sound.format);
    EXPECT_EQ(back->header[2], 3u);
    // Streams are compared instead of sounds, because header[0] was cleared on encoding and no
    // longer equals the original.
    EXPECT_EQ(encode_sound_stream(*back), stream);
}

TEST(SoundStream, RefusesStreamsWhoseFieldsDoNotHold)
{
    const QByteArray good = encode_sound_stream(three_samples());
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> spoil;
    };
    // Each case spoils one thing in a fresh copy, so the other fields cannot cause the refusal.
    // The cuts fall inside the header (20 of 32), inside the format (40 of 50) and one byte before
    // the end (52 of 53).
    const std::vector<Case> cases{
        {"no header", [](QByteArray& b) { b.truncate(20); }},
        {"no format", [](QByteArray& b) { b.truncate(40); }},
        {"one sample short", [](QByteArray& b) { b.truncate(52); }},
        {"length of 4 GiB", [](QByteArray& b) { put_u32(b, 4, 0xffffffffu); }},
        {"not PCM", [](QByteArray& b) { put_u16(b, 32, 3); }},
        {"no channels", [](QByteArray& b) { put_u16(b, 34, 0); }},
        {"nine channels", [](QByteArray& b) { put_u16(b, 34, 9); }},
        {"12-bit samples", [](QByteArray& b) { put_u16(b, 46, 12); }},
        {"block align off", [](QByteArray& b) { put_u16(b, 44, 2); }},
        {"rate 0", [](QByteArray& b) { put_u32(b, 36, 0); }},
        {"rate too high", [](QByteArray& b) { put_u32(b, 36, 500000); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.spoil(bytes);
        EXPECT_FALSE(decode_sound_stream(bytes)) << c.what;
    }
    // Bytes after the samples are ignored.
    EXPECT_TRUE(decode_sound_stream(good + "junk"));
}

TEST(WaveFile, ReadsPcmAndKeepsOnlyTheFirstSixteenFormatBytes)
{
    WaveSound stereo;
    stereo.format = WaveFormat::pcm(2, 22050, 16);
    stereo.samples = QByteArray(400, '\x05');
    const QByteArray file = write_wav(stereo);
    const Expected<WaveSound> read = read_wav(file);
    ASSERT_TRUE(read) << read.message().toStdString();
    EXPECT_EQ(read->format, stereo.format);
    EXPECT_EQ(read->samples, stereo.samples);

    // An 18-byte fmt chunk with an extra size, an odd chunk with its pad byte
    // before the samples: stored with extra size 0.
    QByteArray odd("RIFF\0\0\0\0WAVE", 12);
    odd += QByteArray("fmt \x12\0\0\0", 8);
    // Skips the 12-byte RIFF header and the 8-byte chunk header to get the 16 plain format bytes.
    QByteArray fmt = write_wav(three_samples()).mid(20, 16);
    odd += fmt + QByteArray("\x00\x00", 2);
    // Chunks start at even offsets, so the 3 data bytes are followed by a pad byte that the size
    // does not count. A reader that ignored it would miss the data chunk.
    odd += QByteArray("LIST\x03\0\0\0abc\0", 12);
    odd += QByteArray("data\x03\0\0\0", 8) + three_samples().samples + QByteArray(1, '\0');
    const Expected<WaveSound> from_odd = read_wav(odd);
    ASSERT_TRUE(from_odd) << from_odd.message().toStdString();
    EXPECT_EQ(from_odd->format.extra_size, 0);
    EXPECT_EQ(from_odd->samples, three_samples().samples);
}

TEST(WaveFile, RefusesWhatIsNotAUsablePcmWave)
{
    const QByteArray good = write_wav(three_samples());
    QByteArray float_tag = good;
    put_u16(float_tag, 20, 3);
    QByteArray data_past_end = good;
    put_u32(data_past_end, 40, 1000);
    QByteArray claims_4_gib = good;
    // In 32-bit arithmetic 44 + 0xfffffff0 wraps to 28, which would seem to lie inside the file.
    put_u32(claims_4_gib, 40, 0xfffffff0u);
    QByteArray short_fmt = good;
    put_u32(short_fmt, 16, 8);
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"text", QByteArray("this is not a sound at all")},
        {"RIFF of another form", QByteArray("RIFF\x04\0\0\0AVI ", 12)},
        {"float samples", float_tag},
        {"data past the end", data_past_end},
        {"data of 4 GiB", claims_4_gib},
        {"format cut short", short_fmt},
        {"no data chunk", good.left(36)},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(read_wav(bytes)) << what;
}

TEST(WaveFile, ToneIsAUsableSound)
{
    const WaveSound tone = make_tone(440, 250);
    EXPECT_EQ(tone.samples.size(), 2000);
    EXPECT_TRUE(tone.format.check());
    EXPECT_NEAR(tone.seconds(), 0.25, 1e-9);
    // Unsigned 8-bit PCM has its silence at 128. The cast is needed because a signed char would
    // read this byte as -128.
    EXPECT_EQ(static_cast<unsigned char>(tone.samples.front()), 128); // soft start
}

} // namespace
} // namespace tessary
