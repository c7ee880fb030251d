#pragma once
// The built-in entities: frames and clouds that show a text, the clock
// and the chronometer whose picture follows their one attribute.

#include "prototype/prototype.h"

#include <QRect>

#include <array>

namespace primset {

class AbstractObject final : public tessary::Prototype {
public:
    AbstractObject(const tessary::PrototypeModule* module, int family);
    ~AbstractObject() override;

    // The frame with attribute 0's text word-wrapped and centred in the
    // family's text rectangle.
    QImage get_picture() override;
    // Icon, name and an own copy of the text.
    std::unique_ptr<tessary::Prototype> clone() override;

    // (m, m) to (width - m, height - m) of the family.
    static QRect text_rect(int family);
    static int instances(int family);
    static bool has_shared_picture(int family);

private:
    int family_;
};

class ClockEntity final : public tessary::Prototype {
public:
    explicit ClockEntity(const tessary::PrototypeModule* module);
    ~ClockEntity() override;
    // The strip frame of attribute 0's integer value, clamped to 0..36.
    QImage get_picture() override;
    std::unique_ptr<tessary::Prototype> clone() override;
};

class ChronometerEntity final : public tessary::Prototype {
public:
    explicit ChronometerEntity(const tessary::PrototypeModule* module);
    ~ChronometerEntity() override;
    // The dial with mm:ss of attribute 0's value, clamped to 0..69 s.
    QImage get_picture() override;
    std::unique_ptr<tessary::Prototype> clone() override;

    // The five glyphs shown for a value: digits, and 10 for the colon.
    static std::array<int, 5> glyphs(double value);
};

} // namespace primset
