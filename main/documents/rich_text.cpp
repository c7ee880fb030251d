/*
 * Compares runs by formatting and turns the rich-text document into plain text and back. Plain
 * text carries neither formatting nor alignment, and its line ends come back as CR LF whichever
 * form was read.
 */
#include "documents/rich_text.h"

namespace tessary {

bool RichRun::same_format(const RichRun& other) const
{
    return bold == other.bold && italic == other.italic && underline == other.underline
        && half_points == other.half_points && colour == other.colour && family == other.family;
}

QString RichParagraph::plain_text() const
{
    QString text;
    for (const RichRun& run : runs)
        text += run.text;
    return text;
}

RichDoc RichDoc::from_plain_text(const QString& text)
{
    RichDoc doc;
    QString line;
    // Closes the collected line; a blank one becomes a paragraph without runs. "a\n\nb" gives
    // three paragraphs, the middle one empty.
    const auto end_line = [&] {
        RichParagraph paragraph;
        if (!line.isEmpty()) {
            RichRun run;
            run.text = line;
            paragraph.runs.push_back(std::move(run));
        }
        doc.paragraphs.push_back(std::move(paragraph));
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            end_line();
        } else if (c == u'\n') {
            end_line();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        end_line();
    return doc;
}

QString RichDoc::to_plain_text() const
{
    QString text;
    for (const RichParagraph& paragraph : paragraphs)
        text += paragraph.plain_text() + QStringLiteral("\r\n");
    return text;
}

} // namespace tessary
