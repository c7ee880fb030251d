/*
 * Lets codec tests state expected streams as bytes and compare decoded records directly. Bytes
 * appends primitive fields to one buffer and hands it over as a QByteArray, so a test can check
 * the encoder or feed a decoder without one vouching for the other. FakeKinds answers the
 * decoders' questions about which kind a name has, from fixed tables instead of loaded prototypes.
 * The stream operators and equality operators sit in the namespaces of the types they serve, where
 * argument-dependent lookup finds them from inside googletest and the standard containers.
 */
#pragma once
// Helpers of the model codec tests: stream bytes built by hand, field by
// field, and prototype kinds for a few entity and relation names.

#include "documents/model_codec.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <tuple>

#include <map>
#include <optional>
#include <ostream>
#include <utility>

// QStrings in test messages and failure output, as UTF-8.
inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << '"' << text.toStdString() << '"';
}
// googletest prefers a PrintTo overload. Without one it could treat QString as a container, since
// it has iterators, and print a list of characters instead of the text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text;
}

namespace tessary::testing {

// Builds stream bytes from the byte layout, independently of the encoder.
class Bytes {
public:
    // Appends four bytes, lowest first: 260 becomes 04 01 00 00.
    Bytes& i32(int value)
    {
        // The shifts work on the unsigned value, so negative numbers come out in two's complement:
        // -1 gives four FF bytes.
        const auto bits = static_cast<quint32>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.append(static_cast<char>((bits >> shift) & 0xffU));
        return *this;
    }
    // A counted string of raw bytes: length + 1, the bytes, a zero byte.
    Bytes& counted(const QByteArray& raw)
    {
        // The prefix includes the terminator: "abc" is stored as 4, its three bytes and a zero,
        // and an empty string as 1 and a zero.
        i32(static_cast<int>(raw.size()) + 1);
        bytes_.append(raw);
        bytes_.append('\0');
        return *this;
    }
    // Takes the text up to its first zero byte; data with embedded zeros needs the QByteArray
    // overload.
    Bytes& counted(const char* ascii) { return counted(QByteArray(ascii)); }
    // A notepad text: length, the bytes.
    Bytes& notepad(const QByteArray& raw)
    {
        // An empty text leaves just four zero bytes, unlike counted(), which would write a length
        // of 1 and a terminator.
        i32(static_cast<int>(raw.size()));
        bytes_.append(raw);
        return *this;
    }
    // Adds no length and no terminator, so the caller is responsible for any framing.
    Bytes& raw(const QByteArray& raw)
    {
        bytes_.append(raw);
        return *this;
    }
    Bytes& append(const Bytes& other) { return raw(other.bytes_); }

    const QByteArray& bytes() const { return bytes_; }
    // The implicit conversion lets a test pass a builder straight to a decoder. EXPECT_EQ deduces
    // its argument types, so comparisons name QByteArray explicitly.
    operator QByteArray() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Entity kinds: 1 numeric, 2 discrete, 3 plain picture, 5 abstract text.
// Relation kinds: 1 semi-quantitative, 2/4 logical, 3 link, 30 user
// function, 31 functional, 7 one without a kind block.
class FakeKinds final : public RecordKinds {
public:
    std::optional<int> object_kind(bool library, const QString& source) const override
    {
        // The library flag is part of the key: a name listed with false is unknown when asked for
        // with true, and the result is then nullopt rather than a default kind.
        const auto found = objects_.find({library, source});
        if (found == objects_.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<int> relation_kind(const QString& name) const override
    {
        const auto found = relations_.find(name);
        if (found == relations_.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::pair<bool, QString>, int> objects_{
        {{false, QStringLiteral("Ποσότητα")}, 1},
        {{false, QStringLiteral("Κατάσταση")}, 2},
        {{false, QStringLiteral("Εικόνα")}, 3},
        {{false, QStringLiteral("Σημείωση")}, 5},
        {{true, QStringLiteral("C:\\Βιβλιοθήκη\\car.ent")}, 1},
    };
    std::map<QString, int> relations_{
        {QStringLiteral("Μεγαλώνει-Μικραίνει"), 1},
        {QStringLiteral("ΚΑΙ"), 2},
        {QStringLiteral("ΑΝ"), 4},
        {QStringLiteral("Απλή σύνδεση"), 3},
        {QStringLiteral("Απλή διακεκομμένη"), 3},
        {QStringLiteral("Επηρεάζει"), 3},
        {QStringLiteral("Συνάρτηση"), 30},
        {QStringLiteral("Αναλογία"), 31},
        {QStringLiteral("Ομάδα"), 7},
    };
};

// The bytes of a text in windows-1253.
inline QByteArray w1253(const QString& text)
{
    // The encoder is looked up by name at run time. encode() returns a lazy result that refers to
    // the encoder; converting it to QByteArray in the return statement happens while the encoder
    // still exists.
    QStringEncoder encoder("windows-1253");
    return encoder.encode(text);
}

} // namespace tessary::testing

// Field-by-field equality of the records, for comparing what was decoded.
namespace tessary {

inline bool operator==(const SheetRecord& a, const SheetRecord& b)
{
    return std::tie(a.format, a.background_path) == std::tie(b.format, b.background_path);
}

// A field added to the record has to be added to both lists at the same position, or differences
// in it go unnoticed. Each pair is compared with its own ==, without any tolerance for numbers.
inline bool operator==(const SliderRecord& a, const SliderRecord& b)
{
    return std::tie(a.save_id, a.attribute_index, a.position, a.locked, a.member_role, a.show_values, a.start,
               a.minimum, a.maximum, a.value, a.eventual, a.probabilities)
        == std::tie(b.save_id, b.attribute_index, b.position, b.locked, b.member_role, b.show_values, b.start,
            b.minimum, b.maximum, b.value, b.eventual, b.probabilities);
}

// The stored slider count is compared as well as the sliders themselves, so a count that disagrees
// with the list shows up.
inline bool operator==(const ObjectRecord& a, const ObjectRecord& b)
{
    return std::tie(a.id, a.library, a.source, a.x, a.y, a.kind, a.slider_count, a.text, a.sliders)
        == std::tie(b.id, b.library, b.source, b.x, b.y, b.kind, b.slider_count, b.text, b.sliders);
}

inline bool operator==(const SemiQuantitativeBlock& a, const SemiQuantitativeBlock& b)
{
    return std::tie(
               a.inverted, a.has_constant_slider, a.constant, a.scale, a.activation, a.deactivation, a.result_linked)
        == std::tie(
            b.inverted, b.has_constant_slider, b.constant, b.scale, b.activation, b.deactivation, b.result_linked);
}

inline bool operator==(const UserFunctionBlock& a, const UserFunctionBlock& b)
{
    return std::tie(
               a.inverted, a.formula, a.member0_name, a.member1_name, a.activation, a.deactivation, a.further_names)
        == std::tie(
            b.inverted, b.formula, b.member0_name, b.member1_name, b.activation, b.deactivation, b.further_names);
}

inline bool operator==(const FunctionalBlock& a, const FunctionalBlock& b)
{
    return std::tie(a.inverted, a.coefficient_count, a.coefficients, a.activation)
        == std::tie(b.inverted, b.coefficient_count, b.coefficients, b.activation);
}

inline bool operator==(const LogicalBlock& a, const LogicalBlock& b)
{
    return std::tie(a.result_linked, a.member_is_result) == std::tie(b.result_linked, b.member_is_result);
}

// The four blocks are compared whatever the kind says, so a block filled under the wrong kind
// counts as a difference.
inline bool operator==(const RelationRecord& a, const RelationRecord& b)
{
    return std::tie(a.file_id, a.name, a.x, a.y, a.kind, a.semi_quantitative, a.user_function, a.functional, a.logical,
               a.label, a.members)
        == std::tie(b.file_id, b.name, b.x, b.y, b.kind, b.semi_quantitative, b.user_function, b.functional, b.logical,
            b.label, b.members);
}

} // namespace tessary
