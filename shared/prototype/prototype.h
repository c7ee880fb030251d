#pragma once
// Prototype: everything that can be placed on the sheet starts as a
// prototype. The main program and every plug-in are built from this one
// definition and share it through the tessary_prototype library; the order
// of the virtual operations below is part of the plug-in contract (see
// prototype_interface.h), so new operations go at the end and the interface
// version is raised.
//
// Texts are QStrings; a null QString stands for "no text". Pictures are
// QImages; a null QImage stands for "no picture".

#include "prototype/attribute.h"
#include "prototype/prototype_module.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tessary {

// A library entity's picture for one combination of attribute states
// (attribute id, state), filled by the entity library reader.
struct StatePicture {
    std::vector<std::pair<std::int32_t, std::int32_t>> attribute_states;
    QString picture_path;
};
using StatePictureList = std::vector<StatePicture>;

class Prototype {
public:
    static constexpr int standard_picture_size = 107;

    explicit Prototype(const PrototypeModule* module);
    Prototype(const Prototype&) = delete;
    Prototype& operator=(const Prototype&) = delete;

    // --- Virtual operations, in contract order ---------------------------
    // 0: destroyed only through this, so the module that built an object
    // frees it.
    virtual ~Prototype();
    // 1: picture_path = path; the picture is reloaded on the next get_picture.
    virtual void set_picture_path(const QString& path);
    // 2: name = text, always.
    virtual void rename(const QString& text);
    // 3, 4: the palette icon, shared by the prototype and all its clones.
    virtual void set_icon(const QImage& bitmap);
    virtual QImage get_icon();
    // 5: the picture drawn on the sheet (null when there is none).
    virtual QImage get_picture();
    // 6-8: hooks nobody calls; kept for their places.
    virtual int reserved6(int value);
    virtual void animation_tick();
    virtual void reserved8();
    // 9: a new instance for the sheet; null when it cannot be made. The
    // caller owns the result. Every concrete class overrides it.
    virtual std::unique_ptr<Prototype> clone();
    // 10: a null text is ignored.
    virtual void set_name(const QString& text);
    // 11
    virtual void set_caption(const QString& text);
    // 12: a null text is ignored; unlike set_picture_path the picture is not
    // marked for reloading.
    virtual void set_icon_path(const QString& text);
    // 13-16: hooks nobody calls.
    virtual int reserved13();
    virtual void reserved14(int value);
    virtual int reserved15();
    virtual int reserved16();
    // 17: non-zero asks the caller to redraw the relation symbol.
    virtual int select_state(int index, double value);
    // 18: not called.
    virtual int solve_from_member(int member, double value);
    // 19, 20: animation hooks nobody drives.
    virtual int animation_set_step(int step);
    virtual int animation_query(int what);
    // 21, 22: a relation's formula text in the formula language; null when
    // none (the run engine then yields 1).
    virtual QString get_formula();
    virtual void set_formula(const QString& text);
    // 23-28: conditional relationship: activation text such as ">5", its
    // on/off flag, deactivation text ("none" also means none).
    virtual QString get_activation_condition();
    virtual void set_activation_condition(const QString& text);
    virtual QString get_deactivation_condition();
    virtual void set_deactivation_condition(const QString& text);
    virtual int has_activation_condition();
    virtual void set_has_activation_condition(int on);
    // 29, 30: logical relations.
    virtual int has_free_result();
    virtual void set_free_result(int on);
    // 31-34: a spare text and integer.
    virtual QString get_aux_text();
    virtual void set_aux_text(const QString& text);
    virtual int get_aux_value();
    virtual void set_aux_value(int value);
    // 35, 36: when inverted the run engine negates the computed value.
    virtual void toggle_inverted();
    virtual int is_inverted();
    // 37-42: integer coefficients a, b, c, d.
    virtual void set_coefficients(int a, int b, int c, int d);
    virtual int get_coefficient_count();
    virtual int get_coefficient1();
    virtual int get_coefficient2();
    virtual int get_coefficient3();
    virtual int get_coefficient4();
    // 43: selects the value range of the constants' trackbar.
    virtual int get_constant_scale();
    // 44: name = the module's string `id`, or "Unknown"; returns 1 when found.
    virtual int load_name(int id);
    // 45: icon = the module's bitmap `id`, unless an icon is already set.
    virtual void load_icon(int id);

    // --- Direct accessors -------------------------------------------------
    const QString& get_name() const { return name_; }
    const QString& get_caption() const { return caption_; }
    AttributeList& get_attributes() { return attributes_; }
    const AttributeList& get_attributes() const { return attributes_; }
    const QString& get_picture_path() const { return picture_path_; }
    int get_picture_kind() const { return picture_kind_; }
    void set_picture_kind(int kind) { picture_kind_ = kind; }
    const std::shared_ptr<StatePictureList>& get_state_pictures() const { return state_pictures_; }
    int get_width() const { return width_; }
    void set_width(int width) { width_ = width; }
    int get_height() const { return height_; }
    void set_height(int height) { height_ = height; }
    const QString& get_guid() const { return guid_; }
    void set_guid(const QString& guid) { guid_ = guid; }
    const QString& get_description() const { return description_; }
    void set_description(const QString& text) { description_ = text; }
    const QString& get_source_file() const { return source_file_; }
    void set_source_file(const QString& path) { source_file_ = path; }
    void set_used(int used) { used_ = used; }
    int is_used() const { return used_; }
    int is_picture_dirty() const { return picture_dirty_; }
    const PrototypeModule* get_module() const { return module_; }
    // The icon handle itself, to tell whether clones share it.
    const std::shared_ptr<const QImage>& shared_icon() const { return icon_; }

protected:
    // Gives `clone` this prototype's icon, name and caption (when asked).
    void copy_identity_to(Prototype& clone, bool with_caption) const;

    QString guid_;
    int picture_dirty_ = 0;
    int used_ = 0;
    QImage source_picture_;
    QString picture_path_;
    QString description_;
    int picture_kind_ = -1;
    int source_width_ = 0;
    int source_height_ = 0;
    const PrototypeModule* module_ = nullptr;
    std::shared_ptr<const QImage> icon_;
    QImage picture_;
    QString name_;
    QString caption_;
    QString source_file_;
    AttributeList attributes_;
    std::shared_ptr<StatePictureList> state_pictures_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace tessary
