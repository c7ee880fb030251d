#pragma once
// CPrototype: everything that can be placed on the sheet starts as a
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

class CPrototype {
public:
    static constexpr int standard_picture_size = 107;

    explicit CPrototype(const PrototypeModule* module);
    CPrototype(const CPrototype&) = delete;
    CPrototype& operator=(const CPrototype&) = delete;

    // --- Virtual operations, in contract order ---------------------------
    // 0: destroyed only through this, so the module that built an object
    // frees it.
    virtual ~CPrototype();
    // 1: picture_path = path; the picture is reloaded on the next GetPicture.
    virtual void SetPicturePath(const QString& path);
    // 2: name = text, always.
    virtual void Rename(const QString& text);
    // 3, 4: the palette icon, shared by the prototype and all its clones.
    virtual void SetIcon(const QImage& bitmap);
    virtual QImage GetIcon();
    // 5: the picture drawn on the sheet (null when there is none).
    virtual QImage GetPicture();
    // 6-8: hooks nobody calls; kept for their places.
    virtual int Reserved6(int value);
    virtual void AnimationTick();
    virtual void Reserved8();
    // 9: a new instance for the sheet; null when it cannot be made. The
    // caller owns the result. Every concrete class overrides it.
    virtual std::unique_ptr<CPrototype> Clone();
    // 10: a null text is ignored.
    virtual void SetName(const QString& text);
    // 11
    virtual void SetCaption(const QString& text);
    // 12: a null text is ignored; unlike SetPicturePath the picture is not
    // marked for reloading.
    virtual void SetIconPath(const QString& text);
    // 13-16: hooks nobody calls.
    virtual int Reserved13();
    virtual void Reserved14(int value);
    virtual int Reserved15();
    virtual int Reserved16();
    // 17: non-zero asks the caller to redraw the relation symbol.
    virtual int SelectState(int index, double value);
    // 18: not called.
    virtual int SolveFromMember(int member, double value);
    // 19, 20: animation hooks nobody drives.
    virtual int AnimationSetStep(int step);
    virtual int AnimationQuery(int what);
    // 21, 22: a relation's formula text in the formula language; null when
    // none (the run engine then yields 1).
    virtual QString GetFormula();
    virtual void SetFormula(const QString& text);
    // 23-28: conditional relationship: activation text such as ">5", its
    // on/off flag, deactivation text ("none" also means none).
    virtual QString GetActivationCondition();
    virtual void SetActivationCondition(const QString& text);
    virtual QString GetDeactivationCondition();
    virtual void SetDeactivationCondition(const QString& text);
    virtual int HasActivationCondition();
    virtual void SetHasActivationCondition(int on);
    // 29, 30: logical relations.
    virtual int HasFreeResult();
    virtual void SetFreeResult(int on);
    // 31-34: a spare text and integer.
    virtual QString GetAuxText();
    virtual void SetAuxText(const QString& text);
    virtual int GetAuxValue();
    virtual void SetAuxValue(int value);
    // 35, 36: when inverted the run engine negates the computed value.
    virtual void ToggleInverted();
    virtual int IsInverted();
    // 37-42: integer coefficients a, b, c, d.
    virtual void SetCoefficients(int a, int b, int c, int d);
    virtual int GetCoefficientCount();
    virtual int GetCoefficient1();
    virtual int GetCoefficient2();
    virtual int GetCoefficient3();
    virtual int GetCoefficient4();
    // 43: selects the value range of the constants' trackbar.
    virtual int GetConstantScale();
    // 44: name = the module's string `id`, or "Unknown"; returns 1 when found.
    virtual int LoadName(int id);
    // 45: icon = the module's bitmap `id`, unless an icon is already set.
    virtual void LoadIcon(int id);

    // --- Direct accessors -------------------------------------------------
    const QString& GetName() const { return name_; }
    const QString& GetCaption() const { return caption_; }
    AttributeList& GetAttributes() { return attributes_; }
    const AttributeList& GetAttributes() const { return attributes_; }
    const QString& GetPicturePath() const { return picture_path_; }
    int GetPictureKind() const { return picture_kind_; }
    void SetPictureKind(int kind) { picture_kind_ = kind; }
    const std::shared_ptr<StatePictureList>& GetStatePictures() const { return state_pictures_; }
    int GetWidth() const { return width_; }
    void SetWidth(int width) { width_ = width; }
    int GetHeight() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    const QString& GetGuid() const { return guid_; }
    void SetGuid(const QString& guid) { guid_ = guid; }
    const QString& GetDescription() const { return description_; }
    void SetDescription(const QString& text) { description_ = text; }
    const QString& GetSourceFile() const { return source_file_; }
    void SetSourceFile(const QString& path) { source_file_ = path; }
    void SetUsed(int used) { used_ = used; }
    int IsUsed() const { return used_; }
    int IsPictureDirty() const { return picture_dirty_; }
    const PrototypeModule* GetModule() const { return module_; }
    // The icon handle itself, to tell whether clones share it.
    const std::shared_ptr<const QImage>& SharedIcon() const { return icon_; }

protected:
    // Gives `clone` this prototype's icon, name and caption (when asked).
    void CopyIdentityTo(CPrototype& clone, bool with_caption) const;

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
