/*
 * Builds and draws the text frames, the clock and the chronometer. Constructors and destructors
 * keep a count of live instances per kind: the first instance loads its icon and name, the second
 * loads the bitmaps that the kind shares, and later ones reuse them. Each get_picture call
 * composes the shared bitmap and the value of attribute 0 into the instance's own picture_. The
 * counts are plain integers without a lock, so instances must be created and destroyed on one
 * thread.
 */
#include "entities.h"

#include "catalogue.h"
#include "primset_module.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace primset {

using tessary::Attribute;

namespace {

// Edge of the square clock and chronometer pictures, and also the height of one frame in the clock
// strip.
constexpr int picture_size = tessary::Prototype::standard_picture_size;

// One record per kind. The images are null whenever fewer than two instances are alive, so drawing
// code has to test them first.
struct SharedPictures {
    int instances = 0;
    QImage picture;
    QImage second; // the chronometer's digit strip
};

std::array<SharedPictures, abstract_families.size()>& abstract_states()
{
    // A local static is built on the first call, so a prototype created during static
    // initialisation still finds it ready.
    static std::array<SharedPictures, abstract_families.size()> states;
    return states;
}

SharedPictures& clock_state()
{
    static SharedPictures state;
    return state;
}

SharedPictures& chronometer_state()
{
    static SharedPictures state;
    return state;
}

// Keeps every table and state lookup in range: -1 and 9 both become family 0.
int valid_family(int family)
{
    return family >= 0 && family < static_cast<int>(abstract_families.size()) ? family : 0;
}

// Registers a new instance; returns the count after it.
int count_in(SharedPictures& state)
{
    return ++state.instances;
}

// Must mirror count_in exactly once per object. With three instances, destroying one leaves 2 and
// keeps the images, and destroying another leaves 1 and drops them. The next construction brings
// the count back to 2, which loads them again.
void count_out(SharedPictures& state)
{
    --state.instances;
    if (state.instances <= 1) {
        state.picture = QImage();
        state.second = QImage();
    }
}

QImage blank_picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it needs a fill before anyone sees it.
    image.fill(Qt::white);
    return image;
}

} // namespace

// --- Frames and clouds ---------------------------------------------------

AbstractObject::AbstractObject(const tessary::PrototypeModule* module, int family)
    : Prototype(module)
    , family_(valid_family(family))
{
    const AbstractFamily& f = abstract_families[static_cast<std::size_t>(family_)];
    width_ = f.width;
    height_ = f.height;
    auto text = std::make_unique<Attribute>(tessary::attribute_text, QStringLiteral("Dummy"));
    text->frame_base = 1;
    text->minimum = 0;
    text->maximum = 0;
    text->text = QStringLiteral("εισαγωγή κειμένου με διπλό κλικ");
    // The text has to be the first attribute, because get_picture and clone look for it at index
    // 0.
    attributes_.append(std::move(text));

    SharedPictures& state = abstract_states()[static_cast<std::size_t>(family_)];
    const int count = count_in(state);
    if (count == 1) {
        load_icon(f.icon_id);
        load_name(f.string_id);
    } else if (count == 2 && module_ != nullptr) {
        state.picture = module_->load_bitmap(f.picture_id);
    }
}

AbstractObject::~AbstractObject()
{
    count_out(abstract_states()[static_cast<std::size_t>(family_)]);
}

QRect AbstractObject::text_rect(int family)
{
    const AbstractFamily& f = abstract_families[static_cast<std::size_t>(valid_family(family))];
    return QRect(f.margin, f.margin, f.width - 2 * f.margin, f.height - 2 * f.margin);
}

int AbstractObject::instances(int family)
{
    return abstract_states()[static_cast<std::size_t>(valid_family(family))].instances;
}

bool AbstractObject::has_shared_picture(int family)
{
    return !abstract_states()[static_cast<std::size_t>(valid_family(family))].picture.isNull();
}

QImage AbstractObject::get_picture()
{
    const SharedPictures& state = abstract_states()[static_cast<std::size_t>(family_)];
    if (picture_.isNull()) {
        picture_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    }
    // The image is kept between calls, so the previous text must be wiped before the new one is
    // drawn. The fill also initialises the pixels on the first call.
    picture_.fill(Qt::transparent);
    QPainter painter(&picture_);
    if (!state.picture.isNull()) {
        painter.drawImage(QPoint(0, 0), state.picture);
    }
    if (const Attribute* text = attributes_.get(0); text != nullptr) {
        const QRect rect = text_rect(family_);
        constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
        // Smaller type until the whole text fits the frame: a cut-off
        // sentence tells a pupil nothing.
        QFont font(QStringLiteral("Arial"));
        font.setWeight(QFont::Normal);
        // If no size fits, the loop ends with 7 pixels set, and the clip rectangle below cuts off
        // what still overflows.
        for (int size = 12; size >= 7; --size) {
            font.setPixelSize(size);
            // Measured with the same rectangle and flags as drawText, so both wrap alike. Wrapping
            // breaks only between words, so one long word can exceed the width and force a smaller
            // size too.
            const QRect needed = QFontMetrics(font).boundingRect(rect, flags, text->text);
            if (needed.width() <= rect.width() && needed.height() <= rect.height()) {
                break;
            }
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setClipRect(rect);
        painter.drawText(rect, flags, text->text);
    }
    return picture_;
}

// The constructor counts the clone as an instance, so cloning a lone object loads the family's
// shared picture. It also fills in the placeholder text, which is then replaced by this object's
// text.
std::unique_ptr<tessary::Prototype> AbstractObject::clone()
{
    auto clone = std::make_unique<AbstractObject>(module_, family_);
    copy_identity_to(*clone, false);
    const Attribute* mine = attributes_.get(0);
    Attribute* theirs = clone->attributes_.get(0);
    if (mine != nullptr && theirs != nullptr) {
        theirs->text = mine->text;
    }
    return clone;
}

// --- Clock -------------------------------------------------------------

ClockEntity::ClockEntity(const tessary::PrototypeModule* module)
    : Prototype(module)
{
    auto time = std::make_unique<Attribute>(tessary::attribute_numeric, QStringLiteral("Χρόνος[λεπτά]"));
    time->minimum = 0;
    time->maximum = 180;
    time->frame_base = 36;
    attributes_.append(std::move(time));

    SharedPictures& state = clock_state();
    const int count = count_in(state);
    if (count == 1) {
        load_icon(clock_icon_bitmap);
        load_name(clock_string_id);
    } else if (count == 2 && module_ != nullptr) {
        state.picture = module_->load_bitmap(clock_strip_bitmap);
    }
}

ClockEntity::~ClockEntity()
{
    count_out(clock_state());
}

QImage ClockEntity::get_picture()
{
    if (picture_.isNull()) {
        picture_ = blank_picture(picture_size, picture_size);
    }
    const Attribute* time = attributes_.get(0);
    // The integer value is used directly as the frame number. A missing attribute shows frame 0,
    // and the clamp keeps the source rectangle from starting past the last frame.
    const int frame = std::clamp(time != nullptr ? time->int_value : 0, 0, clock_frames - 1);
    const QImage& strip = clock_state().picture;
    if (!strip.isNull()) {
        QPainter painter(&picture_);
        // Frames are stacked from top to bottom: frame 3 starts at row 3 * picture_size.
        painter.drawImage(QPoint(0, 0), strip, QRect(0, picture_size * frame, picture_size, picture_size));
    }
    return picture_;
}

std::unique_ptr<tessary::Prototype> ClockEntity::clone()
{
    auto clone = std::make_unique<ClockEntity>(module_);
    copy_identity_to(*clone, false);
    return clone;
}

// --- Chronometer -------------------------------------------------------

ChronometerEntity::ChronometerEntity(const tessary::PrototypeModule* module)
    : Prototype(module)
{
    auto time = std::make_unique<Attribute>(tessary::attribute_numeric, QStringLiteral("Χρόνος[δευτ.]"));
    time->minimum = 0;
    // The same limit as in glyphs(), which clamps to 69. Change both together.
    time->maximum = 69;
    time->frame_base = 69;
    attributes_.append(std::move(time));

    SharedPictures& state = chronometer_state();
    const int count = count_in(state);
    if (count == 1) {
        load_icon(chronometer_icon_bitmap);
        load_name(chronometer_string_id);
    } else if (count == 2 && module_ != nullptr) {
        state.picture = module_->load_bitmap(chronometer_dial_bitmap);
        state.second = module_->load_bitmap(chronometer_digits_bitmap);
    }
}

ChronometerEntity::~ChronometerEntity()
{
    count_out(chronometer_state());
}

// Splits the time into glyph numbers for the digit strip. For 65.7, t is 65 and seconds is 5,
// giving 0, 1, colon, 0, 5, read as 01:05. The last digit can use t directly because taking off 60
// leaves the units digit unchanged.
std::array<int, 5> ChronometerEntity::glyphs(double value)
{
    // A run can write any value: NaN and values outside 0..69 are clamped
    // before they choose glyphs.
    int t = 0;
    // The range is tested on the double, since converting one that does not fit an int is
    // undefined. NaN fails both comparisons and leaves t at 0.
    if (value >= 69) {
        t = 69;
    } else if (value > 0) {
        t = static_cast<int>(std::trunc(value));
    }
    const int seconds = t >= 60 ? t - 60 : t;
    return {0, t >= 60 ? 1 : 0, colon_glyph, seconds / 10, t % 10};
}

QImage ChronometerEntity::get_picture()
{
    if (picture_.isNull()) {
        picture_ = blank_picture(picture_size, picture_size);
    }
    const SharedPictures& state = chronometer_state();
    // Dial and digits are both needed. Without either, the picture stays as it was, white if
    // nothing has been drawn yet.
    if (state.picture.isNull() || state.second.isNull()) {
        return picture_;
    }
    const Attribute* time = attributes_.get(0);
    const std::array<int, 5> shown = glyphs(time != nullptr ? time->value : 0);
    QPainter painter(&picture_);
    // Repainting the dial first covers the digits of the previous call.
    painter.drawImage(QPoint(0, 0), state.picture);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRect glyph(0, digit_height * shown[i], digit_width, digit_height);
        // The five glyphs land at x = 20, 32, 44, 56 and 68, each cut from the strip at its number
        // times digit_height.
        painter.drawImage(QPoint(20 + 12 * static_cast<int>(i), 44), state.second, glyph);
    }
    return picture_;
}

std::unique_ptr<tessary::Prototype> ChronometerEntity::clone()
{
    auto clone = std::make_unique<ChronometerEntity>(module_);
    copy_identity_to(*clone, false);
    return clone;
}

} // namespace primset
