/*
 * Supplies the common state of a prototype and a default for each virtual operation, so that a
 * derived class overrides just what it supports. Names and icons can be set directly or loaded by
 * id from the module, which is held as a plain pointer, may be null and must outlive its use here.
 * A derived clone can call copy_identity_to to pass on the icon, name and, if asked, the caption.
 */
#include "prototype.h"

namespace tessary {

Prototype::Prototype(const PrototypeModule* module)
    : module_(module)
    , state_pictures_(std::make_shared<StatePictureList>())
{
}

Prototype::~Prototype() = default;

void Prototype::set_picture_path(const QString& path)
{
    picture_path_ = path;
    picture_dirty_ = 1;
}

void Prototype::rename(const QString& text)
{
    name_ = text;
}

void Prototype::set_icon(const QImage& bitmap)
{
    // A new image object is made, so clones that already hold the previous icon keep it. A null
    // bitmap clears the icon, after which load_icon can fill it again.
    icon_ = bitmap.isNull() ? nullptr : std::make_shared<const QImage>(bitmap);
}

QImage Prototype::get_icon()
{
    return icon_ ? *icon_ : QImage();
}

QImage Prototype::get_picture()
{
    return picture_;
}

int Prototype::reserved6(int /*value*/)
{
    return 0;
}

void Prototype::animation_tick()
{
}

void Prototype::reserved8()
{
}

std::unique_ptr<Prototype> Prototype::clone()
{
    // A class that does not override this cannot be cloned, and callers get null.
    return nullptr;
}

void Prototype::set_name(const QString& text)
{
    if (!text.isNull()) {
        name_ = text;
    }
}

void Prototype::set_caption(const QString& text)
{
    caption_ = text;
}

void Prototype::set_icon_path(const QString& text)
{
    if (!text.isNull()) {
        picture_path_ = text;
    }
}

int Prototype::reserved13()
{
    return 1;
}

void Prototype::reserved14(int /*value*/)
{
}

int Prototype::reserved15()
{
    return 0;
}

int Prototype::reserved16()
{
    return 1;
}

int Prototype::select_state(int /*index*/, double /*value*/)
{
    return 0;
}

int Prototype::solve_from_member(int /*member*/, double /*value*/)
{
    return 0;
}

int Prototype::animation_set_step(int /*step*/)
{
    return 0;
}

int Prototype::animation_query(int /*what*/)
{
    return 0;
}

// From here on the defaults describe an object without formula, conditions or coefficients:
// getters give a null text or 0 and setters drop their argument.
QString Prototype::get_formula()
{
    return {};
}

void Prototype::set_formula(const QString& /*text*/)
{
}

QString Prototype::get_activation_condition()
{
    return {};
}

void Prototype::set_activation_condition(const QString& /*text*/)
{
}

QString Prototype::get_deactivation_condition()
{
    return {};
}

void Prototype::set_deactivation_condition(const QString& /*text*/)
{
}

int Prototype::has_activation_condition()
{
    return 0;
}

void Prototype::set_has_activation_condition(int /*on*/)
{
}

int Prototype::has_free_result()
{
    return 0;
}

void Prototype::set_free_result(int /*on*/)
{
}

QString Prototype::get_aux_text()
{
    return {};
}

void Prototype::set_aux_text(const QString& /*text*/)
{
}

int Prototype::get_aux_value()
{
    return 0;
}

void Prototype::set_aux_value(int /*value*/)
{
}

void Prototype::toggle_inverted()
{
}

int Prototype::is_inverted()
{
    return 0;
}

void Prototype::set_coefficients(int /*a*/, int /*b*/, int /*c*/, int /*d*/)
{
}

int Prototype::get_coefficient_count()
{
    return 0;
}

int Prototype::get_coefficient1()
{
    return 0;
}

int Prototype::get_coefficient2()
{
    return 0;
}

int Prototype::get_coefficient3()
{
    return 0;
}

int Prototype::get_coefficient4()
{
    return 0;
}

int Prototype::get_constant_scale()
{
    return 0;
}

int Prototype::load_name(int id)
{
    const QString loaded = module_ != nullptr ? module_->load_string(id) : QString();
    // Just a null text counts as missing; an empty but non-null one is accepted as the name and
    // returns 1.
    if (loaded.isNull()) {
        name_ = QStringLiteral("Unknown");
        return 0;
    }
    // This is a virtual call, so an override of set_name sees the loaded name, whereas the
    // fallback above writes the field directly.
    set_name(loaded);
    return 1;
}

void Prototype::load_icon(int id)
{
    if (icon_ || module_ == nullptr) {
        return;
    }
    const QImage bitmap = module_->load_bitmap(id);
    // After a failed load the icon stays unset, so a later call tries again.
    if (!bitmap.isNull()) {
        icon_ = std::make_shared<const QImage>(bitmap);
    }
}

void Prototype::copy_identity_to(Prototype& clone, bool with_caption) const
{
    // Copies the handle, not the pixels, so both objects share one image.
    clone.icon_ = icon_;
    clone.name_ = name_;
    if (with_caption) {
        clone.caption_ = caption_;
    }
}

} // namespace tessary
