// Streams from outside: every broken stream is refused with the record and
// field that was wrong, and the complete records before it are kept.

#include "model_codec_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessary {
namespace {

using testing::Bytes;
using testing::FakeKinds;
using testing::w1253;

// Selects which decoder decode() runs. Objects and relations begin with a count of records, while
// the sheet and the notepad have no such count. The switch in decode() names all four values and
// has no default branch, so a new value needs its own case there; without one the outcome would be
// not ok with an untouched failure.
enum class Stream { sheet, objects, relations, notepad };

// Brings the result of four different decoders into one form, so that a single loop can check any
// stream. The tests look at failure only after they have seen that ok is false.
struct Outcome {
    bool ok = false;
    DecodeFailure failure;
    // Complete records found in the output after decoding, also when the decoder failed. It stays
    // 0 for the sheet, which has no list of records.
    size_t kept = 0;
};

Outcome decode(Stream stream, const QByteArray& bytes)
{
    // The output of each decoder is a fresh local, so the count taken afterwards holds only what
    // this one call left there. Object and relation names are resolved through FakeKinds, so a
    // test stream has to use names known there to get past its name field.
    Outcome outcome;
    switch (stream) {
    case Stream::sheet: {
        SheetRecord sheet;
        outcome.ok = decode_sheet(bytes, sheet, outcome.failure);
        break;
    }
    case Stream::objects: {
        std::vector<ObjectRecord> objects;
        outcome.ok = decode_objects(bytes, ModelFormat::ver081, FakeKinds(), objects, outcome.failure);
        outcome.kept = objects.size();
        break;
    }
    case Stream::relations: {
        std::vector<RelationRecord> relations;
        outcome.ok = decode_relations(bytes, FakeKinds(), relations, outcome.failure);
        outcome.kept = relations.size();
        break;
    }
    case Stream::notepad: {
        std::array<QString, notepad_text_count> texts;
        outcome.ok = decode_notepad(bytes, texts, outcome.failure);
        // The array has its full size from the start, so size() would say nothing about how far
        // the decoder came. Texts that are not empty are counted instead, which is why the test
        // streams put at least one letter in each text they expect to be kept.
        outcome.kept = static_cast<size_t>(
            std::count_if(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); }));
        break;
    }
    }
    return outcome;
}

// The two ends of int show that sizes are worked out in a wider type. With 2147483647 objects of
// at least 25 bytes the need is 53687091175 bytes, far beyond 32 bits; a product that wrapped
// round could look small enough to pass the check against the bytes left.
constexpr int huge = std::numeric_limits<int>::max();
constexpr int lowest = std::numeric_limits<int>::min();

// The shortest useful object: 4 bytes of id, 4 for the next number, 13 for the name (a length, 8
// letters of one byte each and a zero byte) and 12 for x, y and the slider count. That makes 33
// bytes, the number quoted in the expected text for the huge object count. Two of them give the 66
// bytes that are too few for three objects at 25 bytes each.
Bytes numeric(int id)
{
    return Bytes().i32(id).i32(0).counted(w1253(QStringLiteral("Ποσότητα"))).i32(0).i32(0).i32(0);
}

// The fields of a numeric object up to its slider count.
Bytes numeric_head(int slider_count)
{
    // The stored slider count is one more than the number of sliders that follow. A count of 2 is
    // therefore followed by one slider, and the largest int is reported as 2147483646 sliders.
    // Each needs at least 44 bytes: six numbers and four counted strings of at least 5 bytes.
    return Bytes().i32(0).i32(0).counted(w1253(QStringLiteral("Ποσότητα"))).i32(0).i32(0).i32(slider_count);
}

// One slider as six numbers and four counted number texts, of which only the first is chosen by
// the caller. The other three are valid, so a refusal can only come from the start text. "1e999"
// is well formed but beyond the range of a double, and is refused with the same words as "abc".
Bytes slider_with_start(const QByteArray& start)
{
    return Bytes().i32(1).i32(0).i32(1).i32(0).i32(-1).i32(0).counted(start).counted("0.").counted("1.").counted("0.");
}

// An eventual slider of a discrete object with last value index m.
Bytes eventual_object(int m, int probabilities)
{
    // The number of probabilities is passed apart from m so that a test can make them disagree. An
    // index of m means m + 1 values: m = 3 calls for 4 texts of at least 5 bytes, 20 in all, while
    // two texts of "0.5" supply only 2 × 8 = 16. With m = 101 all 102 texts are present, so only
    // the limit on the index can be the reason for the refusal.
    Bytes bytes = Bytes()
                      .i32(0)
                      .i32(0)
                      .counted(w1253(QStringLiteral("Κατάσταση")))
                      .i32(0)
                      .i32(0)
                      .i32(2)
                      .append(slider_with_start("0."))
                      .i32(1)
                      .i32(m);
    for (int i = 0; i < probabilities; ++i)
        bytes.counted("0.5");
    return bytes;
}

// A complete relation of 37 bytes: 4 for the id, 17 for the counted name of 12 letters and 16 for
// x, y, the type code 2 and a member count of 0. It serves as the good record before a broken one,
// and as the 37 bytes left in the text for the huge relation count.
Bytes link(int id)
{
    return Bytes().i32(id).counted(w1253(QStringLiteral("Απλή σύνδεση"))).i32(0).i32(0).i32(2).i32(0);
}

// The fields up to y, with the id fixed at 1. What has to follow depends on the relation: for most
// names the type code comes next, but after "Ομάδα" the member count follows directly. A caller
// that adds a type code there would have it read as the number of members.
Bytes relation_head(const QString& name)
{
    return Bytes().i32(1).counted(w1253(name)).i32(0).i32(0);
}

// One broken stream with the refusal expected for it. Rows are filled by position, so the order of
// the fields matters, and the two with defaults come last so that rows without kept records or a
// missing name can leave them out.
struct Case {
    // Shown through SCOPED_TRACE when a check fails; the rows share one loop, so this is what
    // tells them apart.
    const char* what;
    Stream stream;
    Bytes bytes;
    const char* trace;
    // The record and field named, and what was wrong with it.
    const char* detail;
    // Complete records before the broken one. It stays 0 when the first record or the count itself
    // is refused.
    size_t kept = 0;
    // True when the stream is well formed but names an entity or relation that is not loaded. A
    // row that sets it has to write kept out as well, even when that is 0, since the fields are
    // filled by position.
    bool missing_prototype = false;
};

// The general line for each stream, compared in full with failure.trace. It is the same for every
// fault in a stream; the exact place is in the detail.
const char* const sheet_trace = "Failed to Load SHEET";
const char* const objects_trace = "Failed to Load Objects";
const char* const relations_trace = "Failed to Load Relations";
const char* const notepad_trace = "Failed to Load Notepad State";

TEST(ModelCodecHostile, EachBrokenStreamIsRefusedWithItsRecordAndField)
{
    // The bytes before the wrong field must pass all earlier checks, or another field would be
    // reported. Where a limit is tested, filler follows the number: eleven members are followed by
    // 44 zero bytes (11 × 4), so the limit is named and not the end of the stream. The sheet that
    // starts with 1 has no format marker: 1 is the background flag, and the 4 after it is already
    // the path length. The library entity row uses a name that numeric() gets accepted; only the
    // number before the name differs.
    const Case cases[] = {
        // SHEET
        {"empty sheet", Stream::sheet, Bytes(), sheet_trace, "format marker: 4 bytes wanted, the stream has 0 left"},
        {"no background flag", Stream::sheet, Bytes().i32(200).raw(QByteArray("\x01\x00", 2)), sheet_trace,
            "has background: 4 bytes wanted, the stream has 2 left"},
        {"background over 260 bytes", Stream::sheet, Bytes().i32(200).i32(1).counted(QByteArray(260, 'p')), sheet_trace,
            "background path: counted string of 261 bytes is longer than 260"},
        {"background past the end", Stream::sheet, Bytes().i32(100).i32(1).i32(10).raw("abc"), sheet_trace,
            "background path: counted string of 10 bytes runs past the end of the stream (3 left)"},
        {"background without zero byte", Stream::sheet, Bytes().i32(1).i32(4).raw("abcd"), sheet_trace,
            "background path: counted string does not end with a zero byte"},
        {"counted length 0", Stream::sheet, Bytes().i32(200).i32(1).i32(0), sheet_trace,
            "background path: counted string length 0 is below 1"},
        {"negative counted length", Stream::sheet, Bytes().i32(200).i32(1).i32(lowest), sheet_trace,
            "background path: counted string length -2147483648 is below 1"},

        // Objects
        {"negative object count", Stream::objects, Bytes().i32(-1), objects_trace,
            "object count: -1 is outside 0..2147483647"},
        {"huge object count", Stream::objects, Bytes().i32(huge).append(numeric(0)), objects_trace,
            "object count: 2147483647 needs at least 53687091175 bytes, the stream has 33 left"},
        {"more objects than bytes", Stream::objects, Bytes().i32(3).append(numeric(0)).append(numeric(1)),
            objects_trace, "object count: 3 needs at least 75 bytes, the stream has 66 left"},
        {"second object cut short", Stream::objects,
            Bytes().i32(2).append(numeric(0)).i32(1).i32(0).counted(w1253(QStringLiteral("Ποσότητα"))), objects_trace,
            "object 2, x: 4 bytes wanted, the stream has 0 left", 1},
        {"source longer than the stream", Stream::objects,
            Bytes().i32(1).i32(0).i32(0).i32(huge).raw(QByteArray(20, 'a')), objects_trace,
            "object 1, source: counted string of 2147483647 bytes runs past the end of the stream (20 left)"},
        {"source length not matching", Stream::objects,
            Bytes().i32(1).i32(0).i32(0).i32(6).raw(QByteArray("ab\0cd\x01", 6)).raw(QByteArray(12, '\0')),
            objects_trace, "object 1, source: counted string does not end with a zero byte"},
        {"unknown entity", Stream::objects,
            Bytes().i32(2).append(numeric(0)).i32(1).i32(0).counted("Άγνωστο").i32(0).i32(0).i32(0), objects_trace,
            "object 2, source: no entity \"Άγνωστο\" is loaded", 1, true},
        {"built-in name as a library entity", Stream::objects,
            Bytes().i32(1).i32(0).i32(1).counted(w1253(QStringLiteral("Ποσότητα"))).i32(0).i32(0).i32(0), objects_trace,
            "object 1, source: no entity \"Ποσότητα\" is loaded", 0, true},
        {"object x at the end of int", Stream::objects,
            Bytes().i32(2).append(numeric(0)).i32(1).i32(0).counted(w1253(QStringLiteral("Ποσότητα"))).i32(huge),
            objects_trace, "object 2, x: 2147483647 is outside -4194304..4194304", 1},
        {"object y at the start of int", Stream::objects,
            Bytes().i32(1).i32(0).i32(0).counted(w1253(QStringLiteral("Ποσότητα"))).i32(0).i32(lowest), objects_trace,
            "object 1, y: -2147483648 is outside -4194304..4194304"},
        {"negative slider count", Stream::objects, Bytes().i32(1).append(numeric_head(-1)), objects_trace,
            "object 1, slider count: -1 is outside 0..2147483647"},
        {"huge slider count", Stream::objects, Bytes().i32(1).append(numeric_head(huge)), objects_trace,
            "object 1, slider count: 2147483646 needs at least 94489280424 bytes, the stream has 0 left"},
        {"start is not a number", Stream::objects,
            Bytes().i32(2).append(numeric(0)).append(numeric_head(2)).append(slider_with_start("abc")), objects_trace,
            "object 2, slider 1, start: number text \"abc\" is not a finite number", 1},
        {"start is NaN", Stream::objects, Bytes().i32(1).append(numeric_head(2)).append(slider_with_start("nan")),
            objects_trace, "object 1, slider 1, start: number text \"nan\" is not a finite number"},
        {"start is infinite", Stream::objects, Bytes().i32(1).append(numeric_head(2)).append(slider_with_start("-inf")),
            objects_trace, "object 1, slider 1, start: number text \"-inf\" is not a finite number"},
        {"start out of range", Stream::objects,
            Bytes().i32(1).append(numeric_head(2)).append(slider_with_start("1e999")), objects_trace,
            "object 1, slider 1, start: number text \"1e999\" is not a finite number"},
        {"empty number text", Stream::objects, Bytes().i32(1).append(numeric_head(2)).append(slider_with_start("")),
            objects_trace, "object 1, slider 1, start: number text \"\" is not a finite number"},
        {"last value index beyond 100", Stream::objects, Bytes().i32(1).append(eventual_object(101, 102)),
            objects_trace, "object 1, slider 1, last value index: 101 is outside 0..100"},
        {"negative last value index", Stream::objects, Bytes().i32(1).append(eventual_object(-1, 0)), objects_trace,
            "object 1, slider 1, last value index: -1 is outside 0..100"},
        {"fewer probabilities than values", Stream::objects, Bytes().i32(1).append(eventual_object(3, 2)),
            objects_trace, "object 1, slider 1, probabilities: 4 needs at least 20 bytes, the stream has 16 left"},

        // Relations
        {"negative relation count", Stream::relations, Bytes().i32(lowest), relations_trace,
            "relation count: -2147483648 is outside 0..2147483647"},
        {"huge relation count", Stream::relations, Bytes().i32(huge / 2).append(link(0)), relations_trace,
            "relation count: 1073741823 needs at least 22548578283 bytes, the stream has 37 left"},
        {"unknown relation", Stream::relations,
            Bytes().i32(2).append(link(0)).i32(1).counted("Άγνωστη").i32(0).i32(0).i32(0), relations_trace,
            "relation 2, name: no relation \"Άγνωστη\" is loaded", 1, true},
        {"relation x at the start of int", Stream::relations,
            Bytes().i32(1).i32(1).counted(w1253(QStringLiteral("Αναλογία"))).i32(lowest).i32(0), relations_trace,
            "relation 1, x: -2147483648 is outside -4194304..4194304"},
        {"relation y at the end of int", Stream::relations,
            Bytes().i32(1).i32(1).counted(w1253(QStringLiteral("Αναλογία"))).i32(0).i32(huge), relations_trace,
            "relation 1, y: 2147483647 is outside -4194304..4194304"},
        {"wrong type code", Stream::relations,
            Bytes().i32(2).append(link(0)).append(relation_head(QStringLiteral("Αναλογία"))).i32(2).i32(0),
            relations_trace, "relation 2, type code: 2 where a relation of kind 31 has 4", 1},
        {"type code of a link where a block is expected", Stream::relations,
            Bytes().i32(1).append(relation_head(QStringLiteral("Μεγαλώνει-Μικραίνει"))).i32(5).i32(0), relations_trace,
            "relation 1, type code: 5 where a relation of kind 1 has 1"},
        {"eight further names", Stream::relations,
            Bytes()
                .i32(1)
                .append(relation_head(QStringLiteral("Συνάρτηση")))
                .i32(3)
                .i32(0)
                .i32(0)
                .counted("x")
                .counted("y")
                .i32(0)
                .i32(0)
                .i32(8)
                .raw(QByteArray(100, '\0')),
            relations_trace, "relation 1, further member names: 8 is outside 0..7"},
        {"five coefficients", Stream::relations,
            Bytes()
                .i32(1)
                .append(relation_head(QStringLiteral("Αναλογία")))
                .i32(4)
                .i32(0)
                .i32(5)
                .raw(QByteArray(40, '\0')),
            relations_trace, "relation 1, coefficient count: 5 is outside 0..4"},
        {"negative coefficient count", Stream::relations,
            Bytes()
                .i32(1)
                .append(relation_head(QStringLiteral("Αναλογία")))
                .i32(4)
                .i32(0)
                .i32(-1)
                .raw(QByteArray(40, '\0')),
            relations_trace, "relation 1, coefficient count: -1 is outside 0..4"},
        {"eleven members", Stream::relations,
            Bytes().i32(1).append(relation_head(QStringLiteral("Ομάδα"))).i32(11).raw(QByteArray(44, '\0')),
            relations_trace, "relation 1, member count: 11 is outside 0..10"},
        {"negative member count", Stream::relations,
            Bytes().i32(1).append(relation_head(QStringLiteral("Ομάδα"))).i32(-1), relations_trace,
            "relation 1, member count: -1 is outside 0..10"},
        {"members past the end", Stream::relations,
            Bytes().i32(1).append(relation_head(QStringLiteral("Ομάδα"))).i32(3).i32(0), relations_trace,
            "relation 1, member count: 3 needs at least 12 bytes, the stream has 4 left"},
        {"eleven logical result flags", Stream::relations,
            Bytes().i32(1).append(relation_head(QStringLiteral("ΚΑΙ"))).i32(5).i32(1).i32(11).raw(QByteArray(48, '\0')),
            relations_trace, "relation 1, result member count: 11 is outside 0..10"},
        {"label past the end", Stream::relations,
            Bytes().i32(1).append(relation_head(QStringLiteral("Επηρεάζει"))).i32(2).i32(0).i32(50).raw("ab"),
            relations_trace, "relation 1, label: counted string of 50 bytes runs past the end of the stream (2 left)"},
        {"activation text cut short", Stream::relations,
            Bytes()
                .i32(1)
                .append(relation_head(QStringLiteral("Αναλογία")))
                .i32(4)
                .i32(0)
                .i32(0)
                .i32(0)
                .i32(0)
                .i32(0)
                .i32(0)
                .i32(1),
            relations_trace, "relation 1, activation: 4 bytes wanted, the stream has 0 left"},

        // Notepad
        {"eight texts", Stream::notepad,
            [] {
                // Eight full texts and nothing after them, so the ninth fails on its length field
                // with 0 bytes left. The lambda is there because the other rows are a single chain
                // of calls, and this one needs a loop.
                Bytes b;
                for (int i = 0; i < 8; ++i)
                    b.notepad("x");
                return b;
            }(),
            notepad_trace, "text 9: 4 bytes wanted, the stream has 0 left", 8},
        {"negative text length", Stream::notepad, Bytes().notepad("a").i32(-1), notepad_trace,
            "text 2: text length -1 is negative", 1},
        {"text past the end", Stream::notepad, Bytes().i32(huge).raw("abc"), notepad_trace,
            "text 1: text of 2147483647 bytes runs past the end of the stream (3 left)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = decode(c.stream, c.bytes);
        // An accepted stream ends the whole test here, because its failure would have nothing to
        // compare. The checks below are EXPECT, so one run shows every difference in a row.
        ASSERT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.failure.trace, QString::fromUtf8(c.trace));
        EXPECT_EQ(outcome.failure.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(outcome.kept, c.kept);
        EXPECT_EQ(outcome.failure.missing_prototype, c.missing_prototype);
        // The missing name is also handed over on its own, apart from the message. It has to be
        // the same name that the detail quotes.
        if (c.missing_prototype) {
            EXPECT_TRUE(outcome.failure.detail.contains(outcome.failure.missing_name));
        }
    }
}

// A valid stream and the offsets at which each of its records ends.
struct Valid {
    const char* what;
    Stream stream;
    QByteArray bytes;
    // Offsets from the start of the stream, count field included, in rising order. The list stays
    // empty for the sheet, so the number of complete records is 0 for any cut of it.
    std::vector<qsizetype> record_ends;
};

// Samples made by the encoders themselves, with records that differ in layout: objects with
// sliders, with text and with probabilities, and relations with and without extra blocks. Cutting
// them at each byte then reaches the fields of all these layouts.
std::vector<Valid> valid_streams()
{
    std::vector<Valid> all;

    SheetRecord sheet;
    sheet.background_path = QStringLiteral("C:\\Εικόνες\\φόντο.bmp");
    all.push_back({"sheet", Stream::sheet, encode_sheet(sheet), {}});

    std::vector<ObjectRecord> objects(3);
    objects[0].source = QStringLiteral("Ποσότητα");
    objects[0].kind = 1;
    // One more than the two sliders below, by the same rule as in numeric_head().
    objects[0].slider_count = 3;
    objects[0].sliders.resize(2);
    objects[0].sliders[1].show_values = 1;
    objects[1].source = QStringLiteral("Σημείωση");
    objects[1].kind = 5;
    objects[1].text = QStringLiteral("κείμενο");
    objects[2].source = QStringLiteral("Κατάσταση");
    objects[2].kind = 2;
    objects[2].sliders.resize(1);
    objects[2].sliders[0].eventual = true;
    objects[2].sliders[0].probabilities = {0.5, 0.5};
    // A record's end is found by encoding only the first n records and taking the size. This works
    // because the count in front has the same width for any n and a record's bytes do not depend
    // on those after it. Should an encoder ever write something after the last record, these
    // offsets would be too large.
    Valid object_stream{"objects", Stream::objects, encode_objects(objects), {}};
    for (size_t n = 1; n <= objects.size(); ++n)
        object_stream.record_ends.push_back(
            encode_objects({objects.begin(), objects.begin() + static_cast<long>(n)}).size());
    all.push_back(object_stream);

    std::vector<RelationRecord> relations(6);
    // Names and kinds are read by the same index, and the extra blocks below rely on that order
    // too: 0 takes the semi-quantitative block, 1 the label, 2 the user function and 4 the logical
    // block. Moving a name means moving its kind and its block.
    const QString names[] = {QStringLiteral("Μεγαλώνει-Μικραίνει"), QStringLiteral("Επηρεάζει"),
        QStringLiteral("Συνάρτηση"), QStringLiteral("Αναλογία"), QStringLiteral("ΚΑΙ"), QStringLiteral("Ομάδα")};
    const int kinds[] = {1, 3, 30, 31, 2, 7};
    for (size_t i = 0; i < relations.size(); ++i) {
        relations[i].name = names[i];
        relations[i].kind = kinds[i];
        relations[i].members = {1, 2};
    }
    relations[0].semi_quantitative = SemiQuantitativeBlock{0, 0, 0, {}, QStringLiteral("a"), QStringLiteral("b"), 0};
    relations[1].label = QStringLiteral("ετικέτα");
    relations[2].user_function = UserFunctionBlock{0, QStringLiteral("x+1"), QStringLiteral("x"), QStringLiteral("y"),
        std::nullopt, std::nullopt, {QStringLiteral("z")}};
    relations[4].logical = LogicalBlock{1, {0, 1}};
    Valid relation_stream{"relations", Stream::relations, encode_relations(relations), {}};
    for (size_t n = 1; n <= relations.size(); ++n)
        relation_stream.record_ends.push_back(
            encode_relations({relations.begin(), relations.begin() + static_cast<long>(n)}).size());
    all.push_back(relation_stream);

    std::array<QString, notepad_text_count> texts;
    texts.fill(QStringLiteral("σημείωση"));
    // The ends can be computed here, since the texts are equal: a 4-byte length and 8 letters of
    // one byte each, without a zero byte. The first text ends at 12 and the second at 24. A change
    // to the sample text has to change the 8 in the loop.
    Valid notepad_stream{"notepad", Stream::notepad, encode_notepad(texts), {}};
    for (qsizetype n = 1; n <= notepad_text_count; ++n)
        notepad_stream.record_ends.push_back(n * (4 + 8));
    all.push_back(notepad_stream);
    return all;
}

TEST(ModelCodecHostile, TruncatedAtEveryByteFailsAndKeepsTheCompleteRecords)
{
    for (const Valid& valid : valid_streams()) {
        SCOPED_TRACE(valid.what);
        // The whole stream has to decode first. If the sample itself were broken, every shorter
        // piece would fail as well and the loop would prove nothing about cutting.
        ASSERT_TRUE(decode(valid.stream, valid.bytes).ok);
        for (qsizetype size = 0; size < valid.bytes.size(); ++size) {
            SCOPED_TRACE(size);
            const Outcome outcome = decode(valid.stream, valid.bytes.left(size));
            ASSERT_FALSE(outcome.ok);
            EXPECT_FALSE(outcome.failure.detail.isEmpty());
            // A record counts as complete when its end is at or before the cut. A notepad cut at
            // 30 bytes has the ends 12 and 24 behind it, so two texts must be kept and the third
            // is the broken one.
            const auto complete = static_cast<size_t>(std::count_if(
                valid.record_ends.begin(), valid.record_ends.end(), [&](qsizetype end) { return end <= size; }));
            // A list count that the bytes left cannot hold is refused before
            // any record is read.
            const bool refused_up_front = outcome.failure.detail.startsWith(QStringLiteral("object count"))
                || outcome.failure.detail.startsWith(QStringLiteral("relation count"));
            // The six relations need at least 6 × 21 = 126 bytes after their count. A cut at 100
            // leaves 96, so the count is refused and nothing is kept, even where the first record
            // is there in full. From 130 bytes on the count passes and the complete records are
            // expected.
            EXPECT_EQ(outcome.kept, refused_up_front ? 0U : complete);
        }
    }
}

TEST(ModelCodecHostile, BytesAfterTheLastRecordAreTolerated)
{
    // The counts say where the records end; what follows cannot change them.
    for (const Valid& valid : valid_streams()) {
        // The length 9 is passed because the literal contains a zero byte; without it QByteArray
        // would stop after the first byte and add only that one.
        SCOPED_TRACE(valid.what);
        EXPECT_TRUE(decode(valid.stream, valid.bytes + QByteArray("\xff\x00garbage", 9)).ok);
    }
}

} // namespace
} // namespace tessary
