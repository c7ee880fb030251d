#include "platform/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tessary {

namespace {

constexpr const char* single_byte_code_page = "windows-1253";

} // namespace

QString decode_stored_text(const QByteArray& bytes)
{
    // Stateless: a lead byte at the very end is an error, not a sequence
    // waiting for more input (which would silently drop the last character).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder decoder(single_byte_code_page);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

bool fits_windows_1253(const QString& text)
{
    QStringEncoder encoder(single_byte_code_page);
    if (!encoder.isValid())
        return false;
    const QByteArray encoded = encoder.encode(text);
    Q_UNUSED(encoded);
    return !encoder.hasError();
}

QByteArray encode_stored_text(const QString& text)
{
    QStringEncoder encoder(single_byte_code_page);
    if (encoder.isValid()) {
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError())
            return bytes;
    }
    return text.toUtf8();
}

} // namespace tessary
