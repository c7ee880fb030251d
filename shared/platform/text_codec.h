#pragma once
// Stored single-byte texts (model, entity, rule and history files) are
// written in windows-1253 when the text fits it, else in UTF-8. A text that
// fits windows-1253 but whose windows-1253 bytes also read as UTF-8 is
// written in UTF-8, so that our own files are never ambiguous.
//
// Reading: bytes that are not valid UTF-8 are windows-1253. Bytes that are
// valid UTF-8 are UTF-8, unless that gives characters outside the scripts
// our users write while windows-1253 gives only such characters: files made
// on Windows hold windows-1253 texts such as "Ω·m" (D9 B7 6D) that UTF-8
// would read as an Arabic letter and "m".

#include <QByteArray>
#include <QString>

namespace tessary {

QString decode_stored_text(const QByteArray& bytes);
QByteArray encode_stored_text(const QString& text);

// True when every character of `text` has a windows-1253 code.
bool fits_windows_1253(const QString& text);

// The windows-1253 reading of `bytes`. A byte without a character there
// (0x81, 0xAA, 0xD2, 0xFF …) reads as U+F700 + byte, a private character
// that is written back as that byte: every stored text reads back as it was.
QString decode_windows_1253(const QByteArray& bytes);

// True when `text` holds such a private character: a byte that stood for
// nothing, where a reader that wants real text may refuse the file.
bool holds_bytes_without_character(const QString& text);

} // namespace tessary
