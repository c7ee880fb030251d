#pragma once
// The rich-text model on a QTextDocument, both ways: what an editor shows
// and edits, and what the RTF codec reads and writes. Paragraphs become
// blocks with their alignment; runs become fragments with bold, italic,
// underline, point size, colour and family.

#include "documents/rich_text.h"

class QTextDocument;
class QTextCharFormat;

namespace tessary {

// The default look of theme and history texts: Arial 10 pt.
QTextCharFormat default_char_format();

// Replaces the whole content of `document` with `doc`; the undo history and
// the modified flag are reset.
void fill_text_document(QTextDocument& document, const RichDoc& doc);

// The document as the rich-text model; adjacent fragments of the same
// format join into one run.
RichDoc rich_doc_of(const QTextDocument& document);

} // namespace tessary
