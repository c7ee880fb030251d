#pragma once
// A neutral rich-text document: paragraphs of runs with simple character
// formatting. The RTF reader and writer convert to and from it; the editor
// windows map it onto their own text documents.

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

struct RgbColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

struct RichRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int half_points = 20; // font size in half points (10 pt)
    std::optional<RgbColour> colour; // none: the automatic colour
    QString family; // empty: the document's default font

    // True when `other` has the same formatting (the text may differ).
    bool same_format(const RichRun& other) const;
    friend bool operator==(const RichRun&, const RichRun&) = default;
};

enum class Alignment { Left, Right, Centre, Justify };

struct RichParagraph {
    Alignment alignment = Alignment::Left;
    std::vector<RichRun> runs;

    QString plain_text() const;
    friend bool operator==(const RichParagraph&, const RichParagraph&) = default;
};

struct RichDoc {
    std::vector<RichParagraph> paragraphs;

    // One paragraph per line; a final line break ends the last line rather
    // than opening an empty paragraph. CR LF, LF and lone CR all break lines.
    static RichDoc from_plain_text(const QString& text);
    // Every paragraph followed by CR LF.
    QString to_plain_text() const;

    friend bool operator==(const RichDoc&, const RichDoc&) = default;
};

} // namespace tessary
