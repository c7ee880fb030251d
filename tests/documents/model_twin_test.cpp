// The XML twin of a model: byte-exact layout against hand-written golden
// files, escaping of outside texts, and writing that leaves no half file.

#include "documents/model_xml_twin.h"
#include "platform/log.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tessary {
namespace {

// The data folder is a string literal from the build, joined to the rest of the path at compile
// time. A missing file is recorded with ADD_FAILURE, because an ASSERT cannot leave a function
// that returns a value; the empty result then stops the caller at its own check.
QByteArray golden(const char* name)
{
    QFile file(QStringLiteral(TESSARY_TEST_DATA_DIR "/model_twin/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name;
        return {};
    }
    return file.readAll();
}

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One block of the twin as a reader sees it.
struct Block {
    // Text of the string found under the block's "id" property; the block's other strings go to
    // items in document order.
    QString id;
    QStringList items;
};

// Parses the twin with a real XML reader; `error` is empty when the text is
// well-formed. The header's two strings come first as a block of id "".
std::vector<Block> parse_twin(const QByteArray& twin, QString& error)
{
    // Starts with one block so that back() is valid for the header strings, which come before the
    // first WModelXml object.
    std::vector<Block> blocks{Block{}};
    QXmlStreamReader reader(twin);
    QString property;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        const auto attributes = reader.attributes();
        if (reader.name() == u"object" && attributes.value(QLatin1String("class")) == u"WModelXml") {
            blocks.push_back(Block{});
        } else if (reader.name() == u"void" && attributes.hasAttribute(QLatin1String("property"))) {
            // Remembered across loop rounds, because the string that belongs to a property is a
            // later element, nested inside this one.
            property = attributes.value(QLatin1String("property")).toString();
        } else if (reader.name() == u"string") {
            const QString text = reader.readElementText();
            // The size check keeps header strings from being taken for an id. Clearing the
            // property afterwards matters: otherwise the next string in the block would overwrite
            // the id instead of joining the items.
            if (blocks.size() > 1 && property == u"id") {
                blocks.back().id = text;
                property.clear();
            } else {
                blocks.back().items << text;
            }
        }
    }
    // Blocks read before an error are still returned, so a caller has to look at the error before
    // trusting their number or contents.
    error = reader.hasError() ? reader.errorString() : QString();
    return blocks;
}

// The three doubles after start are minimum, maximum and value, in that order; a swap would
// compile unnoticed. Fields not named here keep the defaults of SliderRecord.
SliderRecord numeric_slider(
    int save_id, int attribute, int position, double start, double minimum, double maximum, double value)
{
    SliderRecord s;
    s.save_id = save_id;
    s.attribute_index = attribute;
    s.position = position;
    s.start = start;
    s.minimum = minimum;
    s.maximum = maximum;
    s.value = value;
    return s;
}

ModelRecords numeric_model()
{
    ObjectRecord clock;
    clock.id = 0;
    clock.library = true;
    clock.source = QStringLiteral("ActiveLibraries/Χρόνος/Ρολόι.mof");
    clock.x = 120;
    clock.y = 80;
    clock.kind = 1;
    // One more than the slider records below: the count includes the empty slider, which has no
    // record of its own.
    clock.slider_count = 2;
    SliderRecord hours = numeric_slider(1, 2, 35, 0, -4.5, 12, 6.25);
    hours.show_values = 1;
    clock.sliders = {hours};
    ModelRecords records;
    records.objects = {clock};
    return records;
}

// Two objects without sliders. The frame, kind 5, carries a text of its own, while the tree, kind
// 3, leaves it empty, so the golden file covers both forms.
ModelRecords abstract_and_picture_model()
{
    ObjectRecord frame;
    frame.id = 0;
    frame.source = QStringLiteral("Frame");
    frame.x = 10;
    frame.y = 20;
    frame.kind = 5;
    frame.text = QStringLiteral("Why do leaves fall?");
    ObjectRecord tree;
    tree.id = 1;
    tree.source = QStringLiteral("Tree");
    tree.x = 400;
    tree.y = 300;
    tree.kind = 3;
    ModelRecords records;
    records.objects = {frame, tree};
    return records;
}

ModelRecords eventual_model()
{
    ObjectRecord dice;
    dice.id = 0;
    dice.library = true;
    dice.source = QStringLiteral("/srv/lib/Games/dice.mof");
    dice.x = 64;
    dice.y = 48;
    dice.kind = 2;
    dice.slider_count = 3;
    SliderRecord face = numeric_slider(1, 1, 70, 0, 0, 3, 2);
    face.locked = 1;
    face.member_role = 0;
    face.eventual = true;
    // One probability for each whole value from 0 to 3, adding up to 1. The thirds and sixths have
    // no exact decimal form, so the golden file also pins how they are rounded.
    face.probabilities = {0.25, 0.25, 1.0 / 3, 1.0 / 6};
    // Left without probabilities, so that an eventual slider and an ordinary one stand in the same
    // object.
    SliderRecord colour = numeric_slider(2, 3, 1, 0, 0, 1, 0);
    dice.sliders = {face, colour};
    ModelRecords records;
    records.objects = {dice};
    return records;
}

// Fills what the kinds have in common; the caller adds the block that fits the kind. The position
// follows from the id, so id 2 lands at x 320 and y 220 and a mix-up of relations shows in the
// output.
RelationRecord relation(int file_id, const QString& name, int kind, std::vector<int> members)
{
    RelationRecord r;
    r.file_id = file_id;
    r.name = name;
    r.x = 300 + 10 * file_id;
    r.y = 200 + 10 * file_id;
    r.kind = kind;
    r.members = std::move(members);
    return r;
}

ModelRecords relations_model()
{
    ModelRecords records;
    RelationRecord semi = relation(0, QStringLiteral("Αναλογία_"), record_kind_semi_quantitative, {7, 8});
    SemiQuantitativeBlock sq;
    sq.inverted = 1;
    sq.constant = 3;
    sq.scale = {0, 10, 0.5};
    // The ">" here and the "<" in the user function's condition make the golden file cover
    // escaping inside relation blocks too.
    sq.activation = QStringLiteral("x>2");
    semi.semi_quantitative = sq;

    RelationRecord link = relation(1, QStringLiteral("Επιρροή"), record_kind_link, {0, 1});
    link.label = QStringLiteral("warms");

    RelationRecord function = relation(2, QStringLiteral("Συνάρτηση"), record_kind_user_function, {7, 8, 9, 10});
    UserFunctionBlock uf;
    uf.formula = QStringLiteral("y=a*x^2");
    uf.member0_name = QStringLiteral("x");
    uf.member1_name = QStringLiteral("y");
    uf.deactivation = QStringLiteral("y<0");
    // The function has four members, 7 to 10. The first two are named by their own fields, so two
    // further names remain for the others.
    uf.further_names = {QStringLiteral("a"), QStringLiteral("b")};
    function.user_function = uf;

    RelationRecord both = relation(3, QStringLiteral("ΚΑΙ"), record_kind_logical, {4, 9});
    both.logical = LogicalBlock{1, {1, 0}};
    RelationRecord when = relation(4, QStringLiteral("ΑΝ"), record_kind_logical_result, {11});
    // A block with nothing but defaults: the relation has its kind's block, yet the block holds no
    // values set here.
    when.logical = LogicalBlock{};

    RelationRecord linear = relation(5, QStringLiteral("Α βαθμού Γραμμική"), record_kind_functional, {7, 8});
    FunctionalBlock fb;
    fb.coefficient_count = 2;
    // Four coefficients are stored although the count says two; the last two are zero.
    fb.coefficients = {2, -1, 0, 0};
    linear.functional = fb;

    records.relations = {semi, link, function, both, when, linear};
    return records;
}

// Keeps embedded zero characters, which a plain literal would cut off.
template <size_t N> QString utf16(const char16_t (&text)[N])
{
    return QString::fromUtf16(text, static_cast<qsizetype>(N - 1));
}

struct GoldenCase {
    const char* file;
    // A function rather than finished records: they are built when the test runs, and calling it
    // twice gives two equal, independent sets, one for each way of writing.
    std::function<ModelRecords()> records;
    QDate date;
    const char* user;
    const char* title;
};

class TwinGolden : public ::testing::TestWithParam<GoldenCase> { };

TEST_P(TwinGolden, MatchesTheGoldenFileByteForByte)
{
    const GoldenCase& c = GetParam();
    const QByteArray twin
        = build_model_xml_twin(c.records(), c.date, QString::fromUtf8(c.user), QString::fromUtf8(c.title));
    const QByteArray expected = golden(c.file);
    // Stops here when the golden file is missing or empty, so the comparison below does not print
    // the whole twin as a difference.
    ASSERT_FALSE(expected.isEmpty());
    // Converted with explicit sizes, so bytes after a zero would still be compared and a mismatch
    // is printed as text.
    EXPECT_EQ(std::string(twin.constData(), twin.size()), std::string(expected.constData(), expected.size()));
    QString error;
    // Only the error matters here, so the returned blocks are dropped. It shows that the golden
    // file, and not just the code, is well-formed XML.
    parse_twin(twin, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // Written in one pass straight to the file: the same bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("twin.xml"));
    ASSERT_TRUE(write_model_xml_twin(path, c.records(), c.date, QString::fromUtf8(c.user), QString::fromUtf8(c.title)));
    EXPECT_EQ(read_all(path), expected);
}

// The dates mix one and two digits for day and month, since the twin writes both without padding.
INSTANTIATE_TEST_SUITE_P(Models, TwinGolden,
    ::testing::Values(GoldenCase{"empty.xml", [] { return ModelRecords{}; }, QDate(2024, 3, 5), "maria", "Empty sheet"},
        GoldenCase{"numeric.xml", numeric_model, QDate(2025, 11, 28), "Νίκος", "Ρολόι"},
        GoldenCase{"abstract_and_picture.xml", abstract_and_picture_model, QDate(2026, 12, 1), "teacher", "Trees"},
        GoldenCase{"eventual.xml", eventual_model, QDate(2025, 1, 31), "eleni", "Dice"},
        GoldenCase{"relations.xml", relations_model, QDate(2024, 10, 9), "maria", "Heat"}),
    [](const ::testing::TestParamInfo<GoldenCase>& param) {
        std::string name = param.param.file;
        // Test names are kept to letters and digits, as GoogleTest asks.
        // "abstract_and_picture.xml" loses its underscores here and its extension below, leaving
        // "abstractandpicture". Two file names that shrink to the same text would clash.
        std::erase_if(name, [](char ch) { return ch == '_'; });
        return name.substr(0, name.find('.'));
    });

TEST(TwinLayout, HeaderAndTrailerCarryNoExtraLineEnds)
{
    const QByteArray twin = build_model_xml_twin(ModelRecords{}, QDate(2024, 3, 5), QString(), QString());
    // The header's last string runs straight into the first block's empty
    // line, and the file ends with the end tag.
    EXPECT_TRUE(twin.contains("<string>v0.8</string>\r\n<object class=\"WModelXml\">"));
    EXPECT_TRUE(twin.endsWith("</object>\r\n\r\n</java>"));
    EXPECT_FALSE(twin.contains("\n\n")) << "every line end is CR LF";
    // Equal counts mean that each line feed has a carriage return before it; one bare line feed
    // would make the left side larger.
    EXPECT_EQ(twin.count('\n'), twin.count("\r\n"));
    // The date item has no line end of its own.
    EXPECT_TRUE(twin.contains("<string>5 - 3 - 2024</string></void>\r\n<void method=\"add\"><string></string>"));
}

TEST(TwinLayout, NumbersAreWrittenAsInTheModelFile)
{
    ModelRecords records = numeric_model();
    // Chosen for the number format: a third is cut to ten digits, 1e-7 and 1e20 switch to an
    // exponent and keep a bare point, and 1234567890123 becomes 1.23456789e+12, ten significant
    // digits with the closing zero dropped.
    records.objects[0].sliders[0] = numeric_slider(1, 1, 1, 1.0 / 3, -1e-7, 1e20, 1234567890123.0);
    ModelRecords dice = eventual_model();
    records.objects.push_back(dice.objects[0]);
    // Probabilities follow a shorter format than slider values: 2/3 becomes 0.66667, five digits
    // instead of ten.
    records.objects[1].sliders[0].probabilities = {2.0 / 3, 1e-6};

    QString error;
    const std::vector<Block> blocks
        = parse_twin(build_model_xml_twin(records, QDate(2024, 1, 1), QString(), QString()), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The item count tells a real slider from the empty one, whose INTEGER block has only two
    // items. Of the eleven items, the last four are start, minimum, maximum and value, which is
    // what mid(7) picks.
    const auto slider = std::find_if(blocks.begin(), blocks.end(),
        [](const Block& b) { return b.id == u"AttrType" && b.items.value(0) == u"INTEGER" && b.items.size() == 11; });
    ASSERT_NE(slider, blocks.end());
    EXPECT_EQ(slider->items.mid(7),
        (QStringList{QStringLiteral("0.3333333333"), QStringLiteral("-1.e-07"), QStringLiteral("1.e+20"),
            QStringLiteral("1.23456789e+12")}));
    const auto eventual = std::find_if(
        blocks.begin(), blocks.end(), [](const Block& b) { return b.items.contains(QStringLiteral("EVENTUAL")); });
    // Both searches are checked before use, because reading through the end iterator would be
    // undefined behaviour.
    ASSERT_NE(eventual, blocks.end());
    EXPECT_EQ(eventual->items.mid(6), (QStringList{QStringLiteral("0.66667"), QStringLiteral("1.e-06")}));
}

// The slider count and the number of slider records are set separately, because the difference
// between them is what makes the empty slider appear. With count 3 and two records, kind 1 writes
// three blocks and kind 2 only two.
TEST(TwinLayout, ObjectKindsDecideTheAttrTypeBlocks)
{
    struct Case {
        int kind;
        int slider_count;
        int slider_records;
        QStringList attr_type_heads; // first item of each AttrType block
    };
    const std::vector<Case> cases{
        {1, 3, 2, {"INTEGER", "INTEGER", "INTEGER"}}, // two sliders, then the empty one
        {1, 1, 0, {"INTEGER"}}, // only the empty slider
        {1, 0, 0, {}}, // no slider list at all
        {2, 3, 2, {"1", "2"}}, // discrete: no block for the empty slider
        {3, 0, 0, {"OBJECT"}}, {5, 0, 0, {"TEXT"}}, {4, 0, 0, {}}, // logical entity: nothing beyond the slider count
    };
    for (const Case& c : cases) {
        ObjectRecord o;
        o.kind = c.kind;
        o.slider_count = c.slider_count;
        for (int i = 0; i < c.slider_records; ++i) {
            o.sliders.push_back(numeric_slider(i + 1, i + 1, 1, 0, 0, 1, 0));
        }
        ModelRecords records;
        records.objects = {o};
        QString error;
        const std::vector<Block> blocks
            = parse_twin(build_model_xml_twin(records, QDate(2024, 1, 1), QString(), QString()), error);
        ASSERT_TRUE(error.isEmpty());
        QStringList heads;
        // Blocks with another id, such as the object's own, are passed over, so only the number
        // and order of the AttrType blocks are compared.
        for (const Block& b : blocks) {
            if (b.id == u"AttrType") {
                heads << b.items.value(0);
            }
        }
        EXPECT_EQ(heads, c.attr_type_heads) << "kind " << c.kind << ", " << c.slider_count << " sliders";
        // Only here does an empty slider get a block. There are no relations, so RELATIONLIST
        // closes the twin and the empty slider's block must be the one just before it.
        if (c.kind == 1 && c.slider_count > c.slider_records) {
            EXPECT_EQ(blocks.back().id, QStringLiteral("RELATIONLIST"));
            EXPECT_EQ(blocks[blocks.size() - 2].items, (QStringList{"INTEGER", "New Attribute"}));
        }
    }
}

TEST(TwinLayout, RelationsOfOtherKindsStillListTheirMembers)
{
    ModelRecords records;
    // Kind 7 has none of the relation blocks set, so what remains to be written is the member
    // list.
    records.relations = {relation(0, QStringLiteral("odd"), 7, {3, 4})};
    QString error;
    const std::vector<Block> blocks
        = parse_twin(build_model_xml_twin(records, QDate(2024, 1, 1), QString(), QString()), error);
    ASSERT_TRUE(error.isEmpty());
    EXPECT_EQ(blocks.back().id, QStringLiteral("AttrType"));
    // The first item is the number of members, followed by the members themselves.
    EXPECT_EQ(blocks.back().items, (QStringList{"2", "3", "4"}));
}

TEST(TwinText, OutsideTextsAreEscapedAndKeptReadable)
{
    struct Case {
        QString text;
        QByteArray written; // between <string> and </string>
        QString read_back;
    };
    // Three things can happen to a character. Markup signs become entities, though a quote stays
    // as it is because the text never stands in an attribute. Characters that XML 1.0 forbids are
    // dropped: control characters, U+FFFE, U+FFFF and half surrogate pairs. The rest, tab and line
    // feed included, passes as UTF-8. The clef is a complete surrogate pair, so it survives as
    // four bytes, whereas the lone halves around "lone" vanish.
    const std::vector<Case> cases{
        {QStringLiteral("a<b&c>"), "a&lt;b&amp;c&gt;", QStringLiteral("a<b&c>")},
        {QStringLiteral("</string></void><void method=\"add\"><string>x"),
            "&lt;/string&gt;&lt;/void&gt;&lt;void method=\"add\"&gt;&lt;string&gt;x",
            QStringLiteral("</string></void><void method=\"add\"><string>x")},
        {QStringLiteral("Ρολόι"), QByteArray("\xce\xa1\xce\xbf\xce\xbb\xcf\x8c\xce\xb9"), QStringLiteral("Ρολόι")},
        {utf16(u"bell\u0007 nul\u0000 esc\u001b end"), "bell nul esc end", QStringLiteral("bell nul esc end")},
        {QString::fromUtf16(u"tab\tline\nend"), "tab\tline\nend", QString::fromUtf16(u"tab\tline\nend")},
        {QString::fromUtf16(u"not\uFFFE\uFFFFchars"), "notchars", QStringLiteral("notchars")},
        {QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00), "lone", QStringLiteral("lone")},
        {QString::fromUtf16(u"clef \U0001D11E"), QByteArray("clef \xf0\x9d\x84\x9e"),
            QString::fromUtf16(u"clef \U0001D11E")},
        {QStringLiteral("]]>"), "]]&gt;", QStringLiteral("]]>")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xml_twin_escape(c.text), c.written) << c.read_back.toStdString();
        // The same text goes in as user name and as title, so one twin tests both places.
        const QByteArray twin = build_model_xml_twin(ModelRecords{}, QDate(2024, 1, 1), c.text, c.text);
        EXPECT_TRUE(twin.contains("<string>" + c.written + "</string>"));
        QString error;
        const std::vector<Block> blocks = parse_twin(twin, error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString() << " for " << c.read_back.toStdString();
        // blocks[0] is the header, so the first real block is number 1. Its items start with the
        // date, followed by user name and title.
        ASSERT_GE(blocks.size(), 2u);
        EXPECT_EQ(blocks[1].items.value(1), c.read_back);
        EXPECT_EQ(blocks[1].items.value(2), c.read_back);
    }
}

TEST(TwinText, ObjectTextsLabelsAndFormulasAreEscaped)
{
    ModelRecords records = abstract_and_picture_model();
    // Mixes signs to be escaped with a control character to be dropped; the expected text ends
    // right after the 2.
    records.objects[0].text = QString::fromUtf16(u"x<1 & y>2\u0001");
    RelationRecord link = relation(0, QStringLiteral("<link>"), record_kind_link, {0, 1});
    link.label = QStringLiteral("a&b");
    records.relations = {link};
    const QByteArray twin = build_model_xml_twin(records, QDate(2024, 1, 1), QString(), QString());
    QString error;
    const std::vector<Block> blocks = parse_twin(twin, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(twin.contains("<string>x&lt;1 &amp; y&gt;2</string>"));
    EXPECT_TRUE(twin.contains("<string>&lt;link&gt;</string>"));
    // The label sits between the member count and the members, and the reader gives it back
    // unescaped as "a&b".
    EXPECT_EQ(blocks.back().items, (QStringList{"OBJECT", "2", "a&b", "0", "1"}));
}

class TwinFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Lists files and folders alike, sorted by name, so a comparison with the expected names also
    // catches a leftover temporary file.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

TEST_F(TwinFile, WritesTheBytesAndReplacesAnOlderTwin)
{
    const QByteArray longer = build_model_xml_twin(relations_model(), QDate(2024, 1, 1), QString(), QString());
    const QByteArray shorter = build_model_xml_twin(ModelRecords{}, QDate(2024, 1, 1), QString(), QString());
    ASSERT_TRUE(write_model_xml_twin(path("Heat.xml"), longer));
    EXPECT_EQ(read_all(path("Heat.xml")), longer);
    // The shorter text goes second on purpose: overwriting in place without cutting the file would
    // leave the end of the longer twin behind it.
    ASSERT_TRUE(write_model_xml_twin(path("Heat.xml"), shorter));
    EXPECT_EQ(read_all(path("Heat.xml")), shorter);
    EXPECT_EQ(entries(), QStringList{"Heat.xml"}) << "no temporary file stays behind";
}

TEST_F(TwinFile, ALargeTwinWrittenInPiecesIsTheWholeText)
{
    // Enough objects for several pieces of the streaming writer.
    ModelRecords records;
    for (int i = 0; i < 1500; ++i) {
        ObjectRecord o = numeric_model().objects[0];
        // Steps of four leave room for the three sliders that follow. Object 2 gets id 8 and its
        // sliders 9, 10 and 11, so no id appears twice.
        o.id = 4 * i;
        // Three records plus the empty slider.
        o.slider_count = 4;
        o.sliders = {numeric_slider(4 * i + 1, 1, 10, 0, 0, 10, i), numeric_slider(4 * i + 2, 2, 20, 0, -5, 5, 1),
            numeric_slider(4 * i + 3, 3, 30, 1, 1, 100, 50)};
        records.objects.push_back(o);
    }
    records.relations = relations_model().relations;
    const QByteArray whole = build_model_xml_twin(records, QDate(2024, 1, 1), QStringLiteral("u"), QStringLiteral("t"));
    // Guards the test itself: 3 << 20 is 3145728 bytes, and a much smaller model might fit into
    // one piece and prove nothing about joining them.
    ASSERT_GT(whole.size(), 3 << 20);
    ASSERT_TRUE(
        write_model_xml_twin(path("big.xml"), records, QDate(2024, 1, 1), QStringLiteral("u"), QStringLiteral("t")));
    const QByteArray streamed = read_all(path("big.xml"));
    EXPECT_EQ(streamed.size(), whole.size());
    // Compared as a plain truth value, so a mismatch does not print megabytes of text; the size
    // check above gives the first hint instead.
    EXPECT_TRUE(streamed == whole);
    EXPECT_EQ(entries(), QStringList{"big.xml"});
}

// The twin a save writes beside its model file: the file is replaced only
// when the save keeps it, and nothing is left behind otherwise.
TEST_F(TwinFile, ABackgroundTwinIsKeptOnlyWhenTheSaveSaysSo)
{
    const ModelRecords records = relations_model();
    const QDate date(2024, 1, 1);
    const QByteArray expected = build_model_xml_twin(records, date, QStringLiteral("u"), QStringLiteral("t"));
    const QByteArray old_twin("old");
    struct Case {
        const char* name;
        int finish; // -1: destroyed without finish(), 0: finish(false), 1: finish(true)
    };
    for (const Case& c : {Case{"kept", 1}, Case{"dropped", 0}, Case{"abandoned", -1}}) {
        SCOPED_TRACE(c.name);
        // Puts the old content back for each case, so the result of the round before cannot pass
        // for this one's.
        ASSERT_TRUE(write_model_xml_twin(path("Heat.xml"), old_twin));
        {
            // Lives in a scope of its own, so its destructor has run before the file and the
            // folder are checked. That is the whole test for the abandoned case, where finish is
            // not called.
            BackgroundXmlTwin twin(path("Heat.xml"), records, date, QStringLiteral("u"), QStringLiteral("t"));
            if (c.finish >= 0) {
                // The return value says whether a twin was put in place, so finish(false) gives
                // false even though nothing went wrong.
                EXPECT_EQ(twin.finish(c.finish == 1), c.finish == 1);
                EXPECT_FALSE(twin.finish(true)) << "a second finish does nothing";
            }
        }
        EXPECT_EQ(read_all(path("Heat.xml")), c.finish == 1 ? expected : old_twin);
        EXPECT_EQ(entries(), QStringList{"Heat.xml"}) << "no temporary file stays behind";
    }
    // The folder is missing, yet constructing the twin raises no failure; the problem is reported
    // by finish.
    BackgroundXmlTwin unwritable(path("missing/Heat.xml"), records, date, QString(), QString());
    EXPECT_FALSE(unwritable.finish(true));
    EXPECT_EQ(entries(), QStringList{"Heat.xml"});
}

TEST_F(TwinFile, AnUnwritablePathLeavesNoTwin)
{
    // Tests may run as root, so unwritable means a folder that cannot exist:
    // one below a regular file, one that is missing, or the name of a folder.
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Opening and closing is enough to create an empty regular file, below which no path can
    // exist.
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    const QByteArray twin = build_model_xml_twin(ModelRecords{}, QDate(2024, 1, 1), QString(), QString());
    for (const QString& target : {path("plain/Heat.xml"), path("missing/Heat.xml"), path("folder.xml")}) {
        EXPECT_FALSE(write_model_xml_twin(target, twin)) << target.toStdString();
        // The overload that streams the records is held to the same rule as the one that takes
        // finished bytes.
        EXPECT_FALSE(write_model_xml_twin(target, relations_model(), QDate(2024, 1, 1), QString(), QString()))
            << target.toStdString();
        EXPECT_FALSE(QFileInfo(target).isFile()) << target.toStdString();
    }
    EXPECT_EQ(entries(), (QStringList{"folder.xml", "plain"}));
    // A temporary file could also have landed inside the folder that holds the twin's name, where
    // entries() does not look.
    EXPECT_TRUE(QDir(path("folder.xml")).isEmpty());
}

// Walks the log from the given index, counted from the oldest line kept, to the newest and stops
// at the first line whose text matches exactly. A negative index is raised to 0, and an index past
// the end finds nothing.
bool traced_since(int before, const char* text)
{
    const LogRing& ring = log_ring();
    for (int i = std::max(0, before); i < ring.count(); ++i) {
        if (ring.line_from_oldest(i).text == QString::fromUtf8(text)) {
            return true;
        }
    }
    return false;
}

TEST_F(TwinFile, TheWriterTracesItsLifeAndStartsAfreshAfterWriting)
{
    // Must come before the writer is constructed, since the first thing checked is the line its
    // constructor traces.
    init_log();
    {
        ModelXmlTwin xml;
        EXPECT_TRUE(traced_since(0, "Constructor C_SaveModelxml"));
        xml.begin();
        xml.block(QStringLiteral("OBJLIST"), {QStringLiteral("0")});
        // text() adds the closing tag to what it returns but leaves the buffer as it was;
        // otherwise the write below would put a second closing tag into the file.
        const QByteArray first = xml.text();
        ASSERT_TRUE(xml.write(path("a.xml")));
        EXPECT_TRUE(traced_since(0, "Closed C_SaveModelxml"));
        EXPECT_EQ(read_all(path("a.xml")), first);
        // After writing the buffer is empty: a later save starts from begin().
        EXPECT_EQ(xml.text(), QByteArray("\r\n</java>"));
        xml.begin();
        xml.block(QStringLiteral("OBJLIST"), {QStringLiteral("0")});
        EXPECT_EQ(xml.text(), first);
        // take_text() hands over the same bytes as text() but also empties the buffer, as the next
        // check shows.
        EXPECT_EQ(xml.take_text(), first);
        EXPECT_EQ(xml.text(), QByteArray("\r\n</java>"));
        // Neither writing nor taking the text ends the writer's life; the destructor line may
        // appear only after the scope closes.
        EXPECT_FALSE(traced_since(0, "Destructor C_SaveModelxml"));
    }
    EXPECT_TRUE(traced_since(0, "Destructor C_SaveModelxml"));
}

} // namespace
} // namespace tessary
