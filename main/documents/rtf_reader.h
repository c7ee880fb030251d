#pragma once
// Reads RTF as written by rich-edit controls (and by write_rtf) into the
// neutral rich-text model: paragraphs, alignment, bold, italic, underline,
// size, colour and font family. Pictures, objects and other destinations are
// skipped; of fields and objects only the shown result is kept.

#include "documents/rich_text.h"

#include <QByteArray>

#include <optional>

namespace tessary {

// Nothing when the bytes do not start an RTF group or nest deeper than
// rtf_max_depth groups.
std::optional<RichDoc> read_rtf(const QByteArray& rtf);

inline constexpr int rtf_max_depth = 512;

} // namespace tessary
