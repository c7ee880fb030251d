/*
 * Turns a family number and up to four integer coefficients into the formula text of a relation.
 * The constructor creates the members and default coefficients, set_coefficients replaces the
 * values, and get_formula writes the text afresh on each call. Family 0 bypasses the coefficients
 * and returns the text stored by set_formula. Each family counts its live instances: the first
 * loads icon and name, the second loads a picture that the family shares until at most one
 * instance remains.
 */
#include "functional_relation.h"

#include "catalogue.h"

#include <string>

namespace primset {

using tessary::Attribute;

namespace {

struct FamilyState {
    int instances = 0;
    QImage picture;
};

std::array<FamilyState, functional_families.size()>& family_states()
{
    static std::array<FamilyState, functional_families.size()> states;
    return states;
}

// Does no range check. The members pass the corrected family_, and the static queries test their
// argument first.
FamilyState& state_of(int family)
{
    return family_states()[static_cast<std::size_t>(family)];
}

// A coefficient as it goes into a formula: a negative one gets a leading
// "0" so that the formula needs no unary minus, and parentheses where it
// stands alone as a numerator or an exponent.
std::string written(int c, bool alone)
{
    if (c >= 0) {
        return std::to_string(c);
    }
    // -3 becomes "0-3". As a factor it still works by precedence: "0-3*x" is 0-(3*x).
    const std::string negative = "0" + std::to_string(c);
    return alone ? "(" + negative + ")" : negative;
}

// The order of calls fixes the attribute index: x is added first and y second, while the role is 1
// for x and 0 for y.
void add_member(tessary::AttributeList& list, std::int32_t type, const char* name, int role)
{
    auto member = std::make_unique<Attribute>(type, QString::fromUtf8(name));
    member->minimum = 0;
    member->maximum = 0;
    member->member_role = role;
    list.append(std::move(member));
}

} // namespace

// An unknown number becomes family 1, the proportion, not family 0. So 16 yields a relation with a
// usable default formula instead of an empty typed one.
FunctionalRelation::FunctionalRelation(const tessary::PrototypeModule* module, int family)
    : ComputingRelation(module)
    , family_(family >= 0 && family < static_cast<int>(functional_families.size()) ? family : 1)
{
    const FunctionalFamily& f = functional_families[static_cast<std::size_t>(family_)];
    width_ = function_symbol_width;
    height_ = function_symbol_height;
    if (user_function()) {
        add_member(attributes_, tessary::attribute_numeric, "x", 1);
        add_member(attributes_, tessary::attribute_numeric, "y", 0);
        // Seven spare inputs with roles 8 to 14, each named "none" at the start.
        for (int role = 8; role <= 14; ++role) {
            add_member(attributes_, tessary::attribute_numeric, "none", role);
        }
    } else {
        coefficient_count_ = f.coefficient_count;
        for (int i = 0; i < coefficient_count_; ++i) {
            // With every coefficient at 1, a new family 5 relation reads "y=1*x^2+1*x+1".
            coefficients_[static_cast<std::size_t>(i)] = 1;
        }
        add_member(attributes_, tessary::attribute_function_member, "x", 1);
        add_member(attributes_, tessary::attribute_function_member, "y", 0);
    }

    FamilyState& state = state_of(family_);
    ++state.instances;
    if (state.instances == 1) {
        load_icon(f.bitmap_id);
        load_name(f.string_id);
    } else if (state.instances == 2) {
        state.picture = module_ != nullptr ? module_->load_bitmap(f.bitmap_id) : QImage();
    }
}

FunctionalRelation::~FunctionalRelation()
{
    FamilyState& state = state_of(family_);
    --state.instances;
    if (state.instances <= 1) {
        state.picture = QImage();
    }
}

int FunctionalRelation::instances(int family)
{
    return family >= 0 && family < static_cast<int>(functional_families.size()) ? state_of(family).instances : 0;
}

bool FunctionalRelation::has_shared_picture(int family)
{
    return family >= 0 && family < static_cast<int>(functional_families.size()) && !state_of(family).picture.isNull();
}

// Null while fewer than two instances of the family are alive, so callers must be ready for an
// empty image.
QImage FunctionalRelation::get_picture()
{
    return state_of(family_).picture;
}

std::unique_ptr<tessary::Prototype> FunctionalRelation::clone()
{
    auto clone = std::make_unique<FunctionalRelation>(module_, family_);
    copy_identity_to(*clone, user_function());
    return clone;
}

// The index is not checked and must be 0 to 3. Slots beyond the family's count keep their initial
// 0.
int FunctionalRelation::coefficient(int index) const
{
    return coefficients_[static_cast<std::size_t>(index)];
}

QString FunctionalRelation::get_formula()
{
    if (user_function()) {
        return formula_text_;
    }
    const auto c = [this](int i) { return written(coefficient(i), false); };
    const auto alone = [this](int i) { return written(coefficient(i), true); };
    std::string f;
    switch (family_) {
    case 1:
        f = "y=" + c(0) + "*x";
        break;
    case 2:
        f = "y=" + alone(0) + "/x";
        break;
    case 3:
        f = "y=" + c(0) + "*x^2";
        break;
    case 4:
        f = "y=" + c(0) + "*x+" + c(1);
        break;
    case 5:
        f = "y=" + c(0) + "*x^2+" + c(1) + "*x+" + c(2);
        break;
    case 6:
        f = "y=" + c(0) + "*x^3+" + c(1) + "*x^2+" + c(2) + "*x+" + c(3);
        break;
    case 7:
        f = "y=sqrt(x)";
        break;
    case 8:
        f = "y=sin(x)";
        break;
    case 9:
        f = "y=cos(x)";
        break;
    case 10:
        f = "y=tan(x)";
        break;
    case 11:
        f = "y=log(x)";
        break;
    case 12:
        f = "y=exp(x)";
        break;
    case 13:
        // Both sums need their parentheses, or only the neighbouring terms would be divided.
        // Coefficients 2, -1, 1, 3 give "y=(2*x+0-1)/(1*x+3)".
        f = "y=(" + c(0) + "*x+" + c(1) + ")/(" + c(2) + "*x+" + c(3) + ")";
        break;
    case 14:
        f = "y=" + c(0) + "*x^3";
        break;
    // Reached only by family 15, because the constructor limits family_ to 0..15 and family 0 has
    // already returned. The exponent needs its parentheses: x^(0-2) without them would be (x^0)-2.
    default:
        f = "y=x^" + alone(0);
        break;
    }
    return QString::fromStdString(f);
}

void FunctionalRelation::set_formula(const QString& text)
{
    // Accepted for any family, but get_formula reads it only for family 0.
    formula_text_ = text;
}

void FunctionalRelation::set_coefficients(int a, int b, int c, int d)
{
    if (user_function()) {
        return;
    }
    const std::array<int, 4> given{a, b, c, d};
    // Families without coefficients still store the first value. It does not appear in their
    // formula, but get_coefficient1 returns it. The remaining arguments are ignored beyond the
    // family's count.
    const int stored = coefficient_count_ < 1 ? 1 : coefficient_count_;
    for (int i = 0; i < stored; ++i) {
        coefficients_[static_cast<std::size_t>(i)] = given[static_cast<std::size_t>(i)];
    }
}

int FunctionalRelation::get_coefficient_count()
{
    return user_function() ? 0 : coefficient_count_;
}

int FunctionalRelation::get_coefficient1()
{
    return user_function() ? 0 : coefficient(0);
}

// This getter and the next two return 0 for a coefficient the family lacks. Family 0 is covered as
// well, since its count stays 0.
int FunctionalRelation::get_coefficient2()
{
    return coefficient_count_ >= 2 ? coefficient(1) : 0;
}

int FunctionalRelation::get_coefficient3()
{
    return coefficient_count_ >= 3 ? coefficient(2) : 0;
}

int FunctionalRelation::get_coefficient4()
{
    return coefficient_count_ >= 4 ? coefficient(3) : 0;
}

} // namespace primset
