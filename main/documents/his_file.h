#pragma once
// ".his" files: a compound file with the one stream "RTFContent". The history
// writer stores its text history there as it is; the history window stores
// the integer 1 (32-bit little-endian) followed by the document as RTF.

#include "documents/rich_text.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessary {

inline constexpr char his_stream_name[] = "RTFContent";

// The stream of a window-form file: 01 00 00 00, then RTF.
QByteArray his_window_stream(const RichDoc& doc);

// The compound file holding `stream` as "RTFContent"; nothing when the
// compound-file library fails.
std::optional<QByteArray> build_his_file(const QByteArray& stream);

// The "RTFContent" stream of a compound file (the name matched without regard
// to case); nothing when the bytes are not such a file.
std::optional<QByteArray> his_stream_of(const QByteArray& file_bytes);

// What the history window shows for a stream: the rest after the first four
// bytes, as RTF when those bytes are the integer 1 and as plain text
// otherwise. Nothing when the stream is shorter than four bytes or its RTF
// cannot be read.
std::optional<RichDoc> his_document_of(const QByteArray& stream);

// Writes `stream` into `path` atomically; returns the error text, empty on
// success.
QString write_his_file(const QString& path, const QByteArray& stream);

// Reads the document of a ".his" file, with the traces of a failed read.
std::optional<RichDoc> read_his_file(const QString& path);

} // namespace tessary
