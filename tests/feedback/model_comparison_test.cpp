// Pairs of pupil and reference models, each saved with the model writer and
// read back, compared in structure and behaviour: each pair names the hint
// classes it must give, and no others.

#include "documents/model_file.h"
#include "feedback/model_comparison.h"
#include "feedback/model_course.h"
#include "model_file_fixture.h"

#include <QTemporaryDir>

#include <functional>
#include <set>

namespace tessary::testing {
namespace {

// A stove heats a room: more power, a warmer room and less ice.
class ModelComparison : public ModelFileTest {
protected:
    // The library keeps raw pointers and owned keeps the objects alive, so the pointers are taken
    // before the moves; after a move, get() would return null. The order of the add_numeric calls
    // gives the slider numbers used below: on the room, 1 is temperature and 2 is ice.
    ModelComparison()
    {
        auto stove = library_entity(QStringLiteral("stove"), QStringLiteral("/data/ActiveLibraries/home/stove.mof"), 1);
        add_numeric(*stove, QStringLiteral("power"), 0, 10, 0);
        auto room = library_entity(QStringLiteral("room"), QStringLiteral("/data/ActiveLibraries/home/room.mof"), 1);
        add_numeric(*room, QStringLiteral("temperature"), 0, 100, 0);
        add_numeric(*room, QStringLiteral("ice"), 0, 100, 100);
        lookup.library.push_back(stove.get());
        lookup.library.push_back(room.get());
        owned.push_back(std::move(stove));
        owned.push_back(std::move(room));
    }

    using Build = std::function<void(ModelComparison&, SheetModel&)>;

    // The model `build` makes, saved to a file and opened again.
    std::unique_ptr<SheetModel> saved(const Build& build, const QString& name)
    {
        SheetModel made(notifier);
        build(*this, made);
        ModelDocument document;
        document.title = name;
        ModelSaveOptions options;
        options.write_xml_twin = false;
        // The path carries no extension, while the open below asks for the same name with .mdl, so
        // the save has to add it. A name used twice in one test would land on the same file.
        const ModelSaveResult result = save_model(made, document, ModelPaths{folder.filePath(name)}, options);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // compile in a function that returns a pointer. After a failed save or open the caller
        // still gets a non-null model, so later failures may just follow from this one.
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        auto opened = std::make_unique<SheetModel>(notifier);
        ModelDocument read;
        const ModelOpenResult open = open_model(folder.filePath(name + QStringLiteral(".mdl")), *opened, lookup, read);
        EXPECT_TRUE(open.ok) << open.error.toStdString();
        return opened;
    }

    // Joins one slider to one slider. The constant is set where the relation has a control for it
    // and is otherwise ignored without notice, so a caller passing one should know the family
    // takes it.
    SheetRelation& relate(SheetModel& model, const QString& family, Slider& from, Slider& to, int constant = 1)
    {
        SheetRelation& r = join(model, family, {{&from}, {&to}});
        if (r.constant_control() != nullptr)
            r.constant_control()->set_position(constant);
        return r;
    }

    // Each test gets a fresh fixture and so a fresh folder, removed with it. Within one test the
    // folder is shared by every model saved.
    QTemporaryDir folder;
};

// One row of the table. The hints are a set of kinds, so neither their order nor a kind given
// twice is checked here. The builders take the base fixture because that is what saved() hands
// them.
struct Pair {
    const char* name;
    std::function<void(ModelComparison&, SheetModel&)> reference;
    std::function<void(ModelComparison&, SheetModel&)> pupil;
    std::set<HintClass> hints;
    CheckVerdict verdict;
};

// The using declarations make protected helpers public: the builders reach them through a
// ComparisonPairs reference, which a test body, being a further derived class, may not do with
// protected members.
class ComparisonPairs : public ModelComparison {
public:
    using ModelComparison::relate;
    using ModelFileTest::join;
    using ModelFileTest::place;
    SheetObject& stove(SheetModel& m, int x = 20) { return place(m, QStringLiteral("stove"), x, 20, {1}); }
    // The numbers in sliders choose which attributes this placement works with, so one room can be
    // split over two placements, such as {1} and {2}.
    SheetObject& room(SheetModel& m, std::vector<int> sliders = {1, 2}, int x = 200)
    {
        return place(m, QStringLiteral("room"), x, 20, std::move(sliders));
    }
    // The order of creation is relied on by index elsewhere: object 0 is the stove, 1 the room,
    // and 2 and 3 the labelled frames; relation 0 drives the temperature and relation 1 the ice.
    // Adding a part in between would shift what those tests change.
    void reference(SheetModel& m, bool labelled = false, const QString& label = QStringLiteral("warms"))
    {
        SheetObject& s = stove(m);
        SheetObject& r = room(m);
        relate(m, QStringLiteral("Αναλογία_"), slider(s, 1), slider(r, 1));
        relate(m, QStringLiteral("Μεγαλώνει-Μικραίνει"), slider(s, 1), slider(r, 2));
        if (labelled) {
            SheetObject& f1 = place(m, QStringLiteral("Πλαίσιο 1"), 30, 300);
            SheetObject& f2 = place(m, QStringLiteral("Συννεφάκι 1"), 230, 300);
            set_text(f1, label + QStringLiteral(" the stove"));
            set_text(f2, label + QStringLiteral(" the room"));
            // The null sliders tie the link to whole objects instead of attributes. The label goes
            // into both frames and the link itself, so a renamed label changes three texts.
            SheetRelation& link = join(m, QStringLiteral("Λεκτική σύνδεση 2"), {{nullptr, &f1}, {nullptr, &f2}});
            link.prototype()->get_attributes().get(0)->text = label;
        }
    }
    // Places the room with its temperature slider alone, so the function is the single relation
    // and differing coefficients are the single difference between two such models.
    void linear(SheetModel& m, int c1, int c2)
    {
        SheetObject& s = stove(m);
        SheetObject& r = room(m, {1});
        SheetRelation& f = relate(m, QStringLiteral("Α βαθμού Γραμμική"), slider(s, 1), slider(r, 1));
        f.prototype()->set_coefficients(c1, c2, 0, 0);
    }
};

TEST_F(ComparisonPairs, EachPairGivesItsHintsAndNoOthers)
{
    using H = HintClass;
    const auto reference = [](ModelComparison& t, SheetModel& m) { static_cast<ComparisonPairs&>(t).reference(m); };
    // Wraps a builder written for ComparisonPairs into the signature the table needs. The downcast
    // holds because saved() passes the running fixture, which derives from ComparisonPairs. The
    // builder is captured by value, since the table outlives the temporary lambda.
    const auto as
        = [](auto f) { return [f](ModelComparison& t, SheetModel& m) { f(static_cast<ComparisonPairs&>(t), m); }; };
    const std::vector<Pair> pairs{
        {"identical", reference, reference, {}, CheckVerdict::Agrees},
        {"renamed labels", as([](ComparisonPairs& t, SheetModel& m) { t.reference(m, true, QStringLiteral("warms")); }),
            as([](ComparisonPairs& t, SheetModel& m) { t.reference(m, true, QStringLiteral("heats up")); }), {},
            CheckVerdict::Agrees},
        {"an object placed twice", reference, as([](ComparisonPairs& t, SheetModel& m) {
             // The same room entity stands on the sheet twice, one placement per attribute.
             // Agreement without hints means parts are matched by entity and attribute, not by
             // counting placements.
             SheetObject& s = t.stove(m);
             SheetObject& warm = t.room(m, {1}, 200);
             SheetObject& cold = t.room(m, {2}, 400);
             t.relate(m, QStringLiteral("Αναλογία_"), slider(s, 1), slider(warm, 1));
             t.relate(m, QStringLiteral("Μεγαλώνει-Μικραίνει"), slider(s, 1), slider(cold, 2));
         }),
            {}, CheckVerdict::Agrees},
        {"a missing relation", reference, as([](ComparisonPairs& t, SheetModel& m) {
             // The relation to ice is left out, so the ice no longer falls with more power: one
             // omission has to give a structural hint and a behavioural one.
             SheetObject& s = t.stove(m);
             SheetObject& r = t.room(m);
             t.relate(m, QStringLiteral("Αναλογία_"), slider(s, 1), slider(r, 1));
         }),
            {H::MissingRelation, H::WrongCourse}, CheckVerdict::Differs},
        {"an extra relation", as([](ComparisonPairs& t, SheetModel& m) { t.reference(m, true); }),
            as([](ComparisonPairs& t, SheetModel& m) {
                t.reference(m, true);
                t.join(
                    m, QStringLiteral("Απλή σύνδεση"), {{nullptr, m.objects().get(2)}, {nullptr, m.objects().get(3)}});
            }),
            {H::ExtraRelation, H::BehaviourAgrees}, CheckVerdict::BehaviourAgrees},
        {"a wrong sign", reference, as([](ComparisonPairs& t, SheetModel& m) {
             t.reference(m);
             m.relations().get(0)->toggle_inverted();
         }),
            {H::WrongSign, H::WrongCourse}, CheckVerdict::Differs},
        {"a wrong direction", reference, as([](ComparisonPairs& t, SheetModel& m) {
             // The reversed relation must count as one wrong direction, not as a missing relation
             // plus an extra one.
             SheetObject& s = t.stove(m);
             SheetObject& r = t.room(m);
             t.relate(m, QStringLiteral("Αναλογία_"), slider(r, 1), slider(s, 1));
             t.relate(m, QStringLiteral("Μεγαλώνει-Μικραίνει"), slider(s, 1), slider(r, 2));
         }),
            {H::WrongDirection, H::WrongFinalValue}, CheckVerdict::Differs},
        {"a link where a relation must compute", reference, as([](ComparisonPairs& t, SheetModel& m) {
             SheetObject& s = t.stove(m);
             SheetObject& r = t.room(m);
             t.relate(m, QStringLiteral("Αναλογία_"), slider(s, 1), slider(r, 1));
             // These frames are not in the reference, hence the extra object hint. The link
             // between them takes the place of the relation to ice, so the expected kind is
             // LinkInsteadOfComputing and not MissingRelation.
             SheetObject& more = t.place(m, QStringLiteral("Πλαίσιο 1"), 30, 300);
             SheetObject& less = t.place(m, QStringLiteral("Πλαίσιο 1"), 230, 300);
             t.join(m, QStringLiteral("Απλή σύνδεση"), {{nullptr, &more}, {nullptr, &less}});
         }),
            {H::LinkInsteadOfComputing, H::ExtraObject, H::WrongCourse}, CheckVerdict::Differs},
        {"a function with another coefficient", as([](ComparisonPairs& t, SheetModel& m) { t.linear(m, 3, 0); }),
            as([](ComparisonPairs& t, SheetModel& m) { t.linear(m, 3, 20); }),
            {H::WrongCoefficient, H::WrongFinalValue}, CheckVerdict::Differs},
        {"another family of the same sign", reference, as([](ComparisonPairs& t, SheetModel& m) {
             SheetObject& s = t.stove(m);
             SheetObject& r = t.room(m);
             SheetRelation& f = t.relate(m, QStringLiteral("Αναλογία"), slider(s, 1), slider(r, 1));
             // These coefficients make the other family compute the same result as the reference
             // relation with its constant of 1, which leaves the family as the sole difference.
             f.prototype()->set_coefficients(1, 0, 0, 0);
             t.relate(m, QStringLiteral("Μεγαλώνει-Μικραίνει"), slider(s, 1), slider(r, 2));
         }),
            {H::WrongFamily, H::BehaviourAgrees}, CheckVerdict::BehaviourAgrees},
        {"another structure, the same behaviour", reference, as([](ComparisonPairs& t, SheetModel& m) {
             SheetObject& s = t.stove(m);
             SheetObject& r = t.room(m);
             t.relate(m, QStringLiteral("Αναλογία_"), slider(s, 1), slider(r, 1));
             // Ice now follows temperature instead of power. Power still raises the temperature
             // and so lowers the ice, so the behaviour agrees although one relation is missing and
             // another is extra.
             t.relate(m, QStringLiteral("Μεγαλώνει-Μικραίνει"), slider(r, 1), slider(r, 2));
         }),
            {H::MissingRelation, H::ExtraRelation, H::BehaviourAgrees}, CheckVerdict::BehaviourAgrees},
        {"a missing object", reference, as([](ComparisonPairs& t, SheetModel& m) { t.room(m); }),
            {H::MissingObject, H::MissingRelation, H::WrongCourse}, CheckVerdict::Differs},
    };
    // Numbers the saved files, giving reference0 and pupil0, then reference1 and pupil1, so that
    // no pair reads a model left by an earlier one.
    int n = 0;
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const auto ref = saved(pair.reference, QStringLiteral("reference%1").arg(n));
        const auto pupil = saved(pair.pupil, QStringLiteral("pupil%1").arg(n));
        ++n;
        // The pupil comes first and the reference second; swapped, missing parts would be reported
        // as extra.
        const Comparison c = compare_models(*pupil, *ref);
        std::set<HintClass> got;
        QString said;
        for (const Hint& h : c.hints) {
            got.insert(h.kind);
            said += hint_class_name(h.kind) + QLatin1Char(' ') + h.from.attribute + QStringLiteral("->")
                + h.to.attribute + QStringLiteral("; ");
        }
        EXPECT_EQ(got, pair.hints) << said.toStdString();
        EXPECT_EQ(c.verdict, pair.verdict) << verdict_name(c.verdict).toStdString();
    }
}

TEST_F(ComparisonPairs, HintsNameThePupilsPartsAndTheWayTheResultShouldGo)
{
    const auto ref = saved([](ModelComparison& t, SheetModel& m) { static_cast<ComparisonPairs&>(t).reference(m); },
        QStringLiteral("reference"));
    const auto pupil = saved(
        [](ModelComparison& t, SheetModel& m) {
            static_cast<ComparisonPairs&>(t).reference(m);
            // Flips the relation from power to ice, so the pupil's ice rises where the reference's
            // falls.
            m.relations().get(1)->toggle_inverted();
        },
        QStringLiteral("pupil"));
    const Comparison c = compare_models(*pupil, *ref);
    // Fatal, because the lines below index both hints. Their order is checked too: the structural
    // hint comes before the behavioural one.
    ASSERT_EQ(c.hints.size(), 2u);
    const Hint& sign = c.hints[0];
    EXPECT_EQ(sign.kind, HintClass::WrongSign);
    EXPECT_EQ(sign.from, (PartName{QStringLiteral("stove"), QStringLiteral("power")}));
    EXPECT_EQ(sign.to, (PartName{QStringLiteral("room"), QStringLiteral("ice")}));
    // The sign is the one the reference has, not the one found: the pupil's flipped relation is
    // positive.
    EXPECT_EQ(sign.sign, -1);
    const Hint& course = c.hints[1];
    EXPECT_EQ(course.kind, HintClass::WrongCourse);
    EXPECT_EQ(course.expected_course, Course::Falls);
    EXPECT_EQ(course.found_course, Course::Rises);
    // Only the pupil's sheet is highlighted: the wrong relation and both objects.
    std::set<const void*> pupils;
    for (int i = 0; i < pupil->objects().count(); ++i)
        pupils.insert(pupil->objects().get(i));
    // Relation 0 is left out on purpose, so a hint that points at the correct relation fails the
    // check below.
    pupils.insert(pupil->relations().get(1));
    for (const Hint& h : c.hints)
        for (const void* part : h.pupil_parts)
            EXPECT_TRUE(pupils.count(part) == 1);
    EXPECT_EQ(sign.pupil_parts.size(), 3u);
}

TEST(CourseOf, TellsTheShapeOfASeries)
{
    // Flat steps do not count, so 1, 2, 2, 3 still rises. One turn gives a two-part shape, as 0,
    // 2, 5, 3, 1 does at 5; a second turn, as in 0, 1, 0, 1, gives Varies. An empty series is
    // constant.
    const std::vector<std::pair<std::vector<double>, Course>> cases{
        {{}, Course::Constant},
        {{4, 4, 4}, Course::Constant},
        {{1, 2, 2, 3}, Course::Rises},
        {{3, 1, 1}, Course::Falls},
        {{0, 2, 5, 3, 1}, Course::RisesThenFalls},
        {{5, 1, 4}, Course::FallsThenRises},
        {{0, 1, 0, 1}, Course::Varies},
        {{1, 1 + 1e-12, 1}, Course::Constant},
    };
    // The tolerance of 1e-9 is what makes the last case constant: its step of 1e-12 is smaller and
    // is ignored.
    for (const auto& [values, course] : cases)
        EXPECT_EQ(course_of(values, 1e-9), course) << course_name(course).toStdString();
}

} // namespace
} // namespace tessary::testing
