#pragma once
// The role a relation's member plays, as its prototype gives it, and the
// role a slider takes on when it is attached to such a member. Files and
// plug-ins carry roles as plain numbers; they are turned into a MemberRole
// where they come in, and back where they go out.

#include "prototype/attribute.h"

#include <cstdint>
#include <optional>

namespace tessary {

enum class MemberRole : std::int32_t {
    None = -1, // a member without a variable's role; a slider in no relation
    Output = 0, // "y", the result
    Input = 1, // "x"
    Constant = 2, // "a", shown by the relation's constant control
    OutputMaximum = 3, // reads the output's maximum
    StartValue = 5, // "y0", reads the output's start value
    FirstFurtherVariable = 8, // the further variables of the user's function
    LastFurtherVariable = 17,
};

// The lowest and highest number a model file may carry as a role. Numbers
// between them that name no role are kept as they are (they come back
// unchanged when saved).
inline constexpr std::int32_t lowest_role_number = -1;
inline constexpr std::int32_t highest_role_number = 99;

constexpr std::int32_t role_number(MemberRole role)
{
    return static_cast<std::int32_t>(role);
}

// The role of a number from a file or a plug-in; nullopt outside
// lowest_role_number..highest_role_number.
constexpr std::optional<MemberRole> member_role_from_number(std::int32_t number)
{
    if (number < lowest_role_number || number > highest_role_number) {
        return std::nullopt;
    }
    return static_cast<MemberRole>(number);
}

constexpr bool is_further_variable(MemberRole role)
{
    return role >= MemberRole::FirstFurtherVariable && role <= MemberRole::LastFurtherVariable;
}

// The role of the n-th further variable (n from 0).
constexpr MemberRole further_variable(int n)
{
    return static_cast<MemberRole>(role_number(MemberRole::FirstFurtherVariable) + n);
}

// The role a prototype gives its member attribute; a number no file could
// carry counts as no role.
inline MemberRole role_of(const Attribute& member)
{
    return member_role_from_number(member.member_role).value_or(MemberRole::None);
}

} // namespace tessary
