/*
 * Supplies what a test needs to build a sheet, turn its records into text and check its pointers.
 * The plug-in's prototypes are loaded once per process and shared; each test copies the lists that
 * point to them and adds two library entities of its own. On these prototypes the helpers place
 * objects with sliders, join them by relations and assemble one large model. The text form lets
 * two sets of records be compared as strings, and the pointer check walks the relations of a
 * finished model.
 */
#pragma once
// Models for the model-file tests: the real primset prototypes, two small
// library entities (a numeric one and a discrete one with an EVENTUAL
// attribute) and a PrototypeLookup over lists of them.

#include "documents/model_binding.h"
#include "documents/model_records.h"
#include "library/plugin_loader.h"
#include "library/prototype_lookup.h"
#include "model/library_object.h"
#include "model/object_list.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "test_paths.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessary::testing {

// The plug-in's pictures need a GUI application; one offscreen per process.
inline void ensure_gui_application()
{
    // Does nothing when an application already exists, so it can be called from several places.
    // The platform variable is read when the application is constructed and has to be set before
    // that.
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must be static and not locals.
        static int argc = 1;
        static char name[] = "modelfile_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv); // lives until the process ends
    }
}

// Every field of the records as text, so that two sets of records compare
// with a readable difference.
inline QString dump(const ModelRecords& r)
{
    QString out;
    QTextStream s(&out);
    // An absent text prints as a dash and a present one in brackets, so an empty text, [], stays
    // distinct from none at all.
    const auto flagged = [](const FlaggedText& t) { return t ? QStringLiteral("[%1]").arg(*t) : QStringLiteral("-"); };
    s << "sheet " << model_format_name(r.sheet.format) << " bg=" << r.sheet.background_path << "\n";
    for (const ObjectRecord& o : r.objects) {
        s << "object " << o.id << " lib=" << o.library << " " << o.source << " @" << o.x << "," << o.y
          << " kind=" << o.kind << " sliders=" << o.slider_count << " text=" << o.text << "\n";
        for (const SliderRecord& sl : o.sliders) {
            // Real numbers are written with QTextStream's default of six significant digits, so
            // 33.3333333 prints as 33.3333 and smaller differences do not show.
            s << "  slider " << sl.save_id << " attr=" << sl.attribute_index << " pos=" << sl.position
              << " locked=" << sl.locked << " role=" << sl.member_role << " show=" << sl.show_values
              << " start=" << sl.start << " min=" << sl.minimum << " max=" << sl.maximum << " value=" << sl.value
              << " eventual=" << sl.eventual << " p=";
            for (double p : sl.probabilities) {
                s << p << ";";
            }
            s << "\n";
        }
    }
    for (const RelationRecord& rel : r.relations) {
        s << "relation " << rel.file_id << " " << rel.name << " @" << rel.x << "," << rel.y << " kind=" << rel.kind
          << " label=" << (rel.label ? *rel.label : QStringLiteral("-")) << " members=";
        for (int m : rel.members) {
            s << m << ";";
        }
        s << "\n";
        // Each of the four parts is optional and prints only when the relation has it, so a part
        // that is lost or gained shows up as a whole line.
        if (const auto& b = rel.semi_quantitative) {
            s << "  semi inv=" << b->inverted << " slider=" << b->has_constant_slider << " constant=" << b->constant
              << " scale=" << b->scale[0] << "," << b->scale[1] << "," << b->scale[2]
              << " on=" << flagged(b->activation) << " off=" << flagged(b->deactivation)
              << " linked=" << b->result_linked << "\n";
        }
        if (const auto& b = rel.user_function) {
            s << "  function inv=" << b->inverted << " formula=" << flagged(b->formula) << " names=" << b->member0_name
              << "," << b->member1_name << "," << b->further_names.join(QLatin1Char(','))
              << " on=" << flagged(b->activation) << " off=" << flagged(b->deactivation) << "\n";
        }
        if (const auto& b = rel.functional) {
            s << "  functional inv=" << b->inverted << " count=" << b->coefficient_count << " c=" << b->coefficients[0]
              << "," << b->coefficients[1] << "," << b->coefficients[2] << "," << b->coefficients[3]
              << " on=" << flagged(b->activation) << "\n";
        }
        if (const auto& b = rel.logical) {
            s << "  logical linked=" << b->result_linked << " flags=";
            for (int f : b->member_is_result) {
                s << f << ";";
            }
            s << "\n";
        }
    }
    for (const QString& t : r.notepad) {
        s << "note " << t << "\n";
    }
    return out;
}

// Every member of every relation points at something the model still holds.
inline void expect_nothing_dangling(SheetModel& model)
{
    for (int i = 0; i < model.relations().count(); ++i) {
        const SheetRelation* r = model.relations().get(i);
        for (int k = 0; k < r->member_count; ++k) {
            const RelationMember* m = r->member(k);
            if (m->slider != nullptr) {
                // The owner is searched for among the model's objects, so a slider that was taken
                // off its object is found out even though the pointer is not null.
                EXPECT_NE(model.objects().owner_of(m->slider), nullptr);
            }
            if (m->object != nullptr) {
                EXPECT_TRUE(model.objects().contains(m->object));
            }
            if (m->relation != nullptr) {
                EXPECT_TRUE(model.relations().contains(m->relation));
                // A relation may be a member of another one but not of itself.
                EXPECT_NE(m->relation, r);
            }
        }
        for (const SheetRelation* outer : r->outer_relations) {
            EXPECT_TRUE(model.relations().contains(outer));
        }
        // Not every relation has a constant control, and a control need not be bound to a slider;
        // only a bound one is checked.
        if (const ConstantControl* c = r->constant_control(); c != nullptr && c->bound_slider() != nullptr) {
            EXPECT_NE(model.objects().owner_of(c->bound_slider()), nullptr);
        }
    }
}

// Answers lookups by a linear search through three lists, where the first match wins and no match
// gives null. The lists hold plain pointers and own nothing, so copying a lookup copies the
// pointers and both copies name the same prototypes.
class ListLookup final : public PrototypeLookup {
public:
    Prototype* find_library_entity(const QString& source_file) const override
    {
        for (Prototype* p : library) {
            // The whole source path has to be equal; a file name alone does not match.
            if (p->get_source_file() == source_file) {
                return p;
            }
        }
        return nullptr;
    }
    Prototype* find_builtin_entity(const QString& name) const override { return by_name(builtins, name); }
    Prototype* find_relation(const QString& name) const override { return by_name(relations, name); }

    std::vector<Prototype*> library;
    std::vector<Prototype*> builtins;
    std::vector<Prototype*> relations;

private:
    static Prototype* by_name(const std::vector<Prototype*>& list, const QString& name)
    {
        for (Prototype* p : list) {
            if (p->get_name() == name) {
                return p;
            }
        }
        return nullptr;
    }
};

// primset's prototypes, loaded once; they live until the process ends.
inline const ListLookup& primset_lookup()
{
    // The lambda runs on the first call only, and later calls return the same lookup. The
    // application is created before the loader, because the plug-in's pictures need it.
    static const ListLookup lookup = [] {
        ensure_gui_application();
        const PluginLoader loader(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"));
        // Never destroyed: the plug-in's own statics are gone by the time
        // static lists of this program would free its prototypes.
        static ObjectList& entities = *new ObjectList;
        static ObjectList& relations = *new ObjectList;
        // Visual and abstract objects share one list, since a built-in entity is looked up by name
        // whatever its kind; the four kinds of relation are gathered in the same way.
        loader.load(PluginExport::VisualObjects, entities);
        loader.load(PluginExport::AbstractObjects, entities);
        for (PluginExport kind : {PluginExport::QualitativeRelations, PluginExport::SemiQuantitativeRelations,
                 PluginExport::LogicalRelations, PluginExport::FuncRelations}) {
            loader.load(kind, relations);
        }
        ListLookup l;
        for (int i = 0; i < entities.count(); ++i) {
            l.builtins.push_back(entities.get(i));
        }
        for (int i = 0; i < relations.count(); ++i) {
            l.relations.push_back(relations.get(i));
        }
        return l;
    }();
    return lookup;
}

// A library entity as the entity library reader makes it.
inline std::unique_ptr<LibraryObject> library_entity(const QString& name, const QString& source, int kind)
{
    auto p = std::make_unique<LibraryObject>(nullptr, nullptr);
    p->rename(name);
    p->set_source_file(source);
    p->set_picture_kind(1);
    // Attribute 0 holds the kind of the entity, so the attributes added later start at 1: for the
    // car, speed is 1, distance 2 and fuel 3. The slider numbers in the model below count this
    // way.
    auto a0 = std::make_unique<Attribute>(kind, QStringLiteral("kind"));
    p->get_attributes().append(std::move(a0));
    return p;
}

inline Attribute& add_numeric(Prototype& p, const QString& name, double minimum, double maximum, double start)
{
    auto a = std::make_unique<Attribute>(attribute_numeric, name);
    a->minimum = minimum;
    a->maximum = maximum;
    a->display_minimum = minimum;
    a->display_maximum = maximum;
    a->start = start;
    a->real_valued = 1;
    // The count is read before the append, so the id equals the index the attribute is about to
    // get; the first one after the kind attribute gets 1.
    a->id = p.get_attributes().count();
    return p.get_attributes().append(std::move(a));
}

inline Attribute& add_discrete(Prototype& p, const QString& name, QStringList values, bool eventual)
{
    auto a = std::make_unique<Attribute>(attribute_discrete, name);
    a->minimum = 0;
    // The values are numbered from 0, so four texts give a maximum of 3. The size has to be read
    // before the list is moved away on the next line.
    a->maximum = static_cast<double>(values.size() - 1);
    a->value_texts = std::make_shared<QStringList>(std::move(values));
    a->eventual = eventual ? 1 : 0;
    a->id = p.get_attributes().count();
    return p.get_attributes().append(std::move(a));
}

class ModelFileTest : public ::testing::Test {
protected:
    ModelFileTest()
        : sheet(notifier)
    {
        ensure_gui_application();
        // A copy of the shared lookup, so the two entities added below are seen by this test
        // alone.
        lookup = primset_lookup();
        auto car = library_entity(QStringLiteral("car"), QStringLiteral("/data/ActiveLibraries/cars/car.mof"), 1);
        add_numeric(*car, QStringLiteral("speed"), 0, 120, 30);
        add_numeric(*car, QStringLiteral("distance"), -50, 50, 0);
        add_numeric(*car, QStringLiteral("fuel"), 0, 60, 60);
        auto weather = library_entity(
            QStringLiteral("weather"), QStringLiteral("/data/ActiveLibraries/sky/weather.mof"), attribute_discrete);
        add_discrete(*weather, QStringLiteral("sky"),
            {QStringLiteral("clear"), QStringLiteral("cloudy"), QStringLiteral("rain"), QStringLiteral("storm")}, true);
        add_discrete(*weather, QStringLiteral("wind"), {QStringLiteral("calm"), QStringLiteral("windy")}, false);
        // The plain pointer is taken before the unique_ptr is moved into `owned`. Moving that does
        // not move the entity, so the pointer in the lookup stays good.
        lookup.library.push_back(car.get());
        lookup.library.push_back(weather.get());
        owned.push_back(std::move(car));
        owned.push_back(std::move(weather));
    }

    Prototype& entity(const QString& name) const
    {
        // Library entities are searched first and would hide a built-in one of the same name.
        for (Prototype* p : lookup.library) {
            if (p->get_name() == name) {
                return *p;
            }
        }
        Prototype* p = lookup.find_builtin_entity(name);
        EXPECT_NE(p, nullptr) << qPrintable(name);
        return *p;
    }
    Prototype& relation(const QString& name) const
    {
        Prototype* p = lookup.find_relation(name);
        EXPECT_NE(p, nullptr) << qPrintable(name);
        return *p;
    }

    // Finds the slider by its attribute index, not by its place in the list. The object must
    // already have a slider for that attribute.
    static Slider& slider(SheetObject& o, int attribute) { return *o.sliders().find_by_attribute(attribute); }

    // `sliders` holds attribute indexes, so {1, 3} on a car shows speed and fuel. The model is a
    // parameter so that one test can fill several models from the same prototypes.
    SheetObject& place(SheetModel& model, const QString& name, int x, int y, std::vector<int> sliders = {})
    {
        SheetObject& o = model.add_object(&entity(name), x, y);
        for (int a : sliders) {
            EXPECT_NE(o.add_slider(a), nullptr);
        }
        return o;
    }

    SheetRelation& join(
        SheetModel& model, const QString& name, std::vector<RelationMember> members, int x = 300, int y = 300)
    {
        SheetRelation& r = model.add_relation(&relation(name), x, y);
        // Members are attached in the order given, and each has to be accepted. A member names a
        // slider, an object or another relation, in that order of fields, so {nullptr, &f1} is an
        // object and {nullptr, nullptr, &both} a relation.
        for (const RelationMember& m : members) {
            EXPECT_EQ(model.attach(r, m), AttachOutcome::Attached) << qPrintable(name);
        }
        return r;
    }

    static void set_text(SheetObject& frame, const QString& text)
    {
        frame.prototype()->get_attributes().get(0)->text = text;
    }

    // Every kind of record: numeric sliders (one locked, one moved), two
    // frames with texts and a labelled link between them, a semi-quantitative
    // relation with a constant slider and conditions, a user-defined function
    // with its formula and member names, a functional relation with
    // coefficients, AND feeding IF, and an EVENTUAL attribute of four values.
    void build_acceptance_model(SheetModel& model)
    {
        SheetObject& a = place(model, QStringLiteral("car"), 10, 20, {1, 2, 3});
        SheetObject& c = place(model, QStringLiteral("car"), 200, 20, {1, 2, 3});
        SheetObject& d = place(model, QStringLiteral("car"), 400, 20, {1, 3});
        // One slider is moved by position and the other by value, so both ways of setting it end
        // up in the model.
        slider(a, 1).move_to_position(35, false);
        slider(a, 2).attribute()->set_value(-12.5);
        // A failed ASSERT ends this function only, and leaves the caller with a half-built model.
        ASSERT_TRUE(slider(d, 1).lock(true));
        slider(c, 3).show_values = true;

        SheetObject& f1 = place(model, QStringLiteral("Πλαίσιο 1"), 30, 300);
        SheetObject& f2 = place(model, QStringLiteral("Συννεφάκι 1"), 230, 300);
        set_text(f1, QStringLiteral("Η βροχή"));
        set_text(f2, QStringLiteral("το αυτοκίνητο φρενάρει"));

        SheetObject& w1 = place(model, QStringLiteral("weather"), 500, 300, {1, 2});
        SheetObject& w2 = place(model, QStringLiteral("weather"), 650, 300, {2});
        Attribute& sky = *slider(w1, 1).attribute();
        for (int v = 0; v < 4; ++v) {
            // Gives 0.1, 0.2, 0.3 and 0.4, which add up to 1 and are all different, so that
            // swapped values would be noticed.
            ASSERT_TRUE(sky.set_probability(v, (v + 1) / 10.0));
        }
        slider(w2, 2).set_slider_pos(1, false);

        SheetRelation& link
            = join(model, QStringLiteral("Λεκτική σύνδεση 2"), {{nullptr, &f1}, {nullptr, &f2}}, 120, 320);
        link.prototype()->get_attributes().get(0)->text = QStringLiteral("προκαλεί");

        SheetRelation& semi
            = join(model, QStringLiteral("Αναλογία_"), {{&slider(a, 1)}, {&slider(c, 1)}, {&slider(a, 3)}}, 100, 150);
        semi.set_activation_condition(QStringLiteral(">5"));
        semi.set_deactivation_condition(QStringLiteral("<1"));
        semi.constant_control()->values = {1, 2.5, 4};

        SheetRelation& function
            = join(model, user_function_name(), {{&slider(d, 1)}, {&slider(d, 3)}, {&slider(c, 3)}}, 300, 150);
        // The third name is read from the function's own prototype, so the formula matches
        // whatever the member is called there; with a name z it would be y=2*x+z.
        function.prototype()->set_formula(
            QStringLiteral("y=2*x+") + function.prototype()->get_attributes().get(2)->name);

        SheetRelation& linear
            = join(model, QStringLiteral("Α βαθμού Γραμμική"), {{&slider(a, 2)}, {&slider(c, 2)}}, 150, 200);
        linear.prototype()->set_coefficients(3, -2, 0, 0);
        linear.toggle_inverted();

        // Joins the two wind sliders, attribute 2 of the weather entity. It has to exist before
        // the next relation, which takes it as its member.
        SheetRelation& both = join(model, QStringLiteral("ΚΑΙ"), {{&slider(w1, 2)}, {&slider(w2, 2)}}, 560, 450);
        join(model, QStringLiteral("ΑΝ"), {{nullptr, nullptr, &both}}, 600, 520);
    }

    // Destroyed from the last member to the first: the sheet goes while the prototypes in `owned`
    // and the notifier it was given still exist. Moving `sheet` up would break that.
    RecordingNotifier notifier;
    ListLookup lookup;
    std::vector<std::unique_ptr<Prototype>> owned;
    SheetModel sheet;
};

} // namespace tessary::testing
