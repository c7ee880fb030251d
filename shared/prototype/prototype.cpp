#include "prototype.h"

namespace tessary {

CPrototype::CPrototype(const PrototypeModule* module)
    : module_(module)
    , state_pictures_(std::make_shared<StatePictureList>())
{
}

CPrototype::~CPrototype() = default;

void CPrototype::SetPicturePath(const QString& path)
{
    picture_path_ = path;
    picture_dirty_ = 1;
}

void CPrototype::Rename(const QString& text)
{
    name_ = text;
}

void CPrototype::SetIcon(const QImage& bitmap)
{
    icon_ = bitmap.isNull() ? nullptr : std::make_shared<const QImage>(bitmap);
}

QImage CPrototype::GetIcon()
{
    return icon_ ? *icon_ : QImage();
}

QImage CPrototype::GetPicture()
{
    return picture_;
}

int CPrototype::Reserved6(int /*value*/)
{
    return 0;
}

void CPrototype::AnimationTick()
{
}

void CPrototype::Reserved8()
{
}

std::unique_ptr<CPrototype> CPrototype::Clone()
{
    return nullptr;
}

void CPrototype::SetName(const QString& text)
{
    if (!text.isNull()) {
        name_ = text;
    }
}

void CPrototype::SetCaption(const QString& text)
{
    caption_ = text;
}

void CPrototype::SetIconPath(const QString& text)
{
    if (!text.isNull()) {
        picture_path_ = text;
    }
}

int CPrototype::Reserved13()
{
    return 1;
}

void CPrototype::Reserved14(int /*value*/)
{
}

int CPrototype::Reserved15()
{
    return 0;
}

int CPrototype::Reserved16()
{
    return 1;
}

int CPrototype::SelectState(int /*index*/, double /*value*/)
{
    return 0;
}

int CPrototype::SolveFromMember(int /*member*/, double /*value*/)
{
    return 0;
}

int CPrototype::AnimationSetStep(int /*step*/)
{
    return 0;
}

int CPrototype::AnimationQuery(int /*what*/)
{
    return 0;
}

QString CPrototype::GetFormula()
{
    return {};
}

void CPrototype::SetFormula(const QString& /*text*/)
{
}

QString CPrototype::GetActivationCondition()
{
    return {};
}

void CPrototype::SetActivationCondition(const QString& /*text*/)
{
}

QString CPrototype::GetDeactivationCondition()
{
    return {};
}

void CPrototype::SetDeactivationCondition(const QString& /*text*/)
{
}

int CPrototype::HasActivationCondition()
{
    return 0;
}

void CPrototype::SetHasActivationCondition(int /*on*/)
{
}

int CPrototype::HasFreeResult()
{
    return 0;
}

void CPrototype::SetFreeResult(int /*on*/)
{
}

QString CPrototype::GetAuxText()
{
    return {};
}

void CPrototype::SetAuxText(const QString& /*text*/)
{
}

int CPrototype::GetAuxValue()
{
    return 0;
}

void CPrototype::SetAuxValue(int /*value*/)
{
}

void CPrototype::ToggleInverted()
{
}

int CPrototype::IsInverted()
{
    return 0;
}

void CPrototype::SetCoefficients(int /*a*/, int /*b*/, int /*c*/, int /*d*/)
{
}

int CPrototype::GetCoefficientCount()
{
    return 0;
}

int CPrototype::GetCoefficient1()
{
    return 0;
}

int CPrototype::GetCoefficient2()
{
    return 0;
}

int CPrototype::GetCoefficient3()
{
    return 0;
}

int CPrototype::GetCoefficient4()
{
    return 0;
}

int CPrototype::GetConstantScale()
{
    return 0;
}

int CPrototype::LoadName(int id)
{
    const QString loaded = module_ != nullptr ? module_->LoadString(id) : QString();
    if (loaded.isNull()) {
        name_ = QStringLiteral("Unknown");
        return 0;
    }
    SetName(loaded);
    return 1;
}

void CPrototype::LoadIcon(int id)
{
    if (icon_ || module_ == nullptr) {
        return;
    }
    const QImage bitmap = module_->LoadBitmap(id);
    if (!bitmap.isNull()) {
        icon_ = std::make_shared<const QImage>(bitmap);
    }
}

void CPrototype::CopyIdentityTo(CPrototype& clone, bool with_caption) const
{
    clone.icon_ = icon_;
    clone.name_ = name_;
    if (with_caption) {
        clone.caption_ = caption_;
    }
}

} // namespace tessary
