#pragma once
// Pictures of relations that say what the relation means: the law of a
// semi-quantitative relation as a curve with its sign, a qualitative link as
// an arrow, a logical relation as a badge. Drawn in code, so they stay sharp
// at any zoom; kinds without one keep the plug-in's picture.

#include <QImage>
#include <QSize>

namespace tessary {

class Prototype;
class SheetRelation;

// The picture of a placed relation at its drawn size (twice as many pixels,
// for zoom and high-density screens).
QImage relation_picture(const SheetRelation& relation);

// The picture for a relation prototype at `size`, chosen by its formula; a
// null image when the prototype keeps its own.
QImage drawn_relation_picture(Prototype& prototype, QSize size);

} // namespace tessary
