#pragma once
// Stored single-byte texts (model, entity, rule and history files) are
// written in windows-1253 when the text fits it, else in UTF-8; they are read
// as UTF-8 when the bytes are valid UTF-8, else as windows-1253. No character
// is ever lost either way.

#include <QByteArray>
#include <QString>

namespace tessary {

QString decode_stored_text(const QByteArray& bytes);
QByteArray encode_stored_text(const QString& text);

// True when every character of `text` has a windows-1253 code.
bool fits_windows_1253(const QString& text);

} // namespace tessary
