#pragma once
// Writes a rich-text document as RTF in the style of the Windows rich-edit
// control, so that Windows readers accept what we write: a Greek (cp1253)
// font table, a colour table, one \pard ... \par per paragraph, characters
// beyond ASCII as \'hh when cp1253 has them and \uN? otherwise.

#include "documents/rich_text.h"

#include <QByteArray>

namespace tessary {

QByteArray write_rtf(const RichDoc& doc);

} // namespace tessary
