// The plain-text description of a model behind "tessary-cli info".

#include "model_fixture.h"

#include "documents/model_description.h"

namespace tessary::testing {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DescriptionTest : public ModelTest { };

TEST_F(DescriptionTest, ObjectsSlidersRelationsAndTheirMembers)
{
    // Each triple is minimum, maximum and start value, as the expected slider lines show. The two
    // triples become attributes 1 and 2, named "p1" and "p2".
    SheetObject& tank = entity({{0, 100, 10}, {-5, 5, 0}});
    // The ids are set by hand because no save numbers this sheet. They are distinct, so a member
    // line that printed the wrong one would fail.
    tank.id = 4;
    tank.place(30, 40);
    slider(tank, 1).save_id = 5;
    slider(tank, 2).save_id = 6;
    slider(tank, 2).lock(true);
    attr(tank, 2).value = 2.5;
    SheetRelation& r = relate(QStringLiteral("y=a*x"), slider(tank, 1), slider(tank, 2));
    r.file_id = 7;

    // The sheet gets a plain pointer while the entity is still held here. Moving the unique_ptr
    // into prototypes later leaves the entity at its address, so that pointer stays valid.
    auto note = std::make_unique<TestEntity>(QStringLiteral("note"), attribute_text);
    note->get_attributes().get(0)->text = QStringLiteral("line one\nsaid \"two\"");
    SheetObject& text_object = sheet.add_object(note.get());
    text_object.id = 8;
    prototypes.push_back(std::move(note));

    ModelDescriptionHeader header;
    header.path = QStringLiteral("/tmp/m.mdl");
    header.format = ModelFormat::ver08;
    header.notepad[0] = QStringLiteral("hello");
    // Three Greek letters are expected as 3 in the notepad line, although they take six bytes in
    // UTF-8: the description counts characters.
    header.notepad[8] = QStringLiteral("αβγ");
    const QStringList lines = describe_model(sheet, header);

    // Positions, the first value and the relation's place are read from the live sheet, since they
    // come from its geometry. The rest is literal, which pins wording, order and indentation.
    const QStringList expected{
        QStringLiteral("model \"/tmp/m.mdl\""),
        QStringLiteral("version ver08"),
        QStringLiteral("background none"),
        QStringLiteral("objects 2"),
        QStringLiteral("object 4 \"thing\" library \"\" at (30,40)"),
        QStringLiteral(
            "  slider 5 attribute 1 \"p1\": position %1, locked 0, role 1, start 10, min 0, max 100, value %2")
            .arg(slider(tank, 1).position())
            .arg(attr(tank, 1).value),
        QStringLiteral(
            "  slider 6 attribute 2 \"p2\": position %1, locked 1, role 0, start 0, min -5, max 5, value 2.5")
            .arg(slider(tank, 2).position()),
        QStringLiteral("object 8 \"note\" library \"\" at (0,0)"),
        QStringLiteral("  text \"line one\\nsaid \\\"two\\\"\""),
        QStringLiteral("relations 1"),
        QStringLiteral("relation 7 \"semi\" kind 1 at (%1,%2), 2 members").arg(r.x).arg(r.y),
        QStringLiteral("  member 0: slider 5 \"p1\" of object 4 \"thing\""),
        QStringLiteral("  member 1: slider 6 \"p2\" of object 4 \"thing\""),
        QStringLiteral("notepad 5 0 0 0 0 0 0 0 3"),
    };
    EXPECT_EQ(lines, expected) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST(DescriptionText, QuotingKeepsEveryItemOnOneLine)
{
    // Backslashes are doubled, and tab, carriage return and newline become a backslash and a
    // letter, so an item cannot break its line. Greek letters pass unchanged.
    const std::vector<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("a\\b"), QStringLiteral("\"a\\\\b\"")},
        {QStringLiteral("tab\there\r\n"), QStringLiteral("\"tab\\there\\r\\n\"")},
        {QStringLiteral("Θερμόμετρο"), QStringLiteral("\"Θερμόμετρο\"")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(quoted_text(in), out);
}

} // namespace
} // namespace tessary::testing
