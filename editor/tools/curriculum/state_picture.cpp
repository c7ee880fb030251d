/*
 * Turns a picture description from JSON into a square bitmap with an optional halo, badge and
 * level gauge. PictureLook::from_json() merges a description with a base look, and
 * render_picture() paints the result in layers from back to front. Each drawing, an emoji or an
 * SVG file, is first drawn alone on a transparent square, so it can be recoloured and repeated
 * without touching the white background. The last two functions supply the source and author texts
 * for the credits.
 */
#include "state_picture.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace curriculum {
namespace {

// Code points are written in hex and joined by hyphens: "2600-fe0f" gives U+2600 followed by
// U+FE0F. Parts that are not hex numbers are skipped.
QString emoji_text(const QString& codes)
{
    QString text;
    for (const QString& code : codes.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const char32_t point = code.toUInt(&ok, 16);
        if (ok)
            text += QString::fromUcs4(&point, 1);
    }
    return text;
}

// The drawing alone on a transparent square of `size` pixels.
std::optional<QImage> draw_alone(const Drawing& drawing, int size, const Sources& sources, QString& error)
{
    QImage layer(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (!drawing.emoji.isEmpty()) {
        // The colour font holds bitmaps of one size; draw large, then scale
        // down, so that every emoji comes out the same size.
        const int big = 136;
        QImage glyph(big, big, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        {
            // Lives in its own block so that painting on the glyph has ended before its pixels are
            // read below.
            QPainter g(&glyph);
            QFont font(sources.emoji_font_family);
            font.setPixelSize(109);
            g.setFont(font);
            g.drawText(QRect(0, 0, big, big), Qt::AlignCenter, emoji_text(drawing.emoji));
        }
        // Trim to what was drawn, so the scale is the drawing's own.
        int left = big, top = big, right = -1, bottom = -1;
        for (int y = 0; y < big; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(glyph.constScanLine(y));
            for (int x = 0; x < big; ++x) {
                // Nearly transparent pixels, alpha 8 or less, do not count, so a faint fringe
                // cannot widen the box and shrink the drawing.
                if (qAlpha(row[x]) > 8) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Still at its starting value, so no pixel passed the test, as when the codes yield no
        // text.
        if (right < 0) {
            error = QStringLiteral("emoji %1 draws nothing").arg(drawing.emoji);
            return std::nullopt;
        }
        // A QRect made from two points includes both corners: left 10 and right 109 give a width
        // of 100.
        const QImage trimmed = glyph.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
        // Keeps the proportions: 120 x 90 in a square of 60 becomes 60 x 45, and the offsets below
        // centre it with 7.5 pixels above and below.
        const QSize fitted = trimmed.size().scaled(size, size, Qt::KeepAspectRatio);
        painter.drawImage(
            QRectF((size - fitted.width()) / 2.0, (size - fitted.height()) / 2.0, fitted.width(), fitted.height()),
            trimmed);
        return layer;
    }
    // Reached only without an emoji, so the emoji wins if a drawing names both.
    QSvgRenderer svg(QDir(sources.clipart_folder).filePath(drawing.clipart));
    if (!svg.isValid()) {
        error = QStringLiteral("clip art %1 cannot be read").arg(drawing.clipart);
        return std::nullopt;
    }
    // An SVG without a usable viewBox is measured by its default size instead.
    const QSizeF natural = svg.viewBoxF().isEmpty() ? QSizeF(svg.defaultSize()) : svg.viewBoxF().size();
    const QSizeF fitted = natural.scaled(size, size, Qt::KeepAspectRatio);
    svg.render(
        &painter, QRectF((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted.width(), fitted.height()));
    return layer;
}

// Works in place on premultiplied pixels, where no colour channel may exceed alpha. Grey is
// applied before the tint, so a look with both ends up as a tinted grey drawing.
void recolour(QImage& layer, const PictureLook& look)
{
    for (int y = 0; y < layer.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb pixel = row[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            double r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            if (look.grey) {
                // Faded: grey and lighter, still recognisable.
                const double luma = 0.3 * r + 0.59 * g + 0.11 * b;
                // For an opaque pixel, black becomes 89 and white 242, which narrows the contrast.
                // The constant part is scaled by alpha to suit premultiplied values.
                r = g = b = luma * 0.6 + alpha * 0.35;
            }
            if (look.tint) {
                const double k = look.tint_strength;
                const double a = alpha / 255.0;
                // The tint is multiplied by the pixel's opacity as well, otherwise soft edges
                // would come out too bright. Opaque black with a red of 255 at strength 0.45 gives
                // 115.
                r = r * (1 - k) + look.tint->red() * a * k;
                g = g * (1 - k) + look.tint->green() * a * k;
                b = b * (1 - k) + look.tint->blue() * a * k;
            }
            // The upper bound is alpha, not 255, which keeps the pixel valid as a premultiplied
            // colour after rounding.
            row[x] = qRgba(std::clamp(static_cast<int>(std::lround(r)), 0, alpha),
                std::clamp(static_cast<int>(std::lround(g)), 0, alpha),
                std::clamp(static_cast<int>(std::lround(b)), 0, alpha), alpha);
        }
    }
}

void draw_gauge(QPainter& painter, double level, const QColor& colour)
{
    // Starts at x = 93, to the right of the 90 pixels that render_picture() leaves for the drawing
    // when there is a gauge.
    const QRectF frame(93, 8, 10, 91);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRoundedRect(frame, 3, 3);
    const double height = frame.height() * std::clamp(level, 0.0, 1.0);
    painter.setBrush(colour);
    // Filled from the bottom up: level 0.5 gives a height of 45.5, from y = 53.5 to 99. The
    // outline is drawn afterwards so that the fill does not cover it.
    painter.drawRoundedRect(QRectF(frame.left(), frame.bottom() - height, frame.width(), height), 3, 3);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 3, 3);
}

// A plain string means an emoji; an object may name an emoji or a clip art file. Anything else
// gives an empty drawing.
Drawing drawing_from(const QJsonValue& value)
{
    Drawing drawing;
    if (value.isString()) {
        drawing.emoji = value.toString();
    } else {
        const QJsonObject object = value.toObject();
        drawing.emoji = object.value(QLatin1String("emoji")).toString();
        drawing.clipart = object.value(QLatin1String("clipart")).toString();
    }
    return drawing;
}

} // namespace

// Drawing, scale, count and gauge colour carry over from the base. Grey, glow, tint, strength,
// level and badge do not: a state that wants them must say so itself, even if the base has them.
PictureLook PictureLook::from_json(const QJsonObject& json, const PictureLook& base)
{
    PictureLook look = base;
    // Replaces the drawing as a whole, so a state with clip art does not keep the base's emoji,
    // which would take precedence.
    if (json.contains(QLatin1String("emoji")) || json.contains(QLatin1String("clipart")))
        look.drawing = drawing_from(json);
    look.scale = json.value(QLatin1String("scale")).toDouble(base.scale);
    look.count = json.value(QLatin1String("count")).toInt(base.count);
    look.grey = json.value(QLatin1String("grey")).toBool(false);
    look.glow = json.value(QLatin1String("glow")).toBool(false);
    look.tint = std::nullopt;
    if (json.contains(QLatin1String("tint")))
        look.tint = QColor(json.value(QLatin1String("tint")).toString());
    look.tint_strength = json.value(QLatin1String("strength")).toDouble(0.45);
    look.level = std::nullopt;
    if (json.contains(QLatin1String("level")))
        look.level = json.value(QLatin1String("level")).toDouble();
    if (json.contains(QLatin1String("gauge")))
        look.level_colour = QColor(json.value(QLatin1String("gauge")).toString());
    look.badge = json.contains(QLatin1String("badge")) ? drawing_from(json.value(QLatin1String("badge"))) : Drawing{};
    return look;
}

std::optional<QImage> render_picture(const PictureLook& look, const Sources& sources, QString& error)
{
    QImage canvas(picture_side, picture_side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // With a gauge the drawing keeps to the left of it.
    const double width = look.level ? 90.0 : picture_side;
    // Painted first so that the halo lies behind the drawings.
    if (look.glow) {
        QRadialGradient halo(QPointF(width / 2, picture_side / 2.0), picture_side / 2.0);
        halo.setColorAt(0, QColor(255, 230, 80, 230));
        halo.setColorAt(0.7, QColor(255, 240, 140, 120));
        halo.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(QPointF(width / 2, picture_side / 2.0), picture_side / 2.0, picture_side / 2.0);
    }
    const int count = std::clamp(look.count, 1, 9);
    // One drawing fills the area, two to four use two columns, five to nine use three. Rows are
    // rounded up: five drawings in three columns take (5 + 2) / 3 = 2 rows.
    const int columns = count == 1 ? 1 : (count <= 4 ? 2 : 3);
    const int rows = (count + columns - 1) / columns;
    const double cell = std::min(width / columns, static_cast<double>(picture_side) / rows);
    // The scale applies to a single drawing only; in a grid each fills 0.9 of its cell, so a cell
    // of 30 holds a drawing of 27. The floor of 8 pixels keeps a tiny scale from producing an
    // empty image.
    const int size = std::max(8, static_cast<int>(std::lround(cell * (count == 1 ? look.scale : 0.9))));
    std::optional<QImage> layer = draw_alone(look.drawing, size, sources, error);
    if (!layer)
        return std::nullopt;
    // Done before the badge is drawn, so grey and tint leave the badge in its own colours.
    recolour(*layer, look);
    const double grid_left = (width - cell * columns) / 2;
    const double grid_top = (picture_side - cell * rows) / 2;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        // A short last row is centred: with five drawings in three columns the second row holds
        // two and moves right by half a cell.
        const int in_row = std::min(columns, count - row * columns);
        const double row_left = grid_left + (columns - in_row) * cell / 2;
        const double x = row_left + (i % columns) * cell + (cell - size) / 2;
        const double y = grid_top + row * cell + (cell - size) / 2;
        painter.drawImage(QPointF(x, y), *layer);
    }
    if (!look.badge.emoji.isEmpty() || !look.badge.clipart.isEmpty()) {
        const int badge_size = 42;
        std::optional<QImage> badge = draw_alone(look.badge, badge_size, sources, error);
        if (!badge)
            return std::nullopt;
        // Bottom right corner, measured from width so that the badge stays clear of the gauge.
        painter.drawImage(QPointF(width - badge_size - 2, picture_side - badge_size - 2), *badge);
    }
    if (look.level)
        draw_gauge(painter, *look.level, look.level_colour);
    painter.end();
    // The canvas started out opaque white, so dropping the alpha channel loses nothing.
    return canvas.convertToFormat(QImage::Format_RGB888);
}

// "1f468-200d" is written as "U+1F468 U+200D". The choice between emoji and clip art matches
// draw_alone(), so the credit names what was drawn.
QString describe_drawing(const Drawing& drawing)
{
    if (!drawing.emoji.isEmpty())
        return QStringLiteral("fonts-noto-color-emoji, emoji U+")
            + drawing.emoji.toUpper().replace(QLatin1Char('-'), QStringLiteral(" U+"));
    return QStringLiteral("openclipart-svg, ") + drawing.clipart;
}

// Looks for the creator's title in the first 200000 bytes of the SVG. A file that cannot be opened
// and one without that entry both give an empty string, and the caller supplies the fallback name.
QString clipart_author(const QString& svg_path)
{
    QFile file(svg_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.read(200000));
    static const QRegularExpression creator(
        QStringLiteral("<dc:creator>\\s*<cc:Agent>\\s*<dc:title>([^<]+)</dc:title>"));
    const QRegularExpressionMatch match = creator.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace curriculum
