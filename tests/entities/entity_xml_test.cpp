/*
 * Checks the XML form of an entity in both directions, and that broken forms and picture names
 * leading elsewhere are refused. A form names its pictures while the files lie in an images_
 * folder beside it, so the two have to stay together for a read to work. Some tests go through
 * files on disk; others give bytes to document_from_xml and look at the parsed document. The
 * fixtures are shared with the binary golden files, which lets an entity read from XML be compared
 * in that form too.
 */
#include "entities/entity_files.h"
#include "entity_fixtures.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace formwright {
namespace {

using test::golden_folder;
using test::read_file;

class EntityXmlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QRandomGenerator random{5};
};

TEST_F(EntityXmlTest, GoldenFormsAndRoundTrips)
{
    for (const test::Fixture& fixture : test::make_fixtures(path("pictures"))) {
        SCOPED_TRACE(fixture.name.toStdString());
        const QString golden = golden_folder() + "/" + fixture.name + ".xml";
        const QString written = path(fixture.name + ".xml");
        const EntityWrite write = write_entity_xml(fixture.entity, written);
        ASSERT_TRUE(write.ok) << write.detail.toStdString();
        // Updating replaces the golden form before it is compared, so in that mode the checks
        // further down are the ones that can fail.
        if (test::updating_golden())
            test::write_file(golden, read_file(written));
        EXPECT_EQ(read_file(written), read_file(golden));

        // The pictures went into images_<name> beside the form.
        const QString folder = path("images_" + fixture.name);
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + QFileInfo(fixture.entity.picture_path).fileName()));

        const EntityRead read = read_entity_xml(written, random);
        ASSERT_TRUE(read.entity) << read.message.toStdString() << read.detail.toStdString();
        // The copy has another file name, so its pictures go into another folder. The forms must
        // still be equal byte for byte, which means that the folder name may not appear in them.
        const QString again = path(fixture.name + "-copy.xml");
        ASSERT_TRUE(write_entity_xml(*read.entity, again).ok);
        EXPECT_EQ(read_file(again), read_file(written));
        // The entity file of the entity read back is the golden one as well.
        ASSERT_TRUE(write_entity_file(*read.entity, path(fixture.name + ".mof")).ok);
        EXPECT_EQ(read_file(path(fixture.name + ".mof")), read_file(golden_folder() + "/" + fixture.name + ".mof"));
    }
}

TEST_F(EntityXmlTest, LayoutDetails)
{
    // These checks read the golden forms and run no writer; the round-trip test is what ties the
    // writer to them. The text 1222 below reads as pairs: attribute 1 in state 2, then attribute 2
    // in state 2.
    const QByteArray xml = read_file(golden_folder() + "/double.xml");
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(xml.contains("<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">"));
    EXPECT_TRUE(xml.contains("<object class=\"EntitySimple\">"));
    // "1,5" typed under a comma locale is stored with a point.
    EXPECT_TRUE(xml.contains("<float>1.5</float>"));
    EXPECT_FALSE(xml.contains("<float>1,5</float>"));
    // Level in state 2 and Temperature in state 2: "1222".
    EXPECT_TRUE(xml.contains("<string>1222</string>"));
    const QByteArray eventual = read_file(golden_folder() + "/eventual.xml");
    EXPECT_TRUE(eventual.contains("<object class=\"LogicalEntity\">"));
    EXPECT_TRUE(eventual.contains("<int>255</int>"));
    EXPECT_TRUE(eventual.contains("<string>NONE</string>"));
}

TEST_F(EntityXmlTest, LogicalValuesAndStatesAreReadBack)
{
    const XmlParse parse = document_from_xml(read_file(golden_folder() + "/eventual.xml"));
    ASSERT_TRUE(parse.document);
    const PictureStore reader
        = [](const QString&, const QByteArray&) { return std::optional<QString>(QStringLiteral("/nowhere/x")); };
    const EntityRead read = entity_from_document(*parse.document, reader, random);
    ASSERT_TRUE(read.entity);
    const Attribute& sky = read.entity->attributes[0];
    ASSERT_EQ(sky.eventual_values.size(), 2u);
    EXPECT_EQ(sky.eventual_values[0].name, "sunny");
    // The value stays a text, as it was written, and is not turned into a number.
    EXPECT_EQ(sky.eventual_values[0].value, "0.7");
    EXPECT_EQ(sky.eventual_values[0].colour, 255u);
    const Attribute& season = read.entity->attributes[1];
    ASSERT_EQ(season.states.size(), 2u);
    EXPECT_EQ(season.states[1].name, "summer");
}

TEST_F(EntityXmlTest, PropertiesAreFoundWithoutCaseAndTheLastWins)
{
    // The lower-case "version" has to be found too, because the version is checked before a
    // document is returned. NAME and Name count as one property, and the later value replaces the
    // earlier one.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<java version="1.4.0" class="java.beans.XMLDecoder">
 <object class="Entity">
  <void property="version"><string>1.0</string></void>
  <void property="NAME"><string>first</string></void>
  <void property="Name"><string>second</string></void>
  <void property="IconName"><string>p.gif</string></void>
 </object>
</java>)";
    const XmlParse parse = document_from_xml(xml);
    ASSERT_TRUE(parse.document);
    EXPECT_EQ(parse.document->name, "second");
    EXPECT_EQ(parse.document->guid, ""); // missing string: empty
}

TEST_F(EntityXmlTest, HostileForms)
{
    using namespace entity_file_messages;
    struct Case {
        const char* what;
        QByteArray xml;
        QString message;
    };
    // Left open on purpose: a case that uses it adds its property and then closes both elements.
    const QByteArray start
        = "<java><object class=\"EntitySimple\"><void property=\"Version\"><string>1.0</string></void>";
    // An unknown class and an old version have messages of their own; the other cases share
    // read_errors. The count cases list no attributes at all, so the count must be held against
    // what is there and not used to reserve room: 2147483647 is the largest 32-bit value.
    const Case cases[] = {
        {"other class", "<java><object class=\"Foo\"/></java>", interface_not_supported},
        {"old version",
            "<java><object class=\"Entity\"><void property=\"Version\"><string>2.0</string></void></object></java>",
            old_version},
        {"not XML", "<<<", read_errors},
        {"other root", "<html/>", read_errors},
        {"entity expansion", "<!DOCTYPE java [<!ENTITY a \"aaaa\">]><java/>", read_errors},
        {"more attributes than listed",
            start + "<void property=\"numOfAttributes\"><int>99</int></void></object></java>", read_errors},
        {"huge attribute count",
            start + "<void property=\"numOfAttributes\"><int>2147483647</int></void></object></java>", read_errors},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlParse parse = document_from_xml(c.xml);
        EXPECT_FALSE(parse.document);
        EXPECT_EQ(parse.message, c.message);
    }
}

TEST_F(EntityXmlTest, PictureNamesNeverReachOutsideThePictureFolder)
{
    const std::vector<test::Fixture> fixtures = test::make_fixtures(path("pictures"));
    ASSERT_TRUE(write_entity_xml(fixtures[0].entity, path("tree.xml")).ok);
    // Lies one level above a picture folder, exactly where the name ../secret.txt would lead.
    test::write_file(path("secret.txt"), "private");
    for (const char* name : {"../secret.txt", "/etc/passwd", "..", "a\\..\\..\\secret.txt"}) {
        QByteArray xml = read_file(path("tree.xml"));
        // The searched text has to match the writer's output exactly, otherwise the form stays
        // unchanged and the bad name is never tried.
        xml.replace("<string>tree.gif</string>", QByteArray("<string>") + name + "</string>");
        test::write_file(path("evil.xml"), xml);
        const EntityRead read = read_entity_xml(path("evil.xml"), random);
        EXPECT_FALSE(read.entity) << name;
        EXPECT_EQ(read.message, entity_file_messages::read_errors);
    }
    // And a name inside it resolves to the picture folder.
    const EntityRead good = read_entity_xml(path("tree.xml"), random);
    ASSERT_TRUE(good.entity);
    // Reading a form copies no pictures: the entity points straight at the file in images_tree,
    // which must therefore stay in place.
    EXPECT_EQ(good.entity->picture_path, QDir(path("images_tree")).filePath("tree.gif"));
}

// The folder is a sibling of the form, named images_ plus the file name without its suffix,
// whatever the suffix's case. It is worked out from the text of the path, so these paths need not
// exist.
TEST(EntityXmlPaths, PictureFolderBesideTheForm)
{
    EXPECT_EQ(xml_picture_folder("/lib/cars/truck.xml"), "/lib/cars/images_truck");
    EXPECT_EQ(xml_picture_folder("/lib/cars/truck.XML"), "/lib/cars/images_truck");
}

} // namespace
} // namespace formwright
