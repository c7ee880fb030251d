// One value, one position: a slider placed from a value, the run engine
// writing that value to an output, a dragged input feeding the engine and a
// saved and reopened model all agree on where a value sits.

#include "model_fixture.h"

#include "documents/model_file.h"
#include "library/prototype_lookup.h"
#include "model/slider_mapping.h"

#include <QTemporaryDir>

namespace tessary::testing {
namespace {

struct Range {
    double minimum, maximum;
    bool real;
    // Values with their positions, worked out by hand.
    std::vector<std::pair<double, int>> values;
};

const std::vector<Range>& ranges()
{
    static const std::vector<Range> table{
        {0, 100, false, {{0, 1}, {1, 1}, {50, 35}, {99, 69}, {100, 70}}},
        {10, 20, false, {{10, 1}, {12, 14}, {15, 35}, {19, 63}, {20, 70}}},
        {-50, 50, false, {{-50, 1}, {-10, 28}, {0, 35}, {10, 42}, {50, 70}}},
        {0.5, 0.9, true, {{0.5, 1}, {0.6, 17}, {0.7, 35}, {0.8, 52}, {0.9, 70}}},
    };
    return table;
}

// Finds the test's entity and relation prototypes for the model reader.
class FixedLookup final : public PrototypeLookup {
public:
    Prototype* find_library_entity(const QString& source) const override
    {
        for (Prototype* p : entities) {
            if (p->get_source_file() == source) {
                return p;
            }
        }
        return nullptr;
    }
    Prototype* find_builtin_entity(const QString&) const override { return nullptr; }
    Prototype* find_relation(const QString& name) const override
    {
        return relation != nullptr && relation->get_name() == name ? relation : nullptr;
    }
    std::vector<Prototype*> entities;
    Prototype* relation = nullptr;
};

class SliderPositions : public ModelTest {
protected:
    // An entity with its own entity-file name, so that the file finds it.
    SheetObject& stored_entity(std::vector<std::array<double, 3>> ranges, bool real)
    {
        SheetObject& o = entity(std::move(ranges), real);
        const QString source = QStringLiteral("e%1.mof").arg(prototypes.size());
        prototypes.back()->set_source_file(source);
        o.prototype()->set_source_file(source);
        entities.push_back(prototypes.back().get());
        return o;
    }
    std::vector<Prototype*> entities;

    // An input with a wide range and an output with the range under test,
    // joined by y = 1 * x.
    SheetObject& input_and_output(const Range& r, double input_min = -1000, double input_max = 1000)
    {
        SheetObject& o = stored_entity({{input_min, input_max, 0}, {r.minimum, r.maximum, r.minimum}}, r.real);
        relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
        return o;
    }
};

TEST_F(SliderPositions, SliderEngineAndFilePlaceAValueAlike)
{
    for (const Range& r : ranges()) {
        for (const auto& [value, position] : r.values) {
            SCOPED_TRACE(::testing::Message() << value << " in " << r.minimum << ".." << r.maximum);

            // The slider placed from the value as its start.
            SheetObject& placed = stored_entity({{r.minimum, r.maximum, value}}, r.real);
            EXPECT_EQ(slider(placed, 1).position(), position);

            // The engine writing the value to an output.
            SheetObject& o = input_and_output(r);
            attr(o, 1).value = value;
            slider(o, 1).lock(true);
            sheet.engine().Step();
            EXPECT_DOUBLE_EQ(attr(o, 2).value, value);
            EXPECT_EQ(slider(o, 2).position(), position);
            sheet.engine().stop_run();
        }
    }

    // Saved and opened again, every slider keeps its position and value.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ModelSaveOptions no_twin;
    no_twin.write_xml_twin = false;
    const ModelPaths paths{dir.filePath(QStringLiteral("positions"))};
    ASSERT_TRUE(save_model(sheet, ModelDocument{}, paths, no_twin).ok);

    FixedLookup lookup;
    lookup.entities = entities;
    lookup.relation = prototypes[2].get();
    SheetModel reopened(notifier);
    ModelDocument document;
    const ModelOpenResult opened = open_model(paths.model(), reopened, lookup, document);
    ASSERT_TRUE(opened.ok) << qPrintable(opened.error);
    ASSERT_EQ(reopened.objects().count(), sheet.objects().count());
    for (int i = 0; i < sheet.objects().count(); ++i) {
        SheetObject* before = sheet.objects().get(i);
        SheetObject* after = reopened.objects().get(i);
        for (int k = 0; k + 1 < before->sliders().count(); ++k) {
            SCOPED_TRACE(::testing::Message() << "object " << i << " slider " << k);
            EXPECT_EQ(after->sliders().get(k)->position(), before->sliders().get(k)->position());
            EXPECT_DOUBLE_EQ(after->sliders().get(k)->attribute()->value, before->sliders().get(k)->attribute()->value);
        }
    }
}

TEST_F(SliderPositions, ADraggedInputDrivesTheEngineWithTheValueItShows)
{
    struct Case {
        double minimum, maximum;
        int position;
        double value; // by hand: 1 gives the minimum, then the span / 69 a position
    };
    const Case cases[] = {
        {0, 100, 1, 0},
        {0, 100, 35, 3500.0 / 69},
        {10, 20, 35, 10 + 350.0 / 69},
        {10, 20, 68, 10 + 680.0 / 69},
        {10, 20, 70, 20},
        {-50, 50, 35, -50 + 3500.0 / 69},
        {-50, 50, 20, -50 + 2000.0 / 69},
        {0.5, 0.9, 35, 0.5 + 35 * 0.4 / 69},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.position << " of " << c.minimum << ".." << c.maximum);
        // Input and output share the range, so y = x shows the same position.
        SheetObject& o = entity({{c.minimum, c.maximum, c.minimum}, {c.minimum, c.maximum, c.minimum}});
        relate(QStringLiteral("y=a*x"), slider(o, 1), slider(o, 2));
        Slider& dragged = slider(o, 1);
        dragged.begin_drag(0);
        dragged.move_to_position(c.position, true);
        dragged.end_drag();
        EXPECT_DOUBLE_EQ(attr(o, 1).value, c.value);
        EXPECT_DOUBLE_EQ(attr(o, 2).value, c.value);
        EXPECT_EQ(slider(o, 2).position(), c.position);
    }
}

TEST(SliderMappingRoundTrip, EveryPositionBelow69ReadsBackAsItself)
{
    for (const Range& r : ranges()) {
        for (int p = slider_first_position; p < 69; ++p) {
            const double v = position_to_value(p, r.minimum, r.maximum);
            EXPECT_EQ(value_to_position(v, r.minimum, r.maximum), p)
                << "position " << p << " of " << r.minimum << ".." << r.maximum << " is " << v;
        }
        EXPECT_EQ(value_to_position(position_to_value(70, r.minimum, r.maximum), r.minimum, r.maximum), 70);
    }
}

} // namespace
} // namespace tessary::testing
