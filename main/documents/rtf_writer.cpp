/*
 * Turns a RichDoc into RTF bytes in one pass over its paragraphs and runs. The body is built
 * first, because Tables hands out font and colour numbers as runs ask for them; the finished
 * tables then go in front of it. CharState remembers the formatting last written, so that a run
 * adds control words just for what differs. Text and font names both pass through append_text,
 * which escapes RTF's own characters and encodes the rest.
 */
#include "documents/rtf_writer.h"

#include <QStringEncoder>

namespace tessary {

namespace {

const QString default_family = QStringLiteral("Arial");

// A family as it can stand in a font table, as a reader sees it again.
QString clean_family(const QString& family)
{
    // Drops control characters and those that would end or nest a font table entry: "My;Font{1}"
    // becomes "MyFont1". A name made of nothing else comes out empty, and font_index then uses the
    // default family.
    QString name;
    for (const QChar c : family) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f && c != u';' && c != u'{' && c != u'}' && c != u'\\')
            name += c;
    }
    return name.trimmed();
}

// Font and colour tables in order of first use; the default font is \f0 and
// colour 0 is the automatic colour, so black is always \cf1.
struct Tables {
    std::vector<QString> fonts{default_family};
    std::vector<RgbColour> colours{RgbColour{}};

    int font_index(const QString& family)
    {
        const QString cleaned = clean_family(family);
        const QString name = cleaned.isEmpty() ? default_family : cleaned;
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            if (fonts[i] == name)
                return static_cast<int>(i);
        }
        fonts.push_back(name);
        return static_cast<int>(fonts.size() - 1);
    }

    int colour_index(const std::optional<RgbColour>& colour)
    {
        if (!colour)
            return 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            if (colours[i] == *colour)
                return static_cast<int>(i + 1);
        }
        colours.push_back(*colour);
        // The new colour is at index size - 1, and the empty first entry of the colour table
        // shifts it by one, so its number is the size itself: the first colour after black gets 2.
        return static_cast<int>(colours.size());
    }
};

// Character state as a reader sees it; only changes are written.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // RTF assumes 24 half-points (12 pt) when no \fs is given, so text of that size needs no
    // control word at the start.
    int half_points = 24;
    int font = 0;
    int colour = 0;
};

void append_control(QByteArray& out, const char* word, int parameter)
{
    // No delimiter follows the number. The caller must add a space or another control word before
    // text, or a leading digit of the text would be read as part of the number.
    out += '\\';
    out += word;
    out += QByteArray::number(parameter);
}

// Opening a converter is costly: one per thread serves every document.
QStringEncoder& greek_encoder()
{
    thread_local QStringEncoder encoder("windows-1253");
    return encoder;
}

void append_text(QByteArray& out, const QString& text)
{
    QStringEncoder& greek = greek_encoder();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t code = c.unicode();
        if (code == u'\\' || code == u'{' || code == u'}') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code == u'\t') {
            out += "\\tab ";
        } else if (code == 0x2028 || code == u'\n') {
            out += "\\line ";
        } else if (code < 0x20 || code == 0x7f) {
            // Other control characters have no place in a document.
        } else if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            const QByteArray encoded = greek.isValid() ? greek.encode(QString(c)) : QByteArray();
            if (!greek.hasError() && encoded.size() == 1) {
                out += "\\'";
                out += QByteArray::number(static_cast<unsigned char>(encoded.at(0)), 16).rightJustified(2, '0');
            } else {
                // RTF takes a signed 16-bit number; surrogates go one by one.
                const int value = code > 0x7fff ? static_cast<int>(code) - 0x10000 : static_cast<int>(code);
                append_control(out, "u", value);
                out += '?';
            }
            greek.resetState();
        }
    }
}

QByteArray alignment_word(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        return "\\qr";
    case Alignment::Centre:
        return "\\qc";
    case Alignment::Justify:
        return "\\qj";
    case Alignment::Left:
        break;
    }
    return "\\ql";
}

QByteArray font_name(const QString& family)
{
    QByteArray out;
    append_text(out, family);
    return out;
}

} // namespace

QByteArray write_rtf(const RichDoc& doc)
{
    Tables tables;
    QByteArray body;
    // Lives outside the paragraph loop because \pard resets paragraph formatting but not character
    // formatting.
    CharState state;
    for (const RichParagraph& paragraph : doc.paragraphs) {
        body += "\\pard" + alignment_word(paragraph.alignment);
        // The alignment word was just written, so the paragraph's first text needs a space before
        // it even when no formatting changes.
        bool pending_words = true;
        for (const RichRun& run : paragraph.runs) {
            // Skipped before the table lookups, so an empty run adds no font or colour and leaves
            // the state alone.
            if (run.text.isEmpty())
                continue;
            const int font = tables.font_index(run.family);
            const int colour = tables.colour_index(run.colour);
            if (font != state.font) {
                append_control(body, "f", font);
                pending_words = true;
            }
            if (colour != state.colour) {
                append_control(body, "cf", colour);
                pending_words = true;
            }
            if (run.half_points != state.half_points) {
                append_control(body, "fs", run.half_points);
                pending_words = true;
            }
            if (run.bold != state.bold) {
                body += run.bold ? "\\b" : "\\b0";
                pending_words = true;
            }
            if (run.italic != state.italic) {
                body += run.italic ? "\\i" : "\\i0";
                pending_words = true;
            }
            if (run.underline != state.underline) {
                body += run.underline ? "\\ul" : "\\ulnone";
                pending_words = true;
            }
            state = CharState{run.bold, run.italic, run.underline, run.half_points, font, colour};
            if (pending_words) {
                // The reader swallows this one space as the end of the control word; a space that
                // belongs to the text follows as a second one.
                body += ' ';
                pending_words = false;
            }
            append_text(body, run.text);
        }
        body += "\\par\r\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1253\\deff0\\deflang1032{\\fonttbl";
    for (std::size_t i = 0; i < tables.fonts.size(); ++i) {
        out += "{";
        append_control(out, "f", static_cast<int>(i));
        out += i == 0 ? "\\fswiss" : "\\fnil";
        out += "\\fcharset161 " + font_name(tables.fonts[i]) + ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const RgbColour& colour : tables.colours) {
        append_control(out, "red", colour.red);
        append_control(out, "green", colour.green);
        append_control(out, "blue", colour.blue);
        out += ';';
    }
    out += "}\r\n\\viewkind4\\uc1";
    out += body;
    out += "}\r\n";
    return out;
}

} // namespace tessary
