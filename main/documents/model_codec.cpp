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

// ---------------------------------------------------------------- reading

constexpr qsizetype int_bytes = 4;
// The smallest counted string: its length and the zero byte.
constexpr qsizetype min_counted_bytes = int_bytes + 1;
// Smallest records, to check a count against the bytes left before anything
// is allocated for it: id, library flag, source, x, y, slider count...
constexpr qsizetype min_object_bytes = 5 * int_bytes + min_counted_bytes;
// ...file id, name, x, y, member count...
constexpr qsizetype min_relation_bytes = 4 * int_bytes + min_counted_bytes;
// ...and five ints and four number texts (plus show values after ver07).
qsizetype min_slider_bytes(ModelFormat format, int object_kind)
{
    qsizetype bytes = 5 * int_bytes + 4 * min_counted_bytes;
    if (format != ModelFormat::ver07)
        bytes += int_bytes;
    if (object_kind == object_kind_discrete)
        bytes += int_bytes;
    return bytes;
}

// Reads the fields of a stream in order. Every read checks the bytes left;
// a failed read records which record and field was wrong in detail().
class StreamReader {
public:
    explicit StreamReader(const QByteArray& bytes)
        : bytes_(bytes)
    {
    }

    qsizetype left() const { return bytes_.size() - position_; }

    // Where the next fields belong, for the failure detail ("object 3, slider 2").
    void set_place(QString place) { place_ = std::move(place); }

    bool fail(const QString& field, const QString& problem)
    {
        detail_ = place_.isEmpty() ? field : place_ + QStringLiteral(", ") + field;
        detail_ += QStringLiteral(": ") + problem;
        return false;
    }

    const QString& detail() const { return detail_; }

    bool read_int(int& value, const QString& field)
    {
        if (left() < int_bytes)
            return fail(field, past_end(int_bytes));
        quint32 bits = 0;
        for (int i = 0; i < int_bytes; ++i)
            bits |= static_cast<quint32>(static_cast<unsigned char>(bytes_[position_ + i])) << (8 * i);
        position_ += int_bytes;
        value = static_cast<int>(bits);
        return true;
    }

    // An int in minimum..maximum.
    bool read_ranged(int& value, const QString& field, int minimum, int maximum)
    {
        if (!read_int(value, field))
            return false;
        if (value < minimum || value > maximum)
            return fail(field, QStringLiteral("%1 is outside %2..%3").arg(value).arg(minimum).arg(maximum));
        return true;
    }

    // A count of items of at least `item_bytes` each: never negative, and
    // never more items than the bytes left could hold.
    bool read_count(
        int& count, const QString& field, qsizetype item_bytes, int maximum = std::numeric_limits<int>::max())
    {
        if (!read_ranged(count, field, 0, maximum))
            return false;
        return check_room(count, item_bytes, field);
    }

    bool check_room(qint64 items, qsizetype item_bytes, const QString& field)
    {
        if (items * item_bytes > left())
            return fail(field,
                QStringLiteral("%1 needs at least %2 bytes, the stream has %3 left")
                    .arg(items)
                    .arg(items * item_bytes)
                    .arg(left()));
        return true;
    }

    // Length + 1, the bytes, a zero byte; returns the bytes without the zero.
    bool read_counted(QByteArray& raw, const QString& field, int max_bytes = std::numeric_limits<int>::max())
    {
        int length = 0;
        if (!read_int(length, field))
            return false;
        if (length < 1)
            return fail(field, QStringLiteral("counted string length %1 is below 1").arg(length));
        if (length > max_bytes)
            return fail(
                field, QStringLiteral("counted string of %1 bytes is longer than %2").arg(length).arg(max_bytes));
        if (length > left())
            return fail(field,
                QStringLiteral("counted string of %1 bytes runs past the end of the stream (%2 left)")
                    .arg(length)
                    .arg(left()));
        if (bytes_[position_ + length - 1] != '\0')
            return fail(field, QStringLiteral("counted string does not end with a zero byte"));
        raw = bytes_.mid(position_, length - 1);
        position_ += length;
        return true;
    }

    bool read_text(QString& text, const QString& field, int max_bytes = std::numeric_limits<int>::max())
    {
        QByteArray raw;
        if (!read_counted(raw, field, max_bytes))
            return false;
        text = decode_stored_text(raw);
        return true;
    }

    bool read_number(double& value, const QString& field)
    {
        QByteArray raw;
        if (!read_counted(raw, field))
            return false;
        const std::optional<double> number = parse_number_text(std::string_view(raw.constData(), raw.size()));
        if (!number || !std::isfinite(*number)) {
            constexpr qsizetype shown = 40;
            return fail(field,
                QStringLiteral("number text \"%1\" is not a finite number").arg(decode_stored_text(raw.left(shown))));
        }
        value = *number;
        return true;
    }

    // A flag; a text follows only when it is 1.
    bool read_flagged(FlaggedText& text, const QString& field)
    {
        int flag = 0;
        if (!read_int(flag, field + QStringLiteral(" flag")))
            return false;
        text.reset();
        if (flag != 1)
            return true;
        QString value;
        if (!read_text(value, field))
            return false;
        text = std::move(value);
        return true;
    }

    bool read_notepad_text(QString& text, const QString& field)
    {
        int length = 0;
        if (!read_int(length, field))
            return false;
        if (length < 0)
            return fail(field, QStringLiteral("text length %1 is negative").arg(length));
        if (length > left())
            return fail(field,
                QStringLiteral("text of %1 bytes runs past the end of the stream (%2 left)").arg(length).arg(left()));
        text = decode_stored_text(bytes_.mid(position_, length));
        position_ += length;
        return true;
    }

    // Bytes after the last record carry nothing a reader knows; they are
    // noted but do not make the stream unreadable.
    void note_trailing(const char* stream) const
    {
        if (left() > 0)
            trace(0, 1, "%lld bytes after the end of stream %s ignored", static_cast<long long>(left()), stream);
    }

private:
    QString past_end(qsizetype wanted) const
    {
        return QStringLiteral("%1 bytes wanted, the stream has %2 left").arg(wanted).arg(left());
    }

    const QByteArray& bytes_;
    qsizetype position_ = 0;
    QString place_;
    QString detail_;
};

bool read_slider(StreamReader& in, ModelFormat format, int object_kind, SliderRecord& slider)
{
    if (!in.read_int(slider.save_id, QStringLiteral("save id"))
        || !in.read_int(slider.attribute_index, QStringLiteral("attribute index"))
        || !in.read_int(slider.position, QStringLiteral("position"))
        || !in.read_int(slider.locked, QStringLiteral("locked"))
        || !in.read_int(slider.member_role, QStringLiteral("member role")))
        return false;
    slider.show_values = 0;
    if (format != ModelFormat::ver07 && !in.read_int(slider.show_values, QStringLiteral("show values")))
        return false;
    if (format == ModelFormat::ver081 && slider.show_values == 1) {
        int ignored = 0;
        if (!in.read_int(ignored, QStringLiteral("show values window"))
            || !in.read_int(ignored, QStringLiteral("show values window")))
            return false;
    }
    if (!in.read_number(slider.start, QStringLiteral("start"))
        || !in.read_number(slider.minimum, QStringLiteral("minimum"))
        || !in.read_number(slider.maximum, QStringLiteral("maximum"))
        || !in.read_number(slider.value, QStringLiteral("value")))
        return false;
    if (object_kind != object_kind_discrete)
        return true;
    int eventual = 0;
    if (!in.read_int(eventual, QStringLiteral("eventual")))
        return false;
    slider.eventual = eventual == 1;
    if (!slider.eventual)
        return true;
    int last = 0;
    if (!in.read_ranged(last, QStringLiteral("last value index"), 0, max_last_value_index)
        || !in.check_room(qint64{last} + 1, min_counted_bytes, QStringLiteral("probabilities")))
        return false;
    slider.probabilities.assign(static_cast<size_t>(last) + 1, 0.0);
    for (int i = 0; i <= last; ++i) {
        if (!in.read_number(slider.probabilities[static_cast<size_t>(i)], QStringLiteral("probability %1").arg(i)))
            return false;
    }
    return true;
}

bool read_object(StreamReader& in, ModelFormat format, const RecordKinds& kinds, int number, ObjectRecord& object,
    DecodeFailure& failure)
{
    const QString place = QStringLiteral("object %1").arg(number);
    in.set_place(place);
    int library = 0;
    if (!in.read_int(object.id, QStringLiteral("id")) || !in.read_int(library, QStringLiteral("library flag")))
        return false;
    object.library = library == 1;
    if (!in.read_text(object.source, QStringLiteral("source")))
        return false;
    const std::optional<int> kind = kinds.object_kind(object.library, object.source);
    if (!kind) {
        failure.missing_prototype = true;
        failure.missing_name = object.source;
        return in.fail(QStringLiteral("source"), QStringLiteral("no entity \"%1\" is loaded").arg(object.source));
    }
    object.kind = *kind;
    if (!in.read_int(object.x, QStringLiteral("x")) || !in.read_int(object.y, QStringLiteral("y"))
        || !in.read_ranged(object.slider_count, QStringLiteral("slider count"), 0, std::numeric_limits<int>::max()))
        return false;
    if (object.kind == object_kind_abstract && !in.read_text(object.text, QStringLiteral("text")))
        return false;
    // The empty slider, always the last, has no record.
    const int records = std::max(object.slider_count - 1, 0);
    if (!in.check_room(records, min_slider_bytes(format, object.kind), QStringLiteral("slider count")))
        return false;
    object.sliders.reserve(static_cast<size_t>(records));
    for (int i = 0; i < records; ++i) {
        in.set_place(place + QStringLiteral(", slider %1").arg(i + 1));
        SliderRecord slider;
        if (!read_slider(in, format, object.kind, slider))
            return false;
        object.sliders.push_back(std::move(slider));
    }
    return true;
}

bool read_semi_quantitative(StreamReader& in, SemiQuantitativeBlock& block)
{
    return in.read_int(block.inverted, QStringLiteral("inverted"))
        && in.read_int(block.has_constant_slider, QStringLiteral("has constant slider"))
        && in.read_int(block.constant, QStringLiteral("constant"))
        && in.read_number(block.scale[0], QStringLiteral("scale 1"))
        && in.read_number(block.scale[1], QStringLiteral("scale 2"))
        && in.read_number(block.scale[2], QStringLiteral("scale 3"))
        && in.read_flagged(block.activation, QStringLiteral("activation"))
        && in.read_flagged(block.deactivation, QStringLiteral("deactivation"))
        && in.read_int(block.result_linked, QStringLiteral("result linked"));
}

bool read_user_function(StreamReader& in, UserFunctionBlock& block)
{
    int further = 0;
    if (!in.read_int(block.inverted, QStringLiteral("inverted"))
        || !in.read_flagged(block.formula, QStringLiteral("formula"))
        || !in.read_text(block.member0_name, QStringLiteral("member 0 name"))
        || !in.read_text(block.member1_name, QStringLiteral("member 1 name"))
        || !in.read_flagged(block.activation, QStringLiteral("activation"))
        || !in.read_flagged(block.deactivation, QStringLiteral("deactivation"))
        || !in.read_count(further, QStringLiteral("further member names"), min_counted_bytes, max_further_names))
        return false;
    for (int i = 0; i < further; ++i) {
        QString name;
        if (!in.read_text(name, QStringLiteral("member %1 name").arg(i + 2)))
            return false;
        block.further_names.append(name);
    }
    return true;
}

bool read_functional(StreamReader& in, FunctionalBlock& block)
{
    if (!in.read_int(block.inverted, QStringLiteral("inverted"))
        || !in.read_ranged(block.coefficient_count, QStringLiteral("coefficient count"), 0, max_coefficients))
        return false;
    for (size_t i = 0; i < block.coefficients.size(); ++i) {
        if (!in.read_int(block.coefficients[i], QStringLiteral("coefficient %1").arg(i + 1)))
            return false;
    }
    return in.read_flagged(block.activation, QStringLiteral("activation"));
}

bool read_logical(StreamReader& in, LogicalBlock& block)
{
    if (!in.read_int(block.result_linked, QStringLiteral("result linked")))
        return false;
    if (block.result_linked != 1)
        return true;
    int count = 0;
    if (!in.read_count(count, QStringLiteral("result member count"), int_bytes, max_members))
        return false;
    block.member_is_result.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        if (!in.read_int(block.member_is_result[static_cast<size_t>(i)], QStringLiteral("result member %1").arg(i + 1)))
            return false;
    }
    return true;
}

bool read_kind_block(StreamReader& in, RelationRecord& relation)
{
    const int expected = block_code_of_kind(relation.kind);
    if (expected == 0)
        return true;
    int code = 0;
    if (!in.read_int(code, QStringLiteral("type code")))
        return false;
    if (code != expected)
        return in.fail(QStringLiteral("type code"),
            QStringLiteral("%1 where a relation of kind %2 has %3").arg(code).arg(relation.kind).arg(expected));
    switch (code) {
    case block_semi_quantitative:
        return read_semi_quantitative(in, relation.semi_quantitative.emplace());
    case block_user_function:
        return read_user_function(in, relation.user_function.emplace());
    case block_functional:
        return read_functional(in, relation.functional.emplace());
    case block_logical:
        return read_logical(in, relation.logical.emplace());
    default:
        return true; // links: the type code alone
    }
}

bool read_relation(
    StreamReader& in, const RecordKinds& kinds, int number, RelationRecord& relation, DecodeFailure& failure)
{
    in.set_place(QStringLiteral("relation %1").arg(number));
    if (!in.read_int(relation.file_id, QStringLiteral("file id"))
        || !in.read_text(relation.name, QStringLiteral("name")))
        return false;
    const std::optional<int> kind = kinds.relation_kind(relation.name);
    if (!kind) {
        failure.missing_prototype = true;
        failure.missing_name = relation.name;
        return in.fail(QStringLiteral("name"), QStringLiteral("no relation \"%1\" is loaded").arg(relation.name));
    }
    relation.kind = *kind;
    int members = 0;
    if (!in.read_int(relation.x, QStringLiteral("x")) || !in.read_int(relation.y, QStringLiteral("y"))
        || !read_kind_block(in, relation) || !in.read_ranged(members, QStringLiteral("member count"), 0, max_members))
        return false;
    if (relation.kind == record_kind_link && link_has_label(relation.name)) {
        QString label;
        if (!in.read_text(label, QStringLiteral("label")))
            return false;
        relation.label = std::move(label);
    }
    if (!in.check_room(members, int_bytes, QStringLiteral("member count")))
        return false;
    relation.members.assign(static_cast<size_t>(members), 0);
    for (int i = 0; i < members; ++i) {
        if (!in.read_int(relation.members[static_cast<size_t>(i)], QStringLiteral("member %1").arg(i + 1)))
            return false;
    }
    return true;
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

bool decode_sheet(const QByteArray& bytes, SheetRecord& out, DecodeFailure& failure)
{
    out = SheetRecord{};
    failure = DecodeFailure{};
    StreamReader in(bytes);
    const auto failed = [&] {
        failure.trace = QStringLiteral("Failed to Load SHEET");
        failure.detail = in.detail();
        return false;
    };
    int first = 0;
    if (!in.read_int(first, QStringLiteral("format marker")))
        return failed();
    // The oldest files have no marker: their first int is the background flag.
    int has_background = first;
    if (first == 100)
        out.format = ModelFormat::ver08;
    else if (first == model_format_marker)
        out.format = ModelFormat::ver081;
    else
        out.format = ModelFormat::ver07;
    if (out.format != ModelFormat::ver07 && !in.read_int(has_background, QStringLiteral("has background")))
        return failed();
    if (has_background == 1
        && !in.read_text(out.background_path, QStringLiteral("background path"), max_background_path_bytes))
        return failed();
    in.note_trailing("SHEET");
    return true;
}

bool decode_objects(const QByteArray& bytes, ModelFormat format, const RecordKinds& kinds,
    std::vector<ObjectRecord>& out, DecodeFailure& failure)
{
    out.clear();
    failure = DecodeFailure{};
    StreamReader in(bytes);
    const auto failed = [&] {
        failure.trace = QStringLiteral("Failed to Load Objects");
        failure.detail = in.detail();
        return false;
    };
    int count = 0;
    if (!in.read_count(count, QStringLiteral("object count"), min_object_bytes))
        return failed();
    trace(0, 0, "Trying to load %d objects", count);
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ObjectRecord object;
        if (!read_object(in, format, kinds, i + 1, object, failure))
            return failed();
        out.push_back(std::move(object));
    }
    in.note_trailing("Objects");
    return true;
}

bool decode_relations(
    const QByteArray& bytes, const RecordKinds& kinds, std::vector<RelationRecord>& out, DecodeFailure& failure)
{
    out.clear();
    failure = DecodeFailure{};
    StreamReader in(bytes);
    const auto failed = [&] {
        failure.trace = QStringLiteral("Failed to Load Relations");
        failure.detail = in.detail();
        return false;
    };
    int count = 0;
    if (!in.read_count(count, QStringLiteral("relation count"), min_relation_bytes))
        return failed();
    trace(0, 0, "Trying to load %d relations", count);
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RelationRecord relation;
        if (!read_relation(in, kinds, i + 1, relation, failure))
            return failed();
        out.push_back(std::move(relation));
    }
    in.note_trailing("Relations");
    return true;
}

bool decode_notepad(const QByteArray& bytes, std::array<QString, notepad_text_count>& out, DecodeFailure& failure)
{
    out = {};
    failure = DecodeFailure{};
    StreamReader in(bytes);
    for (int i = 0; i < notepad_text_count; ++i) {
        QString text;
        if (!in.read_notepad_text(text, QStringLiteral("text %1").arg(i + 1))) {
            failure.trace = QStringLiteral("Failed to Load Notepad State");
            failure.detail = in.detail();
            return false;
        }
        trace(0, 1, "text = %s", qUtf8Printable(text));
        out[static_cast<size_t>(i)] = std::move(text);
    }
    in.note_trailing("Notepad");
    return true;
}

} // namespace tessary
