/*
 * Checks how entities are written to and read from .mof files, at three levels: the bare stream,
 * the document parsed from it, and the entity with its pictures in a compound file. Golden files
 * fix the bytes of the format, and streams built by hand check the exact layout and the refusal of
 * malformed input. Several tests read a good file into a document, change one field in memory and
 * convert that, which isolates a single rule. The fixtures are picked by index, so their order
 * matters to the tests. Each test works in a temporary folder of its own.
 */
#include "entities/combinations.h"
#include "entities/entity_files.h"
#include "entities/mof_document.h"
#include "entity_fixtures.h"
#include "platform/compound_file.h"
#include "test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace formwright {
namespace {

using test::golden_folder;
using test::make_fixtures;
using test::read_file;

// Builds a stream field by field, for exact layouts and hostile files.
struct Fields {
    QByteArray bytes;
    // Adds four bytes with the lowest first, whatever the byte order of the machine: 100 becomes
    // 64 00 00 00.
    Fields& i(qint32 value)
    {
        char raw[4];
        qToLittleEndian<qint32>(value, raw);
        bytes.append(raw, 4);
        return *this;
    }
    // The length counts the closing zero byte: "Car" becomes 04 00 00 00, the three letters and
    // 00.
    Fields& s(const QByteArray& text)
    {
        i(static_cast<qint32>(text.size() + 1));
        bytes.append(text);
        bytes.append('\0');
        return *this;
    }
    // Unlike a text, a blob has no closing zero and its length is the bare size: "PIC" is 03 00 00
    // 00 and three bytes.
    Fields& b(const QByteArray& blob)
    {
        i(static_cast<qint32>(blob.size()));
        bytes.append(blob);
        return *this;
    }
};

const char* guid = "1A2B3C4D-0001-00020102030405060708";

class EntityFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // The fixed seed makes each run draw the same numbers.
    QRandomGenerator random{11};

    // Wraps a stream in a compound file under the name "Objects", the one the reader looks for. A
    // second call with the same name replaces the file.
    QString compound(const QString& name, const QByteArray& stream)
    {
        tessary::CompoundWriter writer(path(name));
        writer.add_stream({"Objects"}, stream);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(writer.commit());
        return path(name);
    }
    // Files anywhere under the temporary folder.
    QStringList all_files() const
    {
        // Paths are relative to the temporary folder and hidden files are included, so a picture
        // written to an unexpected place shows up by its path.
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dir.path()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
};

TEST_F(EntityFileTest, GoldenFilesAndRoundTrips)
{
    const std::vector<test::Fixture> fixtures = make_fixtures(path("pictures"));
    for (const test::Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name.toStdString());
        const QString golden = golden_folder() + "/" + fixture.name + ".mof";
        const QString written = path(fixture.name + ".mof");
        const EntityWrite write = write_entity_file(fixture.entity, written);
        ASSERT_TRUE(write.ok) << write.detail.toStdString();
        // In update mode the golden file is replaced first, so the comparison below then compares
        // the new bytes with themselves.
        if (test::updating_golden())
            test::write_file(golden, read_file(written));
        EXPECT_EQ(read_file(written), read_file(golden)) << "the writer no longer matches " << golden.toStdString();

        // golden -> entity -> file gives the golden bytes again
        const EntityRead read = read_entity_file(golden, path("temp"), random);
        ASSERT_TRUE(read.entity) << read.message.toStdString() << " " << read.detail.toStdString();
        EXPECT_TRUE(read.warnings.isEmpty());
        const QString again = path(fixture.name + "-again.mof");
        ASSERT_TRUE(write_entity_file(*read.entity, again).ok);
        EXPECT_EQ(read_file(again), read_file(golden));
        EXPECT_EQ(read.entity->name, fixture.entity.name);
        EXPECT_EQ(read.entity->attributes.size(), fixture.entity.attributes.size());
    }
}

// Spells out the stream field by field, so a change of layout fails here at a known field, where
// the golden comparison would just say that the bytes differ.
TEST_F(EntityFileTest, ExactLayoutOfAPlainAndASimpleEntity)
{
    const QByteArray picture("PIC");
    test::write_file(path("p.gif"), picture);

    Entity plain = Entity::new_plain();
    plain.guid = guid;
    plain.name = "Tree";
    plain.picture_path = path("p.gif");
    const auto plain_record = document_from_entity(plain, file_picture_loader(), nullptr);
    ASSERT_TRUE(plain_record);
    // The picture is stored under its bare name "p.gif", without the folder it was loaded from.
    // The last number is the end mark.
    EXPECT_EQ(write_mof_stream(*plain_record),
        Fields().s("OBJECT").s("1.0").s(guid).s("Tree").s("").s("p.gif").b(picture).i(1).bytes);

    Entity simple = Entity::new_simple("A");
    simple.guid = guid;
    simple.name = "Car";
    simple.picture_path = path("p.gif");
    simple.attributes[0].name = "Speed";
    simple.attributes[0].unit = "km/h";
    const auto simple_record = document_from_entity(simple, file_picture_loader(), nullptr);
    ASSERT_TRUE(simple_record);
    // clang-format off
    const QByteArray expected = Fields()
        .s("INTEGER").s("1.0").s(guid).s("Car").s("").s("p.gif").b(picture)
        .i(1).s("INTEGER").s("Speed").i(1).s("").i(0).i(100).s("0").s("km/h")  // one attribute
        .i(1).i(1).i(0).i(100)                                                 // one state
        .i(1).i(1).i(1).i(1).s("p.gif").b(picture)                             // one combination
        .i(1)                                                                  // end mark
        .bytes;
    // clang-format on
    EXPECT_EQ(write_mof_stream(*simple_record), expected);
    // An empty text is a length of one and a single zero byte.
    EXPECT_EQ(Fields().s("").bytes, QByteArray("\x01\x00\x00\x00\x00", 5));
}

// Bounds of a real attribute are kept as text, and a whole number gets no decimals: 0.5 is stored
// as "0.5" and 2 as "2".
TEST_F(EntityFileTest, DoubleBoundsAreStoredWithAPoint)
{
    Entity entity = Entity::new_simple("A");
    entity.guid = guid;
    Attribute& level = entity.attributes[0];
    level.type = DataType::Real;
    level.states[0].start = 0.5;
    level.states[0].end = 2;
    const auto record = document_from_entity(entity, file_picture_loader(), nullptr);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->attributes[0].type, "DOUBLE");
    EXPECT_EQ(record->attributes[0].entries[0].start, "0.5");
    EXPECT_EQ(record->attributes[0].entries[0].end, "2");

    // Files written under a comma locale read the same.
    MofDocument comma = *record;
    // The digits after the comma must count: a reader that stopped at the comma would give 0 and 2
    // instead of 0.5 and 2.25.
    comma.attributes[0].entries[0].start = "0,5";
    comma.attributes[0].entries[0].end = "2,25";
    const EntityRead read = entity_from_document(comma, extracting_picture_store(path("t")), random);
    ASSERT_TRUE(read.entity);
    EXPECT_DOUBLE_EQ(read.entity->attributes[0].states[0].start, 0.5);
    EXPECT_DOUBLE_EQ(read.entity->attributes[0].states[0].end, 2.25);
}

// The first write succeeds and sets the bytes to be kept. The second cannot load one of the
// pictures and must fail with a message, leaving the target byte for byte as it was.
TEST_F(EntityFileTest, AMissingPictureKeepsTheOldFile)
{
    const std::vector<test::Fixture> fixtures = make_fixtures(path("pictures"));
    const QString target = path("car.mof");
    ASSERT_TRUE(write_entity_file(fixtures[1].entity, target).ok);
    const QByteArray before = read_file(target);

    Entity changed = fixtures[1].entity;
    // With a new name a completed write would give other bytes, so the comparison at the end can
    // tell the old file from a new one.
    changed.name = "Changed";
    QFile::remove(path("pictures/car_fast.gif"));
    const EntityWrite write = write_entity_file(changed, target);
    EXPECT_FALSE(write.ok);
    EXPECT_FALSE(write.message.isEmpty());
    EXPECT_EQ(read_file(target), before);
}

// Pictures are extracted to a folder named after the entity's GUID, below the folder passed in.
// However often the file repeats a picture, one copy of each name is left there.
TEST_F(EntityFileTest, SamePictureNameManyTimesIsExtractedOnce)
{
    const std::vector<test::Fixture> fixtures = make_fixtures(path("pictures"));
    const EntityRead read = read_entity_file(golden_folder() + "/double.mof", path("temp"), random);
    ASSERT_TRUE(read.entity);
    const QString folder = path("temp/") + fixtures[2].entity.guid;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"barrel.png", "barrel_full.png"}));
    EXPECT_EQ(read_file(folder + "/barrel_full.png"), test::fixture_pictures().at("barrel_full.png"));
}

TEST_F(EntityFileTest, TwoPicturesOfOneNameBothSurvive)
{
    MofDocument document = read_mof_file(golden_folder() + "/integer.mof").document;
    // Guards the index 2 used below.
    ASSERT_EQ(document.combinations.size(), 3u);
    // The combination keeps the bytes of car_fast.gif but now carries the name of the main
    // picture. Storing by name alone would let one overwrite the other, so the second must get a
    // path of its own.
    document.combinations[2].picture_name = document.picture_name; // same name, other bytes
    const EntityRead read = entity_from_document(document, extracting_picture_store(path("t")), random);
    ASSERT_TRUE(read.entity);
    EXPECT_EQ(read_file(read.entity->picture_path), test::fixture_pictures().at("car.gif"));
    EXPECT_EQ(read_file(read.entity->entity_states[2].picture_path), test::fixture_pictures().at("car_fast.gif"));
    EXPECT_NE(read.entity->entity_states[2].picture_path, read.entity->picture_path);
}

// Streams that must be refused, each with the message the editor shows.
TEST_F(EntityFileTest, HostileStreamsAreRefusedWithTheirMessage)
{
    using namespace entity_file_messages;
    // head is valid up to and including the main picture, and attribute up to the point where its
    // state count follows. Cases built on them therefore break at the field added next.
    const QByteArray head = Fields().s("INTEGER").s("1.0").s(guid).s("Car").s("").s("p.gif").b("PIC").bytes;
    const QByteArray attribute = Fields().s("INTEGER").s("Speed").i(1).s("").i(0).i(100).s("0").s("").bytes;
    struct Case {
        const char* what;
        QByteArray stream;
        QString message;
    };
    // The first two streams stop after the version, so their messages must be chosen from the
    // first two fields alone. The huge numbers announce far more data than follows; 0x7fffffff is
    // the largest value the field can hold. In the case of combination records that do not fit,
    // one attribute with one state is followed by a combination count of 0, and the correct end
    // mark does not save it.
    const Case cases[] = {
        {"unknown kind", Fields().s("FOO").s("1.0").bytes, not_accepted},
        {"old version", Fields().s("INTEGER").s("2.0").bytes, old_version},
        {"missing end mark", Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("p.gif").b("PIC").i(0).bytes,
            read_errors},
        {"no end mark at all", Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("p.gif").b("PIC").bytes,
            read_errors},
        {"huge text length", Fields().s("OBJECT").s("1.0").i(0x7fffffff).bytes, read_errors},
        {"negative text length", Fields().s("OBJECT").s("1.0").i(-5).bytes, read_errors},
        {"text without zero", Fields().s("OBJECT").s("1.0").i(3).bytes + "abc", read_errors},
        {"huge blob", Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("p.gif").i(0x7fffffff).bytes, read_errors},
        {"huge attribute count", (Fields{head}.i(0x7fffffff)).bytes, read_errors},
        {"huge state count", (Fields{head + attribute}.i(0x40000000)).bytes, read_errors},
        {"huge combination count",
            (Fields{head}.i(1)).bytes + attribute + Fields().i(1).i(1).i(0).i(100).i(0x7fffffff).bytes, read_errors},
        {"wrong attribute type", (Fields{head}.i(1).s("EVENTUAL")).bytes, read_errors},
        {"combination records that do not fit the attributes",
            (Fields{head}.i(1)).bytes + attribute + Fields().i(1).i(1).i(0).i(100).i(0).i(1).bytes, read_errors},
        {"path in the picture name",
            Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("../../escape.gif").b("X").i(1).bytes, read_errors},
        {"absolute picture name",
            Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("/tmp/abs.gif").b("X").i(1).bytes, read_errors},
        {"backslash picture name", Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("..\\x.gif").b("X").i(1).bytes,
            read_errors},
        {"dot-dot picture name", Fields().s("OBJECT").s("1.0").s(guid).s("T").s("").s("..").b("X").i(1).bytes,
            read_errors},
        {"path as GUID", Fields().s("OBJECT").s("1.0").s("../../../x").s("T").s("").s("p.gif").b("X").i(1).bytes,
            read_errors},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is replaced for each case while the temp folder is shared, so anything a case
        // leaves behind is still there for the check after the loop.
        const QString file = compound(QStringLiteral("hostile.mof"), c.stream);
        const EntityRead read = read_entity_file(file, path("temp"), random);
        EXPECT_FALSE(read.entity);
        EXPECT_EQ(read.message, c.message);
    }
    // Nothing was written outside the temporary folder for pictures.
    for (const QString& file : all_files())
        EXPECT_TRUE(file == "hostile.mof" || file.startsWith("temp/")) << file.toStdString();
    // From temp and the GUID folder below it, "../../escape.gif" climbs two levels and would land
    // right here.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape.gif")));
    // An absolute path lies outside the tree that all_files walks, so it needs a check of its own.
    EXPECT_FALSE(QFileInfo::exists("/tmp/abs.gif"));
}

// Tries each proper prefix, from the empty stream to the one that lacks just the last byte. The
// end mark comes last, so even that shortest cut has to be noticed.
TEST_F(EntityFileTest, EveryCutOfAGoodStreamFailsCleanly)
{
    const MofParse whole = read_mof_file(golden_folder() + "/eventual.mof");
    ASSERT_TRUE(whole.ok());
    const QByteArray stream = write_mof_stream(whole.document);
    for (qsizetype size = 0; size < stream.size(); ++size) {
        const MofParse cut = parse_mof_stream(stream.left(size));
        ASSERT_FALSE(cut.ok()) << "cut at " << size;
    }
    // The same stream in full still parses, which shows that the failures above come from the
    // cuts.
    EXPECT_TRUE(parse_mof_stream(stream).ok());
}

// An attribute name with a byte that windows-1253 lacks ("Sp\xFFed") keeps
// its bytes through any number of saves.
TEST_F(EntityFileTest, ATextWithAByteWithoutCharacterIsWrittenBackAsItCame)
{
    MofParse parse = read_mof_file(QStringLiteral(TESSARY_TEST_DATA_DIR "/hostile/mof-text-drift.mof"));
    ASSERT_TRUE(parse.ok()) << parse.detail.toStdString();
    const auto named = [](const MofDocument& document) {
        QStringList names;
        for (const MofAttribute& attribute : document.attributes)
            names << attribute.name;
        return names;
    };
    const QStringList first = named(parse.document);
    // Each round parses what the round before wrote, so even a small loss per save would add up
    // and differ from the names read first.
    for (int save = 0; save < 3; ++save) {
        const QByteArray stream = write_mof_stream(parse.document);
        // The literal is split because e and d are hexadecimal digits: written together, "\xffed"
        // would be read as one escape instead of the byte FF and two letters.
        EXPECT_TRUE(stream.contains(QByteArray("Sp\xff"
                                               "ed")))
            << save;
        parse = parse_mof_stream(stream);
        ASSERT_TRUE(parse.ok());
        EXPECT_EQ(named(parse.document), first) << save;
    }
}

// Separates two failures: a path that is absent or holds no compound file gives cannot_open, while
// a sound compound file without an "Objects" stream gives cannot_open_stream.
TEST_F(EntityFileTest, FilesThatAreNotEntityFiles)
{
    using namespace entity_file_messages;
    test::write_file(path("text.mof"), "just text");
    EXPECT_EQ(read_entity_file(path("text.mof"), path("temp"), random).message, cannot_open);
    EXPECT_EQ(read_entity_file(path("absent.mof"), path("temp"), random).message, cannot_open);

    tessary::CompoundWriter writer(path("other.mof"));
    writer.add_stream({"Something"}, "x");
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(read_entity_file(path("other.mof"), path("temp"), random).message, cannot_open_stream);
}

TEST_F(EntityFileTest, AnAttributeIdOutOfSequenceIsAWarning)
{
    MofDocument document = read_mof_file(golden_folder() + "/double.mof").document;
    // The file reads without warnings in the round-trip test, so the one warning expected here
    // comes from this id. The entity must still be delivered.
    document.attributes[1].id = 7;
    const EntityRead read = entity_from_document(document, extracting_picture_store(path("t")), random);
    ASSERT_TRUE(read.entity);
    EXPECT_EQ(read.warnings, QStringList{entity_file_messages::id_out_of_sequence});
}

// The ending of the path picks the format, and the upper-case ".XML" shows that case does not
// matter.
TEST_F(EntityFileTest, AnXmlPathIsReadAsTheXmlForm)
{
    const std::vector<test::Fixture> fixtures = make_fixtures(path("pictures"));
    ASSERT_TRUE(write_entity_xml(fixtures[3].entity, path("lamp.XML")).ok);
    const EntityRead read = read_entity_file(path("lamp.XML"), path("temp"), random);
    ASSERT_TRUE(read.entity) << read.message.toStdString();
    EXPECT_EQ(read.entity->name, "Lamp");
    // A folder named like an XML file does not make a .mof path an XML one.
    QDir().mkpath(path("x.xmlfiles"));
    // Here ".xml" occurs in the middle of the path, in the folder name. A search through the whole
    // path would take this .mof file for XML and fail to read it.
    ASSERT_TRUE(write_entity_file(fixtures[3].entity, path("x.xmlfiles/lamp.mof")).ok);
    EXPECT_TRUE(read_entity_file(path("x.xmlfiles/lamp.mof"), path("temp"), random).entity);
}

} // namespace
} // namespace formwright
