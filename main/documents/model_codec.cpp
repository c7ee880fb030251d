/*
 * Turns the records of a model into the byte streams of a model file and back: sheet, objects,
 * relations and notepad. Each encode function writes its fields in a fixed order through a
 * FieldWriter, and the matching decode function takes them in the same order through a
 * FieldReader, so both sides must change together. The sheet stream has to be decoded first,
 * because its first int tells the format that decode_objects needs. An object's or relation's kind
 * is not stored; RecordKinds looks it up by name, and the kind decides which optional fields
 * follow. Writers adjust many values that readers would refuse, while readers stop at the first
 * failure and report it through DecodeFailure.
 */
#include "documents/model_codec.h"

#include "model/sheet_extent.h"

#include "platform/field_codec.h"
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
// The functional block has this many coefficient slots whatever its count says, so another value
// here would change the layout of the stream.
constexpr int max_coefficients = 4;
constexpr int max_members = 10;
constexpr int max_last_value_index = 100;

// The type code that opens the kind block of a relation kind; 0 for kinds
// that write no block.
int block_code_of_kind(int kind)
{
    // Writer and reader both ask this function whether a type code and block are present, which
    // keeps them in step. Both logical kinds share one code and one block layout.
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

// Readers refuse texts that are not finite numbers, so a value that would not
// read back is written as the nearest number that does: infinities as the
// largest finite value, NaN and unreadable tiny values as 0.
std::string storable_number(double value, int digits)
{
    // The largest double, about 1.79769e308, would round up to 1.7977e308 at 5 digits, and that
    // text no longer parses as a finite number. 1.7976e308 stays as it is.
    constexpr double largest = 1.7976e308; // still finite after rounding to 5 digits
    // NaN has to be replaced before the clamp: its comparisons are all false, so std::clamp would
    // pass it through unchanged.
    if (std::isnan(value))
        value = 0;
    value = std::clamp(value, -largest, largest);
    std::string text = gcvt_number_text(value, digits);
    // The text is tried with the same parser and the same finiteness test that read_number uses,
    // so what passes here is also accepted on loading.
    const std::optional<double> back = parse_number_text(text);
    if (!back || !std::isfinite(*back))
        text = gcvt_number_text(0, digits);
    return text;
}

void write_number(FieldWriter& out, double value, int digits)
{
    out.write_counted(storable_number(value, digits));
}

// A 0/1 flag, and the text after a 1.
void write_flagged(FieldWriter& out, const FlaggedText& text)
{
    out.write_int(text ? 1 : 0);
    if (text)
        out.write_text(*text);
}

// Field order and conditions mirror read_slider for ModelFormat::ver081, the format that
// encode_sheet marks. The object's kind is passed in because a slider record does not hold it.
void write_slider(FieldWriter& out, const SliderRecord& slider, int object_kind)
{
    out.write_int(slider.save_id);
    out.write_int(slider.attribute_index);
    out.write_int(slider.position);
    out.write_int(slider.locked);
    out.write_int(slider.member_role);
    out.write_int(slider.show_values);
    // The test must be for exactly 1, as in read_slider. If the two differed, the reader would
    // take these ints for the start value, or the other way round.
    if (slider.show_values == 1) {
        // Two ints of an older show-values window that readers skip.
        out.write_int(1);
        out.write_int(1);
    }
    write_number(out, slider.start, value_digits);
    write_number(out, slider.minimum, value_digits);
    write_number(out, slider.maximum, value_digits);
    write_number(out, slider.value, value_digits);
    if (object_kind != object_kind_discrete)
        return;
    // Nothing follows a 0, so probabilities held by a slider that is not eventual are not saved.
    out.write_int(slider.eventual ? 1 : 0);
    if (!slider.eventual)
        return;
    // The last value index is told by the probabilities themselves, so that
    // what is written always reads back; readers take at most 101 of them.
    std::vector<double> probabilities = slider.probabilities;
    // An empty list would give a last value index of -1, which the reader's range 0..100 refuses.
    // A single probability of 0 gives index 0 instead.
    if (probabilities.empty())
        probabilities.push_back(0);
    // A longer list keeps its first 101 entries; 150 probabilities become 101 with last value
    // index 100.
    if (probabilities.size() > static_cast<size_t>(max_last_value_index) + 1)
        probabilities.resize(static_cast<size_t>(max_last_value_index) + 1);
    // The field holds an index, not a count: three probabilities are written as 2, and the reader
    // adds the 1 again.
    out.write_int(static_cast<int>(probabilities.size()) - 1);
    for (const double probability : probabilities)
        write_number(out, probability, probability_digits);
}

void write_object(FieldWriter& out, const ObjectRecord& object)
{
    out.write_int(object.id);
    out.write_int(object.library ? 1 : 0);
    out.write_text(object.source);
    out.write_int(object.x);
    out.write_int(object.y);
    // The count includes the empty slider, which has no record. It is made to
    // agree with the records written, or the file would not read back.
    const int slider_count
        = object.sliders.empty() ? std::clamp(object.slider_count, 0, 1) : static_cast<int>(object.sliders.size()) + 1;
    // Three slider records are written as 4, and read_object takes one off again. Without records
    // the object's own count is kept but limited to 0 or 1, since a stored 5 would make the reader
    // look for four records.
    out.write_int(slider_count);
    // The text has no flag before it. The reader expects it from the kind it looks up for the
    // source, so object.kind must agree with the prototype of that source.
    if (object.kind == object_kind_abstract)
        out.write_text(object.text);
    for (const SliderRecord& slider : object.sliders)
        write_slider(out, slider, object.kind);
}

void write_semi_quantitative(FieldWriter& out, const SemiQuantitativeBlock& block)
{
    out.write_int(block.inverted);
    out.write_int(block.has_constant_slider);
    out.write_int(block.constant);
    // The scales carry no count; read_semi_quantitative takes exactly three, so the array must
    // keep that size.
    for (const double scale : block.scale)
        write_number(out, scale, value_digits);
    write_flagged(out, block.activation);
    write_flagged(out, block.deactivation);
    out.write_int(block.result_linked);
}

void write_user_function(FieldWriter& out, const UserFunctionBlock& block)
{
    out.write_int(block.inverted);
    write_flagged(out, block.formula);
    out.write_text(block.member0_name);
    out.write_text(block.member1_name);
    write_flagged(out, block.activation);
    write_flagged(out, block.deactivation);
    // These are the names from member 2 on, as members 0 and 1 have fields of their own. Names
    // beyond the seventh are dropped, because the reader is given the same limit.
    const int further = std::min(static_cast<int>(block.further_names.size()), max_further_names);
    out.write_int(further);
    for (int i = 0; i < further; ++i)
        out.write_text(block.further_names.at(i));
}

void write_functional(FieldWriter& out, const FunctionalBlock& block)
{
    out.write_int(block.inverted);
    // A count outside 0..4 is brought into range, as read_functional refuses others.
    const int count = std::clamp(block.coefficient_count, 0, max_coefficients);
    out.write_int(count);
    // All four slots are written and those past the count are 0: with a count of 2 the stream
    // holds the two coefficients, then 0, 0.
    for (int i = 0; i < max_coefficients; ++i)
        out.write_int(i < count ? block.coefficients.at(static_cast<size_t>(i)) : 0);
    write_flagged(out, block.activation);
}

void write_logical(FieldWriter& out, const LogicalBlock& block)
{
    out.write_int(block.result_linked);
    // The list of flags exists for the value 1 alone, and read_logical makes the same test before
    // it looks for a count.
    if (block.result_linked != 1)
        return;
    out.write_int(static_cast<int>(block.member_is_result.size()));
    for (const int flag : block.member_is_result)
        out.write_int(flag);
}

void write_relation(FieldWriter& out, const RelationRecord& relation)
{
    out.write_int(relation.file_id);
    out.write_text(relation.name);
    out.write_int(relation.x);
    out.write_int(relation.y);
    const int code = block_code_of_kind(relation.kind);
    if (code != 0)
        out.write_int(code);
    // The block is chosen by the kind and not by which optional is set. A relation whose block is
    // absent still gets one with default values, because the reader demands the block of that
    // kind.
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
    // The order is member count, label, then member ids. The label therefore stands between the
    // count and the ids that it counts.
    out.write_int(static_cast<int>(relation.members.size()));
    // A link kind that has a label gets the field even when the label is unset, as an empty text.
    // Leaving it out would make the reader take the first member id for the label.
    if (relation.kind == record_kind_link && link_has_label(relation.name))
        out.write_text(relation.label.value_or(QString()));
    for (const int member : relation.members)
        out.write_int(member);
}

// ---------------------------------------------------------------- reading

constexpr qsizetype int_bytes = field_int_bytes;
constexpr qsizetype min_counted_bytes = field_min_counted_bytes;
// Smallest records, to refuse a count that the bytes left cannot hold before
// reading on. Nothing is reserved from a count: a record in memory is larger
// than its bytes, so records are appended as they are read and memory follows
// what the stream really holds. Id, library flag, source, x, y, slider count...
constexpr qsizetype min_object_bytes = 5 * int_bytes + min_counted_bytes;
// ...file id, name, x, y, member count...
constexpr qsizetype min_relation_bytes = 4 * int_bytes + min_counted_bytes;
// ...and five ints and four number texts (plus show values after ver07).
qsizetype min_slider_bytes(ModelFormat format, int object_kind)
{
    // This must stay a lower bound, or valid streams would be refused. The optional parts, the two
    // window ints and the probabilities, are therefore left out. A ver081 slider of a discrete
    // entity counts seven ints and four number texts.
    qsizetype bytes = 5 * int_bytes + 4 * min_counted_bytes;
    if (format != ModelFormat::ver07)
        bytes += int_bytes;
    if (object_kind == object_kind_discrete)
        bytes += int_bytes;
    return bytes;
}

// The fields are read in order; the first failure names its record (the
// reader's place) and field, and the readers below stop at it.

double read_number(FieldReader& in, QAnyStringView field)
{
    // The 0 returned on failure looks like a real value, so callers have to ask in.failed() before
    // they use the result.
    const QByteArray raw = in.read_counted(field);
    if (in.failed())
        return 0;
    const std::optional<double> number = parse_number_text(std::string_view(raw.constData(), raw.size()));
    if (!number || !std::isfinite(*number)) {
        constexpr qsizetype shown = 40;
        // The message quotes at most the first 40 bytes, so a damaged field cannot flood the
        // trace.
        in.fail(field,
            QStringLiteral("number text \"%1\" is not a finite number").arg(decode_stored_text(raw.left(shown))));
        return 0;
    }
    return *number;
}

// A flag; a text follows only when it is 1.
FlaggedText read_flagged(FieldReader& in, const QString& field)
{
    // A flag with any value other than 1 counts as no text, and nothing more is read for it.
    if (in.read_int(field + QStringLiteral(" flag")) != 1)
        return std::nullopt;
    QString text = in.read_text(field);
    // Without this test a failed read would come back as a text that is present.
    if (in.failed())
        return std::nullopt;
    return text;
}

// A length and the bytes, without a zero byte.
QString read_notepad_text(FieldReader& in, const QString& field)
{
    const int length = in.read_int(field);
    if (in.failed())
        return {};
    if (length < 0) {
        in.fail(field, QStringLiteral("text length %1 is negative").arg(length));
        return {};
    }
    // The length is compared with the bytes left before anything is read, so a huge length in a
    // damaged stream ends in a message with both numbers. A length of 0 is valid and gives an
    // empty text.
    if (length > in.left()) {
        in.fail(field,
            QStringLiteral("text of %1 bytes runs past the end of the stream (%2 left)").arg(length).arg(in.left()));
        return {};
    }
    return decode_stored_text(in.read_bytes(field, length));
}

// Bytes after the last record carry nothing a reader knows; they are noted
// but do not make the stream unreadable.
void note_trailing(const FieldReader& in, const char* stream)
{
    if (in.left() > 0)
        trace(0, 1, "%lld bytes after the end of stream %s ignored", static_cast<long long>(in.left()), stream);
}

// Failures are not tested after every field; read_object checks once after the call and drops the
// slider when something went wrong.
void read_slider(FieldReader& in, ModelFormat format, int object_kind, SliderRecord& slider)
{
    slider.save_id = in.read_int(u"save id");
    slider.attribute_index = in.read_int(u"attribute index");
    slider.position = in.read_int(u"position");
    slider.locked = in.read_int(u"locked");
    slider.member_role = in.read_int(u"member role");
    // The ver07 layout lacks this field. Reading it there would shift every field after it by one
    // int.
    slider.show_values = format != ModelFormat::ver07 ? in.read_int(u"show values") : 0;
    // ver08 has the show values field but not the two window ints, so the format is tested as well
    // as the value.
    if (format == ModelFormat::ver081 && slider.show_values == 1) {
        in.read_int(u"show values window");
        in.read_int(u"show values window");
    }
    slider.start = read_number(in, u"start");
    slider.minimum = read_number(in, u"minimum");
    slider.maximum = read_number(in, u"maximum");
    slider.value = read_number(in, u"value");
    if (object_kind != object_kind_discrete)
        return;
    slider.eventual = in.read_int(u"eventual") == 1;
    if (!slider.eventual)
        return;
    const int last = in.read_int_in(u"last value index", 0, max_last_value_index);
    // The room for all probabilities is checked before the vector is sized: a last index of 2
    // needs three number texts. The sum is made in 64 bits.
    if (!in.check_room(u"probabilities", qint64{last} + 1, min_counted_bytes))
        return;
    slider.probabilities.assign(static_cast<size_t>(last) + 1, 0.0);
    for (int i = 0; i <= last && !in.failed(); ++i)
        slider.probabilities[static_cast<size_t>(i)] = read_number(in, QStringLiteral("probability %1").arg(i));
}

void read_object(FieldReader& in, ModelFormat format, const RecordKinds& kinds, int number, ObjectRecord& object,
    DecodeFailure& failure)
{
    const QString place = QStringLiteral("object %1").arg(number);
    in.set_place(place);
    object.id = in.read_int(u"id");
    object.library = in.read_int(u"library flag") == 1;
    object.source = in.read_text(u"source");
    // The lookup needs a source that was really read; otherwise a truncated stream would be
    // reported as a missing entity.
    if (in.failed())
        return;
    // An unknown entity ends the decoding of the whole stream. Without the kind it is not known
    // whether a text or eventual flags follow, so the next record cannot be found.
    const std::optional<int> kind = kinds.object_kind(object.library, object.source);
    if (!kind) {
        // Marks the failure as an entity that is not loaded, apart from damaged bytes, and keeps
        // its name for the caller. Trace and detail are filled in later by failed_stream.
        failure.missing_prototype = true;
        failure.missing_name = object.source;
        in.fail(u"source", QStringLiteral("no entity \"%1\" is loaded").arg(object.source));
        return;
    }
    object.kind = *kind;
    object.x = in.read_int_in(u"x", -sheet_coordinate_limit, sheet_coordinate_limit);
    object.y = in.read_int_in(u"y", -sheet_coordinate_limit, sheet_coordinate_limit);
    object.slider_count = in.read_int_in(u"slider count", 0, std::numeric_limits<int>::max());
    if (object.kind == object_kind_abstract)
        object.text = in.read_text(u"text");
    // The empty slider, always the last, has no record.
    const int records = std::max(object.slider_count - 1, 0);
    // Counts 0 and 1 both mean no records, and a count of 4 means three. The room check stops a
    // huge count before the loop starts.
    if (!in.check_room(u"slider count", records, min_slider_bytes(format, object.kind)))
        return;
    for (int i = 0; i < records; ++i) {
        in.set_place(place + QStringLiteral(", slider %1").arg(i + 1));
        SliderRecord slider;
        read_slider(in, format, object.kind, slider);
        if (in.failed())
            return;
        // Appended after the failure test, so the list holds completely read sliders.
        object.sliders.push_back(std::move(slider));
    }
}

void read_semi_quantitative(FieldReader& in, SemiQuantitativeBlock& block)
{
    block.inverted = in.read_int(u"inverted");
    block.has_constant_slider = in.read_int(u"has constant slider");
    block.constant = in.read_int(u"constant");
    block.scale[0] = read_number(in, u"scale 1");
    block.scale[1] = read_number(in, u"scale 2");
    block.scale[2] = read_number(in, u"scale 3");
    block.activation = read_flagged(in, QStringLiteral("activation"));
    block.deactivation = read_flagged(in, QStringLiteral("deactivation"));
    block.result_linked = in.read_int(u"result linked");
}

void read_user_function(FieldReader& in, UserFunctionBlock& block)
{
    block.inverted = in.read_int(u"inverted");
    block.formula = read_flagged(in, QStringLiteral("formula"));
    block.member0_name = in.read_text(u"member 0 name");
    block.member1_name = in.read_text(u"member 1 name");
    block.activation = read_flagged(in, QStringLiteral("activation"));
    block.deactivation = read_flagged(in, QStringLiteral("deactivation"));
    const int further = in.read_count(u"further member names", min_counted_bytes, max_further_names);
    // The number in the field name starts at 2, to continue after member 0 and member 1 in
    // messages.
    for (int i = 0; i < further && !in.failed(); ++i)
        block.further_names.append(in.read_text(QStringLiteral("member %1 name").arg(i + 2)));
}

void read_functional(FieldReader& in, FunctionalBlock& block)
{
    block.inverted = in.read_int(u"inverted");
    block.coefficient_count = in.read_int_in(u"coefficient count", 0, max_coefficients);
    // The loop runs over all slots and not over coefficient_count, as the writer fills every slot.
    // Stopping at the count would leave the unused zeros to be read as the activation flag.
    for (size_t i = 0; i < block.coefficients.size() && !in.failed(); ++i)
        block.coefficients[i] = in.read_int(QStringLiteral("coefficient %1").arg(i + 1));
    block.activation = read_flagged(in, QStringLiteral("activation"));
}

void read_logical(FieldReader& in, LogicalBlock& block)
{
    block.result_linked = in.read_int(u"result linked");
    if (block.result_linked != 1)
        return;
    // The count is limited to 10, like the member count, before the vector is sized. It is not
    // compared with the relation's members, which come later in the stream.
    const int count = in.read_count(u"result member count", int_bytes, max_members);
    block.member_is_result.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count && !in.failed(); ++i)
        block.member_is_result[static_cast<size_t>(i)] = in.read_int(QStringLiteral("result member %1").arg(i + 1));
}

void read_kind_block(FieldReader& in, RelationRecord& relation)
{
    const int expected = block_code_of_kind(relation.kind);
    if (expected == 0)
        return;
    const int code = in.read_int(u"type code");
    if (in.failed())
        return;
    // The expected code follows from the loaded relation, the other from the file. When they
    // differ, the block was written for another kind, and reading it with this layout would
    // misplace all later fields.
    if (code != expected) {
        in.fail(u"type code",
            QStringLiteral("%1 where a relation of kind %2 has %3").arg(code).arg(relation.kind).arg(expected));
        return;
    }
    switch (code) {
    case block_semi_quantitative:
        // emplace() creates the block that belongs to the kind; the optionals of the other kinds
        // stay empty.
        read_semi_quantitative(in, relation.semi_quantitative.emplace());
        break;
    case block_user_function:
        read_user_function(in, relation.user_function.emplace());
        break;
    case block_functional:
        read_functional(in, relation.functional.emplace());
        break;
    case block_logical:
        read_logical(in, relation.logical.emplace());
        break;
    default:
        break; // links: the type code alone
    }
}

void read_relation(
    FieldReader& in, const RecordKinds& kinds, int number, RelationRecord& relation, DecodeFailure& failure)
{
    in.set_place(QStringLiteral("relation %1").arg(number));
    relation.file_id = in.read_int(u"file id");
    relation.name = in.read_text(u"name");
    if (in.failed())
        return;
    // As with objects, the kind must be known before reading on, since it decides the type code,
    // the block and the label.
    const std::optional<int> kind = kinds.relation_kind(relation.name);
    if (!kind) {
        failure.missing_prototype = true;
        failure.missing_name = relation.name;
        in.fail(u"name", QStringLiteral("no relation \"%1\" is loaded").arg(relation.name));
        return;
    }
    relation.kind = *kind;
    relation.x = in.read_int_in(u"x", -sheet_coordinate_limit, sheet_coordinate_limit);
    relation.y = in.read_int_in(u"y", -sheet_coordinate_limit, sheet_coordinate_limit);
    read_kind_block(in, relation);
    const int members = in.read_int_in(u"member count", 0, max_members);
    if (relation.kind == record_kind_link && link_has_label(relation.name) && !in.failed())
        relation.label = in.read_text(u"label");
    // Checked after the label, because the bytes left at this point are the ones that must hold
    // the member ids.
    if (!in.check_room(u"member count", members, int_bytes))
        return;
    // The ids are taken as they stand. Whether they name an existing slider, object or relation is
    // not checked while decoding.
    relation.members.assign(static_cast<size_t>(members), 0);
    for (int i = 0; i < members && !in.failed(); ++i)
        relation.members[static_cast<size_t>(i)] = in.read_int(QStringLiteral("member %1").arg(i + 1));
}

// The trace line of the stream and the reader's first failure; false.
bool failed_stream(const FieldReader& in, QString trace_line, DecodeFailure& failure)
{
    // Copies the first failure out of the reader, and leaves the missing_prototype fields as the
    // record readers set them. The constant false lets a decoder return this call directly.
    failure.trace = std::move(trace_line);
    failure.detail = in.status().message();
    return false;
}

} // namespace

QByteArray encode_sheet(const SheetRecord& sheet)
{
    FieldWriter out;
    // Saving always uses the newest layout. decode_sheet maps this marker to ver081, which
    // write_slider relies on when it writes the two window ints.
    out.write_int(model_format_marker);
    const QByteArray path = encode_stored_text(sheet.background_path);
    if (path.isEmpty()) {
        // A flag of 0 stands alone, with no path after it.
        out.write_int(0);
    } else if (path.size() + 1 > max_background_path_bytes) {
        // Readers refuse a longer path, and with it the whole model: keep the
        // model readable and drop the background.
        trace(1, 0, "Background path of %lld bytes is too long for a model file; saved without background",
            static_cast<long long>(path.size()));
        out.write_int(0);
    } else {
        out.write_int(1);
        out.write_counted(path);
    }
    return out.take();
}

QByteArray encode_objects(const std::vector<ObjectRecord>& objects)
{
    FieldWriter out;
    out.write_int(static_cast<int>(objects.size()));
    for (const ObjectRecord& object : objects)
        write_object(out, object);
    return out.take();
}

QByteArray encode_relations(const std::vector<RelationRecord>& relations)
{
    FieldWriter out;
    out.write_int(static_cast<int>(relations.size()));
    for (const RelationRecord& relation : relations)
        write_relation(out, relation);
    return out.take();
}

QByteArray encode_notepad(const std::array<QString, notepad_text_count>& texts)
{
    // The stream has no count of texts; notepad_text_count fixes it for both directions, so
    // another array size would make existing streams unreadable or leave bytes over.
    FieldWriter out;
    for (const QString& text : texts)
        out.write_blob(encode_stored_text(text));
    return out.take();
}

bool decode_sheet(const QByteArray& bytes, SheetRecord& out, DecodeFailure& failure)
{
    out = SheetRecord{};
    failure = DecodeFailure{};
    FieldReader in(bytes);
    const int first = in.read_int(u"format marker");
    // The oldest files have no marker: their first int is the background flag.
    int has_background = first;
    // A first int of 100 means ver08 and the current marker ver081. Anything else means ver07,
    // where that int was already the flag: a stream starting with 1 goes straight on to the path.
    if (first == 100)
        out.format = ModelFormat::ver08;
    else if (first == model_format_marker)
        out.format = ModelFormat::ver081;
    else
        out.format = ModelFormat::ver07;
    // The marked formats have a flag of their own, which replaces the marker taken over above.
    if (out.format != ModelFormat::ver07)
        has_background = in.read_int(u"has background");
    if (has_background == 1)
        out.background_path = in.read_text(u"background path", max_background_path_bytes);
    if (in.failed())
        return failed_stream(in, QStringLiteral("Failed to Load SHEET"), failure);
    note_trailing(in, "SHEET");
    return true;
}

// The objects stream does not tell its own format, so `format` has to come from decode_sheet for
// the same model. On failure `out` keeps the objects completely read before the bad one, so
// callers must go by the result.
bool decode_objects(const QByteArray& bytes, ModelFormat format, const RecordKinds& kinds,
    std::vector<ObjectRecord>& out, DecodeFailure& failure)
{
    out.clear();
    failure = DecodeFailure{};
    FieldReader in(bytes);
    const int count = in.read_count(u"object count", min_object_bytes);
    if (!in.failed())
        trace(0, 0, "Trying to load %d objects", count);
    for (int i = 0; i < count && !in.failed(); ++i) {
        ObjectRecord object;
        // Records are numbered from 1 in messages, so index 0 is reported as "object 1".
        read_object(in, format, kinds, i + 1, object, failure);
        if (!in.failed())
            out.push_back(std::move(object));
    }
    if (in.failed())
        return failed_stream(in, QStringLiteral("Failed to Load Objects"), failure);
    note_trailing(in, "Objects");
    return true;
}

// No format is needed here, as relation records are read the same way in all three formats. As
// with objects, the relations before a refused one stay in `out`.
bool decode_relations(
    const QByteArray& bytes, const RecordKinds& kinds, std::vector<RelationRecord>& out, DecodeFailure& failure)
{
    out.clear();
    failure = DecodeFailure{};
    FieldReader in(bytes);
    const int count = in.read_count(u"relation count", min_relation_bytes);
    if (!in.failed())
        trace(0, 0, "Trying to load %d relations", count);
    for (int i = 0; i < count && !in.failed(); ++i) {
        RelationRecord relation;
        read_relation(in, kinds, i + 1, relation, failure);
        if (!in.failed())
            out.push_back(std::move(relation));
    }
    if (in.failed())
        return failed_stream(in, QStringLiteral("Failed to Load Relations"), failure);
    note_trailing(in, "Relations");
    return true;
}

bool decode_notepad(const QByteArray& bytes, std::array<QString, notepad_text_count>& out, DecodeFailure& failure)
{
    out = {};
    failure = DecodeFailure{};
    FieldReader in(bytes);
    for (int i = 0; i < notepad_text_count; ++i) {
        QString text = read_notepad_text(in, QStringLiteral("text %1").arg(i + 1));
        // Tested for each text, so a short stream fails at the first text it lacks; the texts
        // before it are already in `out`.
        if (in.failed())
            return failed_stream(in, QStringLiteral("Failed to Load Notepad State"), failure);
        trace(0, 1, "text = %s", qUtf8Printable(text));
        out[static_cast<size_t>(i)] = std::move(text);
    }
    // Reached once all texts were read; surplus bytes are traced and the result is still true.
    note_trailing(in, "Notepad");
    return true;
}

} // namespace tessary
