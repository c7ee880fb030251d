/*
 * Maps the neutral rich text onto Qt's text document and back. Filling turns each paragraph into a
 * block and each run into inserted text; reading walks the blocks and their fragments. Both
 * directions fall back on Arial 10 pt, so a run without a family comes back with Arial named in
 * it.
 */
#include "documents/rich_text_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace tessary {

namespace {

const QString default_family = QStringLiteral("Arial");

// Starts from the default format, so that whatever the run leaves open, its colour or family,
// keeps the default.
QTextCharFormat char_format_of(const RichRun& run)
{
    QTextCharFormat format = default_char_format();
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setFontPointSize(run.half_points / 2.0);
    if (run.colour)
        format.setForeground(QColor(run.colour->red, run.colour->green, run.colour->blue));
    if (!run.family.isEmpty())
        format.setFontFamilies(QStringList{run.family});
    return format;
}

RichRun run_of(const QTextCharFormat& format, const QString& text)
{
    RichRun run;
    run.text = text;
    // Qt knows more weights than the model: DemiBold and anything heavier counts as bold and is
    // set again as plain Bold.
    run.bold = format.fontWeight() >= QFont::DemiBold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    // Sizes round to the nearest half point, 10.5 pt giving 21, and never fall below 1. A fragment
    // without a point size counts as 10 pt, that is 20.
    const double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 10.0;
    run.half_points = std::max(1, static_cast<int>(std::lround(points * 2)));
    // A missing or empty brush means the automatic colour, which must not turn into an explicit
    // black.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        const QColor colour = format.foreground().color();
        run.colour = RgbColour{colour.red(), colour.green(), colour.blue()};
    }
    const QVariant families = format.property(QTextFormat::FontFamilies);
    const QStringList names = families.toStringList();
    run.family = names.isEmpty() ? default_family : names.first();
    return run;
}

Qt::Alignment qt_alignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        // AlignAbsolute keeps left and right as named; without it Qt mirrors them in right-to-left
        // paragraphs.
        return Qt::AlignRight | Qt::AlignAbsolute;
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Justify:
        return Qt::AlignJustify;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

Alignment alignment_of(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return Alignment::Right;
    if (alignment & Qt::AlignHCenter)
        return Alignment::Centre;
    if (alignment & Qt::AlignJustify)
        return Alignment::Justify;
    return Alignment::Left;
}

} // namespace

QTextCharFormat default_char_format()
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{default_family});
    format.setFontPointSize(10.0);
    format.setFontWeight(QFont::Normal);
    return format;
}

void fill_text_document(QTextDocument& document, const RichDoc& doc)
{
    // Off while filling, so that the inserts do not become steps the user could undo; switching it
    // off also discards the old history.
    document.setUndoRedoEnabled(false);
    document.clear();
    QFont font(default_family);
    font.setPointSizeF(10.0);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    bool first = true;
    for (const RichParagraph& paragraph : doc.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(qt_alignment(paragraph.alignment));
        // The block takes the character format of its first run. A paragraph without runs has no
        // fragment to carry a format, so it gets the default one here.
        const QTextCharFormat first_format
            = paragraph.runs.empty() ? default_char_format() : char_format_of(paragraph.runs.front());
        // A cleared QTextDocument still holds one block. The first paragraph formats that block;
        // inserting one would leave a blank line at the top.
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(first_format);
            first = false;
        } else {
            cursor.insertBlock(block, first_format);
        }
        for (const RichRun& run : paragraph.runs) {
            QString text = run.text;
            // insertText starts a new block at a line feed, which would split the paragraph. The
            // line separator U+2028 breaks the line inside the block and is what reading returns.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, char_format_of(run));
        }
    }
    document.setUndoRedoEnabled(true);
    // Has to come last, since the inserts above mark the document as modified.
    document.setModified(false);
}

RichDoc rich_doc_of(const QTextDocument& document)
{
    RichDoc doc;
    // A block without text yields a paragraph without runs, so blank lines between paragraphs
    // survive.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RichParagraph paragraph;
        paragraph.alignment = alignment_of(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            RichRun run = run_of(fragment.charFormat(), fragment.text());
            // Qt may split text at properties the model does not hold; such pieces compare equal
            // here and become one run again.
            if (!paragraph.runs.empty() && paragraph.runs.back().same_format(run))
                paragraph.runs.back().text += run.text;
            else
                paragraph.runs.push_back(std::move(run));
        }
        doc.paragraphs.push_back(std::move(paragraph));
    }
    // An empty editor is an empty document, not one empty paragraph.
    if (doc.paragraphs.size() == 1 && doc.paragraphs.front().plain_text().isEmpty())
        doc.paragraphs.clear();
    return doc;
}

} // namespace tessary
