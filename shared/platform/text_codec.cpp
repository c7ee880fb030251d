#include "platform/text_codec.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace tessary {

namespace {

constexpr char16_t none = 0xFFFD;

// Bytes 0x80..0xFF of windows-1253; bytes 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 128> upper_half{// 0x80
    0x20AC, none, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, none, 0x2030, none, 0x2039, none, none, none, none,
    // 0x90
    none, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, none, 0x2122, none, 0x203A, none, none, none, none,
    // 0xA0
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, none, 0x00AB, 0x00AC, 0x00AD,
    0x00AE, 0x2015,
    // 0xB0
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD,
    0x038E, 0x038F,
    // 0xC0
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D,
    0x039E, 0x039F,
    // 0xD0
    0x03A0, 0x03A1, none, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD,
    0x03AE, 0x03AF,
    // 0xE0
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
    0x03BE, 0x03BF,
    // 0xF0
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD,
    0x03CE, none};

// A byte that windows-1253 has no character for reads as a character of
// the Private Use Area, so that it is written back as the same byte.
constexpr char16_t private_base = 0xF700;

char16_t byte_character(unsigned char b)
{
    if (b < 0x80)
        return b;
    const char16_t c = upper_half[b - 0x80];
    return c == none ? char16_t(private_base + b) : c;
}

bool is_private_byte(char16_t c)
{
    return c >= private_base + 0x80 && c <= private_base + 0xFF && upper_half[c - private_base - 0x80] == none;
}

// The byte of a character in windows-1253; -1 when it has none.
int windows_1253_byte(char16_t c)
{
    if (c < 0x80) {
        return c;
    }
    if (c == none) {
        return -1;
    }
    if (is_private_byte(c)) {
        return c - private_base;
    }
    // Greek letters sit at a fixed offset; the rest is a short search.
    if (c >= 0x0390 && c <= 0x03CE && c != 0x03A2) {
        return c - 0x0390 + 0xC0;
    }
    for (size_t i = 0; i < upper_half.size(); ++i) {
        if (upper_half[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// The scripts our users write: Basic Latin, Latin-1 Supplement (without its
// control characters), the windows-1253 letter ƒ, Greek and Coptic, and
// punctuation and common symbols (General Punctuation up to the
// mathematical operators: ‰, €, ™, Ω, arrows, ≤). Latin Extended-A is left
// out: its letters come from windows-1253 Greek capitals followed by an
// accented capital ("ΔΌ" is C4 BC, which UTF-8 reads as "ļ").
bool in_our_scripts(char16_t c)
{
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || c == 0x0192 || (c >= 0x0370 && c <= 0x03FF)
        || (c >= 0x2000 && c <= 0x22FF);
}

bool all_in_our_scripts(const QString& text)
{
    for (const QChar c : text) {
        if (!in_our_scripts(c.unicode())) {
            return false;
        }
    }
    return true;
}

bool is_ascii(const QByteArray& bytes)
{
    for (const char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

QString decode_windows_1253(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(byte_character(u));
    }
    return text;
}

QString decode_stored_text(const QByteArray& bytes)
{
    if (is_ascii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    // Stateless: a lead byte at the very end is an error, not a sequence
    // waiting for more input (which would silently drop the last character).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return decode_windows_1253(bytes);
    }
    if (all_in_our_scripts(text)) {
        return text;
    }
    QString windows = decode_windows_1253(bytes);
    if (all_in_our_scripts(windows)) {
        return windows;
    }
    return text;
}

bool holds_bytes_without_character(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return is_private_byte(c.unicode()); });
}

bool fits_windows_1253(const QString& text)
{
    for (const QChar c : text) {
        if (windows_1253_byte(c.unicode()) < 0) {
            return false;
        }
    }
    return true;
}

QByteArray encode_stored_text(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int b = windows_1253_byte(c.unicode());
        if (b < 0) {
            return text.toUtf8();
        }
        bytes.append(static_cast<char>(b));
    }
    if (!is_ascii(bytes)) {
        // Bytes that are valid UTF-8 too would read back as UTF-8: write the
        // text in UTF-8, which reads back as itself.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        // decode() converts only when its result is taken.
        const QString as_utf8 = utf8.decode(bytes);
        Q_UNUSED(as_utf8);
        if (!utf8.hasError()) {
            return text.toUtf8();
        }
    }
    return bytes;
}

} // namespace tessary
