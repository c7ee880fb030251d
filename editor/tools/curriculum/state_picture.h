#pragma once
// One state picture of a curriculum entity: a source drawing (an emoji of
// the colour-emoji font or an Open Clip Art SVG) with what the state changes
// about it. Every picture is a 107-pixel square, the size of an entity cell
// on the sheet, on white so that it reads on a projector.

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace curriculum {

inline constexpr int picture_side = 107;

struct Drawing {
    QString emoji; // code points as hex, "1F321" or "2764-FE0F"
    QString clipart; // path below the Open Clip Art folder
};

struct PictureLook {
    Drawing drawing;
    double scale = 0.8; // share of the side the drawing fills
    int count = 1; // copies in a grid (a population)
    bool grey = false; // switched off, wilted, empty
    std::optional<QColor> tint; // mixed into the drawing's own colours
    double tint_strength = 0.45;
    std::optional<double> level; // 0..1, a gauge at the right edge
    QColor level_colour = QColor(40, 110, 220);
    bool glow = false; // a lit halo behind the drawing
    Drawing badge; // a second, small drawing in the lower right corner

    // Reads the manifest's picture object; `base` gives what it leaves out.
    static PictureLook from_json(const QJsonObject& json, const PictureLook& base);
};

struct Sources {
    QString emoji_font_family; // as registered with the font database
    QString clipart_folder;
};

// Draws the picture; nullopt with `error` set when a drawing is missing.
std::optional<QImage> render_picture(const PictureLook& look, const Sources& sources, QString& error);

// A readable name of the drawing's source for the credits file.
QString describe_drawing(const Drawing& drawing);

// The author an Open Clip Art drawing names in its metadata, or empty.
QString clipart_author(const QString& svg_path);

} // namespace curriculum
