#include "documents/model_codec.h"

#include "platform/log.h"
#include "platform/number_format.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace tessary {

namespace {

// Significant digits of the number texts: values, and probabilities.
constexpr int value_digits = 10;
constexpr int probability_digits = 5;

// Limits of the fields that size what follows them.
constexpr int max_further_names = 7;
constexpr int max_coefficients = 4;
constexpr int max_members = 10;
constexpr int max_last_value_index = 100;

// The type code that opens the kind block of a relation kind; 0 for kinds
// that write no block.
int block_code_of_kind(int kind)
{
    switch (kind) {
    case record_kind_semi_quantitative:
        return block_semi_quantitative;
    case record_kind_link:
        return block_link;
    case record_kind_user_function:
        return block_user_function;
    case record_kind_functional:
        return block_functional;
    case record_kind_logical:
    case record_kind_logical_result:
        return block_logical;
    default:
        return 0;
    }
}

// The attribute type of an object's attribute 0 that gives it a text (an
// abstract object) or an EVENTUAL flag per slider (a discrete entity).
constexpr int object_kind_discrete = 2;
constexpr int object_kind_abstract = 5;

// ---------------------------------------------------------------- writing

class StreamWriter {
public:
    void put_int(int value)
    {
        const auto bits = static_cast<quint32>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.append(static_cast<char>((bits >> shift) & 0xffU));
    }

    void put_counted(const QByteArray& raw)
    {
        put_int(static_cast<int>(raw.size()) + 1);
        bytes_.append(raw);
        bytes_.append('\0');
    }

    void put_text(const QString& text) { put_counted(encode_stored_text(text)); }

    void put_number(double value, int digits)
    {
        put_counted(QByteArray::fromStdString(storable_number(value, digits)));
    }

    // A 0/1 flag, and the text after a 1.
    void put_flagged(const FlaggedText& text)
    {
        put_int(text ? 1 : 0);
        if (text)
            put_text(*text);
    }

    void put_notepad_text(const QString& text)
    {
        const QByteArray raw = encode_stored_text(text);
        put_int(static_cast<int>(raw.size()));
        bytes_.append(raw);
    }

    QByteArray take() { return std::move(bytes_); }

private:
    // Readers refuse texts that are not finite numbers, so a value that would
    // not read back is written as the nearest number that does: infinities
    // as the largest finite value, NaN and unreadable tiny values as 0.
    static std::string storable_number(double value, int digits)
    {
        constexpr double largest = 1.7976e308; // still finite after rounding to 5 digits
        if (std::isnan(value))
            value = 0;
        value = std::clamp(value, -largest, largest);
        std::string text = gcvt_number_text(value, digits);
        const std::optional<double> back = parse_number_text(text);
        if (!back || !std::isfinite(*back))
            text = gcvt_number_text(0, digits);
        return text;
    }

    QByteArray bytes_;
};

void write_slider(StreamWriter& out, const SliderRecord& slider, int object_kind)
{
    out.put_int(slider.save_id);
    out.put_int(slider.attribute_index);
    out.put_int(slider.position);
    out.put_int(slider.locked);
    out.put_int(slider.member_role);
    out.put_int(slider.show_values);
    if (slider.show_values == 1) {
        // Two ints of an older show-values window that readers skip.
        out.put_int(1);
        out.put_int(1);
    }
    out.put_number(slider.start, value_digits);
    out.put_number(slider.minimum, value_digits);
    out.put_number(slider.maximum, value_digits);
    out.put_number(slider.value, value_digits);
    if (object_kind != object_kind_discrete)
        return;
    out.put_int(slider.eventual ? 1 : 0);
    if (!slider.eventual)
        return;
    // The last value index is told by the probabilities themselves, so that
    // what is written always reads back; readers take at most 101 of them.
    std::vector<double> probabilities = slider.probabilities;
    if (probabilities.empty())
        probabilities.push_back(0);
    if (probabilities.size() > static_cast<size_t>(max_last_value_index) + 1)
        probabilities.resize(static_cast<size_t>(max_last_value_index) + 1);
    out.put_int(static_cast<int>(probabilities.size()) - 1);
    for (const double probability : probabilities)
        out.put_number(probability, probability_digits);
}

void write_object(StreamWriter& out, const ObjectRecord& object)
{
    out.put_int(object.id);
    out.put_int(object.library ? 1 : 0);
    out.put_text(object.source);
    out.put_int(object.x);
    out.put_int(object.y);
    // The count includes the empty slider, which has no record. It is made to
    // agree with the records written, or the file would not read back.
    const int slider_count
        = object.sliders.empty() ? std::clamp(object.slider_count, 0, 1) : static_cast<int>(object.sliders.size()) + 1;
    out.put_int(slider_count);
    if (object.kind == object_kind_abstract)
        out.put_text(object.text);
    for (const SliderRecord& slider : object.sliders)
        write_slider(out, slider, object.kind);
}

void write_semi_quantitative(StreamWriter& out, const SemiQuantitativeBlock& block)
{
    out.put_int(block.inverted);
    out.put_int(block.has_constant_slider);
    out.put_int(block.constant);
    for (const double scale : block.scale)
        out.put_number(scale, value_digits);
    out.put_flagged(block.activation);
    out.put_flagged(block.deactivation);
    out.put_int(block.result_linked);
}

void write_user_function(StreamWriter& out, const UserFunctionBlock& block)
{
    out.put_int(block.inverted);
    out.put_flagged(block.formula);
    out.put_text(block.member0_name);
    out.put_text(block.member1_name);
    out.put_flagged(block.activation);
    out.put_flagged(block.deactivation);
    const int further = std::min(static_cast<int>(block.further_names.size()), max_further_names);
    out.put_int(further);
    for (int i = 0; i < further; ++i)
        out.put_text(block.further_names.at(i));
}

void write_functional(StreamWriter& out, const FunctionalBlock& block)
{
    out.put_int(block.inverted);
    const int count = std::clamp(block.coefficient_count, 0, max_coefficients);
    out.put_int(count);
    for (int i = 0; i < max_coefficients; ++i)
        out.put_int(i < count ? block.coefficients.at(static_cast<size_t>(i)) : 0);
    out.put_flagged(block.activation);
}

void write_logical(StreamWriter& out, const LogicalBlock& block)
{
    out.put_int(block.result_linked);
    if (block.result_linked != 1)
        return;
    out.put_int(static_cast<int>(block.member_is_result.size()));
    for (const int flag : block.member_is_result)
        out.put_int(flag);
}

void write_relation(StreamWriter& out, const RelationRecord& relation)
{
    out.put_int(relation.file_id);
    out.put_text(relation.name);
    out.put_int(relation.x);
    out.put_int(relation.y);
    const int code = block_code_of_kind(relation.kind);
    if (code != 0)
        out.put_int(code);
    switch (code) {
    case block_semi_quantitative:
        write_semi_quantitative(out, relation.semi_quantitative.value_or(SemiQuantitativeBlock{}));
        break;
    case block_user_function:
        write_user_function(out, relation.user_function.value_or(UserFunctionBlock{}));
        break;
    case block_functional:
        write_functional(out, relation.functional.value_or(FunctionalBlock{}));
        break;
    case block_logical:
        write_logical(out, relation.logical.value_or(LogicalBlock{}));
        break;
    default:
        break; // links: the type code alone
    }
    out.put_int(static_cast<int>(relation.members.size()));
    if (relation.kind == record_kind_link && link_has_label(relation.name))
        out.put_text(relation.label.value_or(QString()));
    for (const int member : relation.members)
        out.put_int(member);
}

} // namespace

QByteArray encode_sheet(const SheetRecord& sheet)
{
    StreamWriter out;
    out.put_int(model_format_marker);
    const QByteArray path = encode_stored_text(sheet.background_path);
    if (path.isEmpty()) {
        out.put_int(0);
    } else if (path.size() + 1 > max_background_path_bytes) {
        // Readers refuse a longer path, and with it the whole model: keep the
        // model readable and drop the background.
        trace(1, 0, "Background path of %lld bytes is too long for a model file; saved without background",
            static_cast<long long>(path.size()));
        out.put_int(0);
    } else {
        out.put_int(1);
        out.put_counted(path);
    }
    return out.take();
}

QByteArray encode_objects(const std::vector<ObjectRecord>& objects)
{
    StreamWriter out;
    out.put_int(static_cast<int>(objects.size()));
    for (const ObjectRecord& object : objects)
        write_object(out, object);
    return out.take();
}

QByteArray encode_relations(const std::vector<RelationRecord>& relations)
{
    StreamWriter out;
    out.put_int(static_cast<int>(relations.size()));
    for (const RelationRecord& relation : relations)
        write_relation(out, relation);
    return out.take();
}

QByteArray encode_notepad(const std::array<QString, notepad_text_count>& texts)
{
    StreamWriter out;
    for (const QString& text : texts)
        out.put_notepad_text(text);
    return out.take();
}

bool decode_sheet(const QByteArray&, SheetRecord& out, DecodeFailure& failure)
{
    out = SheetRecord{};
    failure = DecodeFailure{};
    failure.trace = QStringLiteral("Failed to Load SHEET");
    failure.detail = QStringLiteral("not yet readable");
    return false;
}

bool decode_objects(
    const QByteArray&, ModelFormat, const RecordKinds&, std::vector<ObjectRecord>& out, DecodeFailure& failure)
{
    out.clear();
    failure = DecodeFailure{};
    failure.trace = QStringLiteral("Failed to Load Objects");
    failure.detail = QStringLiteral("not yet readable");
    return false;
}

bool decode_relations(const QByteArray&, const RecordKinds&, std::vector<RelationRecord>& out, DecodeFailure& failure)
{
    out.clear();
    failure = DecodeFailure{};
    failure.trace = QStringLiteral("Failed to Load Relations");
    failure.detail = QStringLiteral("not yet readable");
    return false;
}

bool decode_notepad(const QByteArray&, std::array<QString, notepad_text_count>& out, DecodeFailure& failure)
{
    out = {};
    failure = DecodeFailure{};
    failure.trace = QStringLiteral("Failed to Load Notepad State");
    failure.detail = QStringLiteral("not yet readable");
    return false;
}

} // namespace tessary
