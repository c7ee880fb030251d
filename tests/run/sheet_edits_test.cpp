// Edits on the sheet and taking them back: deleting with the cascade and
// putting everything back, attaching and detaching, refused cycles.

#include "model_fixture.h"

#include "run/sheet_edits.h"

#include <QStringList>

namespace tessary::testing {
namespace {

// Everything an edit may change, with things named by their place, so that
// two states of one model compare as texts.
QString describe(SheetModel& sheet)
{
    QStringList out;
    SheetObjectList& objects = sheet.objects();
    SheetRelationList& relations = sheet.relations();
    const auto name = [&](const RelationMember& m) {
        if (m.relation != nullptr)
            return QStringLiteral("r%1").arg(relations.index_of(m.relation));
        if (m.object != nullptr)
            return QStringLiteral("o%1").arg(objects.index_of(m.object));
        if (m.slider != nullptr) {
            SheetObject* owner = objects.owner_of(m.slider);
            int at = 0;
            while (owner && owner->sliders().get(at) != m.slider)
                ++at;
            return QStringLiteral("o%1.s%2").arg(objects.index_of(owner)).arg(at);
        }
        return QStringLiteral("-");
    };
    for (int i = 0; i < objects.count(); ++i) {
        SheetObject* o = objects.get(i);
        QString line = QStringLiteral("o%1 %2,%3 roles").arg(i).arg(o->x).arg(o->y);
        for (int s = 0; s < o->sliders().count(); ++s)
            line += QStringLiteral(" %1").arg(role_number(o->sliders().get(s)->member_role()));
        out << line;
    }
    for (int i = 0; i < relations.count(); ++i) {
        SheetRelation* r = relations.get(i);
        QString line = QStringLiteral("r%1 linked %2 members").arg(i).arg(r->result_linked() ? 1 : 0);
        for (const RelationMember& m : r->members())
            line += QLatin1Char(' ') + name(m);
        line += QStringLiteral(" outer");
        for (SheetRelation* outer : r->outer_relations)
            line += QStringLiteral(" r%1").arg(relations.index_of(outer));
        if (const ConstantControl* c = r->constant_control(); c && c->bound_slider())
            line += QStringLiteral(" constant ") + name(RelationMember{c->bound_slider()});
        for (int a = 0; a < r->members_needed(); ++a)
            line += QStringLiteral(" t%1").arg(r->member_kind(a));
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

class SheetEditsTest : public ModelTest {
protected:
    // o0 with four numeric sliders, o1 with two: r0 from o0.s0 to o0.s1 with
    // o1.s0 as its constant, r1 from o0.s2 to o1.s1, r2 from o0.s3 whose
    // result multiplies r0.
    void build()
    {
        o0 = &entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}, {0, 10, 0}});
        o1 = &entity({{0, 10, 0}, {0, 10, 0}});
        r0 = &relate(QStringLiteral("y=a*x"), slider(*o0, 1), slider(*o0, 2));
        ASSERT_EQ(sheet.attach(*r0, {&slider(*o1, 1)}), AttachOutcome::Attached);
        r1 = &relate(QStringLiteral("y=a*x"), slider(*o0, 3), slider(*o1, 2));
        r2 = &relation(semi_quantitative(QStringLiteral("y=a*x")));
        ASSERT_EQ(sheet.attach(*r2, {&slider(*o0, 4)}), AttachOutcome::Attached);
        ASSERT_EQ(sheet.attach(*r2, {nullptr, nullptr, r0}), AttachOutcome::Attached);
    }
    SheetObject* o0 = nullptr;
    SheetObject* o1 = nullptr;
    SheetRelation* r0 = nullptr;
    SheetRelation* r1 = nullptr;
    SheetRelation* r2 = nullptr;
};

TEST_F(SheetEditsTest, ADeleteWithItsCascadeIsPutBackExactlyAndCanBeDoneAgain)
{
    build();
    const QString before = describe(sheet);
    struct Case {
        const char* what;
        std::vector<SheetObject*> objects;
        std::vector<SheetRelation*> relations;
        int objects_left;
        int relations_left;
    };
    const std::vector<Case> cases{
        // r2 takes r0's result: it goes with r0.
        {"a relation and the one that takes its result", {}, {r0}, 2, 1},
        // o1.s0 is only r0's constant: r0 stays, shorter; r1 goes.
        {"an object whose slider is a constant", {o1}, {}, 1, 2},
        {"everything", {o0, o1}, {r0, r1, r2}, 0, 0},
        {"a relation that feeds nothing", {}, {r2}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemovedParts parts = remove_parts(sheet, c.objects, c.relations);
        EXPECT_EQ(sheet.objects().count(), c.objects_left);
        EXPECT_EQ(sheet.relations().count(), c.relations_left);
        const QString removed = describe(sheet); // also proves no member dangles
        restore_parts(sheet, parts);
        EXPECT_EQ(describe(sheet), before);
        // The very same objects are back, so pointers held elsewhere hold.
        EXPECT_EQ(sheet.objects().get(0), o0);
        EXPECT_EQ(sheet.relations().get(2), r2);
        RemovedParts again = remove_parts(sheet, c.objects, c.relations);
        EXPECT_EQ(describe(sheet), removed);
        restore_parts(sheet, again);
        EXPECT_EQ(describe(sheet), before);
    }
}

TEST_F(SheetEditsTest, EachKindOfAttachIsTakenBackAndRedoneTheSameWay)
{
    o0 = &entity({{0, 10, 0}, {0, 10, 0}, {0, 10, 0}});
    o1 = &entity({{0, 10, 0}});
    r0 = &relate(QStringLiteral("y=a*x"), slider(*o0, 1), slider(*o0, 2));
    SheetRelation& fresh = relation(semi_quantitative(QStringLiteral("y=a*x")));
    struct Step {
        const char* what;
        RelationMember target;
    };
    const std::vector<Step> steps{
        {"an input slider", {&slider(*o0, 3)}},
        {"a result into another relation", {nullptr, nullptr, r0}},
        {"a constant slider", {&slider(*o1, 1)}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QString before = describe(sheet);
        AttachRecord record;
        ASSERT_EQ(attach_recorded(sheet, fresh, step.target, record), AttachOutcome::Attached);
        const QString after = describe(sheet);
        detach_last(sheet, fresh, record);
        EXPECT_EQ(describe(sheet), before);
        ASSERT_EQ(attach_recorded(sheet, fresh, step.target, record), AttachOutcome::Attached);
        EXPECT_EQ(describe(sheet), after);
    }
    EXPECT_EQ(fresh.constant_control()->bound_slider(), &slider(*o1, 1));
}

TEST_F(SheetEditsTest, ARelationCannotTakeItsOwnResultThroughAnother)
{
    build();
    // r2 takes r0's result; r0 taking r2's result would close a loop. r0
    // still waits for nothing, so a fresh pair shows the cycle.
    SheetObject& o = entity({{0, 10, 0}});
    SheetRelation& outer = relation(semi_quantitative(QStringLiteral("y=a*x")));
    ASSERT_EQ(sheet.attach(outer, {&slider(o, 1)}), AttachOutcome::Attached);
    SheetRelation& inner = relation(semi_quantitative(QStringLiteral("y=a*x")));
    ASSERT_EQ(sheet.attach(inner, {&slider(*o0, 1)}), AttachOutcome::Attached);
    ASSERT_EQ(sheet.attach(outer, {nullptr, nullptr, &inner}), AttachOutcome::Attached);
    const QString before = describe(sheet);
    EXPECT_EQ(sheet.attach(inner, {nullptr, nullptr, &outer}), AttachOutcome::Cycle);
    EXPECT_EQ(sheet.attach(inner, {nullptr, nullptr, &inner}), AttachOutcome::WrongTarget);
    EXPECT_EQ(describe(sheet), before);
}

TEST_F(SheetEditsTest, TextsAreCutToTheirLimitAndGiveBackTheOldText)
{
    SheetObject& o = entity({});
    EXPECT_EQ(set_object_text(o, QStringLiteral("first")), QString());
    EXPECT_EQ(set_object_text(o, QString(400, QLatin1Char('x'))), QStringLiteral("first"));
    EXPECT_EQ(object_text(o).size(), max_text_length);
}

} // namespace
} // namespace tessary::testing
