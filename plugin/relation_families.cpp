/*
 * Implements three kinds of relation prototypes on one scheme. A constructor brings its family
 * number into range, fills size and members from the catalogue row and counts itself in; the
 * destructor counts itself out, and clone() goes through the same constructor. Counts and shared
 * pictures live in one static array per kind, indexed by family. They are changed without a lock,
 * so instances must not be made or destroyed on several threads at once.
 */
#include "relation_families.h"

#include "catalogue.h"

#include <array>

namespace primset {

using tessary::Attribute;

namespace {

// The count includes the prototype itself. The picture is null unless at least two instances are
// alive.
struct FamilyState {
    int instances = 0;
    QImage picture;
};

// Does not check the range: family_ is valid from construction on, and the static instances()
// functions test their argument first.
template <std::size_t N> FamilyState& state_in(std::array<FamilyState, N>& states, int family)
{
    return states[static_cast<std::size_t>(family)];
}

// A function static exists from its first use, so it is ready whenever the first constructor
// counts itself in.
std::array<FamilyState, semi_quantitative_families.size()>& semi_states()
{
    static std::array<FamilyState, semi_quantitative_families.size()> states;
    return states;
}

std::array<FamilyState, link_families.size()>& link_states()
{
    static std::array<FamilyState, link_families.size()> states;
    return states;
}

std::array<FamilyState, logical_families.size()>& logical_states()
{
    static std::array<FamilyState, logical_families.size()> states;
    return states;
}

// The unnamed array only lets the compiler deduce N. A number outside 0 to N - 1 becomes family 0,
// so the constructors never fail on it.
template <std::size_t N> int valid_family(int family, const std::array<FamilyState, N>&)
{
    return family >= 0 && family < static_cast<int>(N) ? family : 0;
}

// The class pattern: the first instance takes the icon and the name, the
// second loads the shared picture; the last one but the prototype frees it.
void count_in(FamilyState& state, tessary::Prototype& prototype, const tessary::PrototypeModule* module, int string_id,
    int icon_id, int picture_id)
{
    // Counted before the tests, so 1 means the first instance. Third and later instances load
    // nothing here.
    ++state.instances;
    if (state.instances == 1) {
        prototype.load_icon(icon_id);
        prototype.load_name(string_id);
    } else if (state.instances == 2) {
        // Without a module the shared picture stays null. If the count falls to 1 and rises again,
        // the picture is loaded anew.
        state.picture = module != nullptr ? module->load_bitmap(picture_id) : QImage();
    }
}

void count_out(FamilyState& state)
{
    --state.instances;
    // Going from 3 to 2 keeps the picture, going from 2 to 1 frees it. Images already handed out
    // stay valid, because QImage shares its pixels by reference count.
    if (state.instances <= 1) {
        state.picture = QImage();
    }
}

// The list takes ownership; the returned reference lets the caller finish the member after it is
// appended.
Attribute& add_member(tessary::AttributeList& list, std::int32_t type, const QString& name, int role)
{
    auto member = std::make_unique<Attribute>(type, name);
    member->minimum = 0;
    member->maximum = 0;
    member->member_role = role;
    return list.append(std::move(member));
}

} // namespace

// --- Semi-quantitative relations -----------------------------------------------

SemiQuantitativeRelation::SemiQuantitativeRelation(const tessary::PrototypeModule* module, int family)
    : ComputingRelation(module)
    , family_(valid_family(family, semi_states()))
{
    const SemiQuantitativeFamily& f = semi_quantitative_families[static_cast<std::size_t>(family_)];
    width_ = relation_symbol_size;
    height_ = relation_symbol_size;
    add_member(attributes_, tessary::attribute_numeric, QStringLiteral("x"), 1);
    add_member(attributes_, tessary::attribute_numeric, QStringLiteral("y"), 0);
    add_member(attributes_, tessary::attribute_numeric, QStringLiteral("a"), 2);
    // Only the constant family has a fourth member, placed last so that x, y and a keep the same
    // positions in every family.
    if (family_ == semi_quantitative_constant) {
        add_member(attributes_, tessary::attribute_numeric, QStringLiteral("y0"), 5);
    }
    // Counting in comes last: a constructor that throws before this point runs no destructor, and
    // the count would stay too high.
    count_in(state_in(semi_states(), family_), *this, module_, f.string_id, f.icon_id, f.picture_id);
}

SemiQuantitativeRelation::~SemiQuantitativeRelation()
{
    count_out(state_in(semi_states(), family_));
}

// Unlike the constructor, an invalid family is not mapped to 0 but reports no instances.
int SemiQuantitativeRelation::instances(int family)
{
    return family >= 0 && family < static_cast<int>(semi_quantitative_families.size())
        ? state_in(semi_states(), family).instances
        : 0;
}

QImage SemiQuantitativeRelation::get_picture()
{
    return state_in(semi_states(), family_).picture;
}

std::unique_ptr<tessary::Prototype> SemiQuantitativeRelation::clone()
{
    // The constructor counts the clone in, so the first clone of a lone prototype also loads the
    // shared picture.
    auto clone = std::make_unique<SemiQuantitativeRelation>(module_, family_);
    copy_identity_to(*clone, family_ != semi_quantitative_increase_decrease);
    return clone;
}

QString SemiQuantitativeRelation::get_formula()
{
    return QString::fromUtf8(semi_quantitative_families[static_cast<std::size_t>(family_)].formula);
}

QString SemiQuantitativeRelation::get_aux_text()
{
    return family_ == semi_quantitative_proportional ? aux_text_ : Prototype::get_aux_text();
}

void SemiQuantitativeRelation::set_aux_text(const QString& text)
{
    // Other families ignore the text, in step with get_aux_text, which answers for them from the
    // base class.
    if (family_ == semi_quantitative_proportional) {
        aux_text_ = text;
    }
}

int SemiQuantitativeRelation::get_aux_value()
{
    return family_ == semi_quantitative_proportional ? aux_value_ : Prototype::get_aux_value();
}

void SemiQuantitativeRelation::set_aux_value(int value)
{
    if (family_ == semi_quantitative_proportional) {
        aux_value_ = value;
    }
}

int SemiQuantitativeRelation::get_constant_scale()
{
    return semi_quantitative_families[static_cast<std::size_t>(family_)].constant_scale;
}

// --- Qualitative links -------------------------------------------------------------

QualitativeLink::QualitativeLink(const tessary::PrototypeModule* module, int family)
    : Prototype(module)
    , family_(valid_family(family, link_states()))
{
    const LinkFamily& f = link_families[static_cast<std::size_t>(family_)];
    width_ = f.width;
    height_ = f.height;
    for (int i = 0; i < f.members; ++i) {
        // All members carry the same kind word. Only the one at index 0 holds the line style and
        // the label, and clone() looks for the label there.
        Attribute& member = add_member(attributes_, tessary::attribute_object, QString::fromUtf8(f.kind_word), -1);
        if (i == 0) {
            // The line style: dotted links are drawn with a dotted pen.
            member.minimum = f.dotted ? 1.0 : 0.0;
            if (f.labelled) {
                member.text = QString::fromUtf8(link_label_start);
            }
        }
    }
    count_in(state_in(link_states(), family_), *this, module_, f.string_id, f.icon_id, f.picture_id);
}

QualitativeLink::~QualitativeLink()
{
    count_out(state_in(link_states(), family_));
}

int QualitativeLink::instances(int family)
{
    return family >= 0 && family < static_cast<int>(link_families.size()) ? state_in(link_states(), family).instances
                                                                          : 0;
}

QImage QualitativeLink::get_picture()
{
    // The label is drawn by the sheet over this picture.
    return state_in(link_states(), family_).picture;
}

std::unique_ptr<tessary::Prototype> QualitativeLink::clone()
{
    auto clone = std::make_unique<QualitativeLink>(module_, family_);
    copy_identity_to(*clone, true);
    if (link_families[static_cast<std::size_t>(family_)].labelled) {
        const Attribute* mine = attributes_.get(0);
        Attribute* theirs = clone->attributes_.get(0);
        if (mine != nullptr && theirs != nullptr) {
            // Building from characters and length allocates a new buffer at once; a plain
            // assignment would share one until either side is changed.
            theirs->text = QString(mine->text.constData(), mine->text.size()); // a copy of its own
        }
    }
    return clone;
}

// --- Logical relations ---------------------------------------------------------------

LogicalRelation::LogicalRelation(const tessary::PrototypeModule* module, int family)
    : Prototype(module)
    , family_(valid_family(family, logical_states()))
    , free_result_(logical_families[static_cast<std::size_t>(family_)].free_result)
{
    // The initialiser of free_result_ already indexes the catalogue with family_, so family_ must
    // stay declared before it in the class.
    const LogicalFamily& f = logical_families[static_cast<std::size_t>(family_)];
    width_ = f.width;
    height_ = f.height;
    add_member(attributes_, tessary::attribute_discrete, QString::fromUtf8(f.first_label), -1);
    // A row that asks for two members but has no second label gets just one.
    if (f.members > 1 && f.second_label != nullptr) {
        add_member(attributes_, tessary::attribute_discrete, QString::fromUtf8(f.second_label), -1);
    }
    count_in(state_in(logical_states(), family_), *this, module_, f.string_id, f.icon_id, f.picture_id);
}

LogicalRelation::~LogicalRelation()
{
    count_out(state_in(logical_states(), family_));
}

int LogicalRelation::instances(int family)
{
    return family >= 0 && family < static_cast<int>(logical_families.size())
        ? state_in(logical_states(), family).instances
        : 0;
}

QImage LogicalRelation::get_picture()
{
    const QImage& shared = state_in(logical_states(), family_).picture;
    // Tests the catalogue and not free_result_, so set_free_result does not change which picture
    // is returned.
    if (logical_families[static_cast<std::size_t>(family_)].free_result == 0) {
        return shared;
    }
    // IF, THEN and ELSE draw on a picture of their own.
    if (picture_.isNull() && !shared.isNull()) {
        // The deep copy is made once, on the first request after the shared picture exists, and
        // drawing on it leaves the other instances untouched.
        picture_ = shared.copy();
    }
    return picture_;
}

std::unique_ptr<tessary::Prototype> LogicalRelation::clone()
{
    auto clone = std::make_unique<LogicalRelation>(module_, family_);
    copy_identity_to(*clone, true);
    // The constructor set the catalogue's value; this carries over a switch changed since then.
    clone->free_result_ = free_result_;
    return clone;
}

QString LogicalRelation::get_formula()
{
    return QString::fromUtf8(logical_families[static_cast<std::size_t>(family_)].formula);
}

int LogicalRelation::has_free_result()
{
    return free_result_;
}

void LogicalRelation::set_free_result(int on)
{
    free_result_ = on;
}

int LogicalRelation::select_state(int index, double value)
{
    // For these families the base class is not called at all, whatever set_free_result has stored.
    if (logical_families[static_cast<std::size_t>(family_)].free_result != 0) {
        return 0;
    }
    return Prototype::select_state(index, value);
}

} // namespace primset
