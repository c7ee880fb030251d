/*
 * Supplies what tests need to build sheets from prototypes: those loaded from the plug-in,
 * hand-made library entities, and helpers that place objects and join them with relations. The
 * plug-in is loaded once per process; each ModelFileTest copies that lookup and adds its own car
 * and weather entities, which leaves the shared lists unchanged. Lookups hold plain pointers, so
 * the owners of the prototypes have to outlive their use.
 */
#pragma once
// Models for the model-file tests: the real primset prototypes, two small
// library entities (a numeric one and a discrete one with an EVENTUAL
// attribute) and a PrototypeLookup over lists of them.

#include "documents/model_binding.h"
#include "documents/model_records.h"
#include "engine/sheet_model.h"
#include "library/plugin_loader.h"
#include "library/prototype_lookup.h"
#include "model/library_object.h"
#include "model/object_list.h"
#include "platform/notifier.h"
#include "test_paths.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessary::testing {

// The plug-in's pictures need a GUI application; one offscreen per process.
inline void ensure_gui_application()
{
    if (QGuiApplication::instance() == nullptr) {
        // The platform is chosen while the application object is constructed, so this has to come
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication refers to argc and argv for its whole life, hence statics instead of
        // locals; argv ends with a null pointer.
        static int argc = 1;
        static char name[] = "modelfile_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv); // lives until the process ends
    }
}

// Searches its lists from front to back; the first match wins and no match gives nullptr. It does
// not own the prototypes, so a copy points at the same objects.
class ListLookup final : public PrototypeLookup {
public:
    // Library entities are matched by source file, built-in entities and relations by name.
    CPrototype* find_library_entity(const QString& source_file) const override
    {
        for (CPrototype* p : library) {
            if (p->GetSourceFile() == source_file) {
                return p;
            }
        }
        return nullptr;
    }
    CPrototype* find_builtin_entity(const QString& name) const override { return by_name(builtins, name); }
    CPrototype* find_relation(const QString& name) const override { return by_name(relations, name); }

    std::vector<CPrototype*> library;
    std::vector<CPrototype*> builtins;
    std::vector<CPrototype*> relations;

private:
    static CPrototype* by_name(const std::vector<CPrototype*>& list, const QString& name)
    {
        for (CPrototype* p : list) {
            if (p->GetName() == name) {
                return p;
            }
        }
        return nullptr;
    }
};

// primset's prototypes, loaded once; they live until the process ends.
inline const ListLookup& primset_lookup()
{
    static const ListLookup lookup = [] {
        ensure_gui_application();
        const PluginLoader loader(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"));
        // Static because the lookup keeps using the prototypes after the lambda returns. Both
        // lists are complete before lookup is, so they are destroyed after it.
        static CObjectList entities;
        static CObjectList relations;
        loader.Load(PluginExport::VisualObjects, entities);
        loader.Load(PluginExport::AbstractObjects, entities);
        for (PluginExport kind : {PluginExport::QualitativeRelations, PluginExport::SemiQuantitativeRelations,
                 PluginExport::LogicalRelations, PluginExport::FuncRelations}) {
            loader.Load(kind, relations);
        }
        ListLookup l;
        for (int i = 0; i < entities.count(); ++i) {
            l.builtins.push_back(entities.Get(i));
        }
        for (int i = 0; i < relations.count(); ++i) {
            l.relations.push_back(relations.Get(i));
        }
        return l;
    }();
    return lookup;
}

// A library entity as the entity library reader makes it.
inline std::unique_ptr<CLibraryObject> library_entity(const QString& name, const QString& source, int kind)
{
    auto p = std::make_unique<CLibraryObject>(nullptr, nullptr);
    p->Rename(name);
    p->SetSourceFile(source);
    p->SetPictureKind(1);
    // kind applies to this attribute alone; those from add_numeric and add_discrete are appended
    // after it.
    auto a0 = std::make_unique<Attribute>(kind, QStringLiteral("kind"));
    p->GetAttributes().append(std::move(a0));
    return p;
}

inline Attribute& add_numeric(CPrototype& p, const QString& name, double minimum, double maximum, double start)
{
    auto a = std::make_unique<Attribute>(attribute_numeric, name);
    a->minimum = minimum;
    a->maximum = maximum;
    a->display_minimum = minimum;
    a->display_maximum = maximum;
    a->start = start;
    a->real_valued = 1;
    // The id is the count before appending, so it has to be set before the attribute is handed
    // over. The entity then owns it, and the caller gets a reference.
    a->id = p.GetAttributes().count();
    return p.GetAttributes().append(std::move(a));
}

inline Attribute& add_discrete(CPrototype& p, const QString& name, QStringList values, bool eventual)
{
    auto a = std::make_unique<Attribute>(attribute_discrete, name);
    a->minimum = 0;
    // The size is read before the next line moves the list away. The maximum is the last index, so
    // four values give 3.
    a->maximum = static_cast<double>(values.size() - 1);
    a->value_texts = std::make_shared<QStringList>(std::move(values));
    a->eventual = eventual ? 1 : 0;
    a->id = p.GetAttributes().count();
    return p.GetAttributes().append(std::move(a));
}

class ModelFileTest : public ::testing::Test {
protected:
    ModelFileTest()
        : sheet(notifier)
    {
        ensure_gui_application();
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
        // The plain pointers are stored before ownership moves to owned; the move empties car and
        // weather but leaves the objects where they are.
        lookup.library.push_back(car.get());
        lookup.library.push_back(weather.get());
        owned.push_back(std::move(car));
        owned.push_back(std::move(weather));
    }

    CPrototype& entity(const QString& name) const
    {
        // Library entities come first, so a name found there hides a built-in entity of the same
        // name.
        for (CPrototype* p : lookup.library) {
            if (p->GetName() == name) {
                return *p;
            }
        }
        CPrototype* p = lookup.find_builtin_entity(name);
        EXPECT_NE(p, nullptr) << qPrintable(name);
        return *p;
    }
    CPrototype& relation(const QString& name) const
    {
        CPrototype* p = lookup.find_relation(name);
        EXPECT_NE(p, nullptr) << qPrintable(name);
        return *p;
    }

    // The search result is dereferenced at once, so the object must already have a slider for this
    // attribute, for example one requested through place.
    static CSlider& slider(CSheetObject& o, int attribute) { return *o.sliders().find_by_attribute(attribute); }

    CSheetObject& place(SheetModel& model, const QString& name, int x, int y, std::vector<int> sliders = {})
    {
        // sliders lists attribute indexes, added in the given order; each must be accepted. The
        // model is passed in, so it need not be the fixture's own sheet.
        CSheetObject& o = model.add_object(&entity(name), x, y);
        for (int a : sliders) {
            EXPECT_NE(o.add_slider(a), nullptr);
        }
        return o;
    }

    CSheetRelation& join(SheetModel& model, const QString& name, std::vector<RelationMember> members, int x = 300,
        int y = 300)
    {
        CSheetRelation& r = model.add_relation(&relation(name), x, y);
        // Members are attached in the given order, and any outcome but Attached fails the test
        // with the relation's name.
        for (const RelationMember& m : members) {
            EXPECT_EQ(model.attach(r, m), AttachOutcome::Attached) << qPrintable(name);
        }
        return r;
    }

    // Members are built in this order and destroyed in reverse: sheet needs notifier when
    // constructed, and it goes away before owned frees the prototypes handed to it.
    RecordingNotifier notifier;
    ListLookup lookup;
    std::vector<std::unique_ptr<CPrototype>> owned;
    SheetModel sheet;
};

} // namespace tessary::testing
