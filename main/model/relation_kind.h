#pragma once
// What family a relation on the sheet belongs to. The kind is told by the
// type a plug-in gives the prototype's attribute 0 (a plain number), or it
// is the user's function; it is turned into a RelationKind where the
// relation is made.

#include <cstdint>
#include <optional>

namespace tessary {

enum class RelationKind : std::int32_t {
    None = 0, // no prototype, or a type that names no kind
    SemiQuantitative = 1, // "y=a*x" and its family
    Logical = 2, // AND, OR, NOT, IF, THEN, ELSE
    Link = 3, // a qualitative link between objects
    LogicalResult = 4, // a logical relation whose attribute 0 takes a result
    Text = 5, // attribute 0 is a text
    UserFunction = 30, // the user's own formula
    Functional = 31, // a function with integer coefficients
};

constexpr std::int32_t kind_number(RelationKind kind)
{
    return static_cast<std::int32_t>(kind);
}

// The kind a type number names; nullopt for any other number.
constexpr std::optional<RelationKind> relation_kind_from_number(std::int32_t number)
{
    switch (number) {
    case kind_number(RelationKind::SemiQuantitative):
    case kind_number(RelationKind::Logical):
    case kind_number(RelationKind::Link):
    case kind_number(RelationKind::LogicalResult):
    case kind_number(RelationKind::Text):
    case kind_number(RelationKind::UserFunction):
    case kind_number(RelationKind::Functional):
        return static_cast<RelationKind>(number);
    default:
        return std::nullopt;
    }
}

constexpr bool is_logical(RelationKind kind)
{
    return kind == RelationKind::Logical || kind == RelationKind::LogicalResult;
}

} // namespace tessary
