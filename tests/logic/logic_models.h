#pragma once
// Logical models built in code: primset's logical relations (loaded from the
// build's objects folder) and discrete entities like those of the sample
// libraries, placed on a SheetModel.
#include "library/plugin_loader.h"
#include "model/library_object.h"
#include "model/object_list.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tessary::testing {

// primset's logical relation whose formula is `keyword`; the prototypes live
// until the process ends, as in the program.
inline Prototype* primset_logical(const QString& keyword)
{
    static const ObjectList* relations = [] {
        auto* list = new ObjectList; // lives as long as the prototypes
        PluginLoader(QStringLiteral(TESSARY_PROGRAM_DIR "/objects")).load(PluginExport::LogicalRelations, *list);
        return list;
    }();
    for (int i = 0; i < relations->count(); ++i) {
        Prototype* p = relations->get(i);
        if (p->get_formula() == keyword)
            return p;
    }
    return nullptr;
}

struct DiscreteValues {
    QString name;
    QStringList values;
    bool eventual = false;
    std::vector<double> probabilities = {};
};

// A library entity whose attributes are all discrete.
inline std::unique_ptr<LibraryObject> discrete_entity(
    const QString& name, const std::vector<DiscreteValues>& attributes)
{
    auto entity = std::make_unique<LibraryObject>(nullptr, nullptr);
    entity->set_name(name);
    entity->set_picture_kind(1);
    auto kind = std::make_unique<Attribute>(attribute_discrete, QStringLiteral("kind"));
    entity->get_attributes().append(std::move(kind));
    for (const DiscreteValues& wanted : attributes) {
        auto a = std::make_unique<Attribute>(attribute_discrete, wanted.name);
        a->id = entity->get_attributes().count();
        a->maximum = static_cast<double>(wanted.values.size() - 1);
        a->display_maximum = a->maximum;
        a->value_texts = std::make_shared<QStringList>(wanted.values);
        a->eventual = wanted.eventual ? 1 : 0;
        for (std::size_t i = 0; i < wanted.probabilities.size(); ++i)
            a->set_probability(static_cast<int>(i), wanted.probabilities[i]);
        entity->get_attributes().append(std::move(a));
    }
    return entity;
}

// The helpers are public so that tables of cases can build models with them.
class LogicModelTest : public ::testing::Test {
public:
    LogicModelTest()
        : sheet(notifier)
    {
    }

protected:
    void SetUp() override
    {
        for (const char* keyword : {"IF", "THEN", "ELSE", "and", "or", "not"})
            ASSERT_NE(primset_logical(QString::fromLatin1(keyword)), nullptr) << keyword;
    }

public:
    // Places an entity with a slider on each attribute; `positions` gives
    // the chosen value of each.
    SheetObject& place(
        const QString& name, const std::vector<DiscreteValues>& attributes, std::vector<int> positions = {})
    {
        auto prototype = discrete_entity(name, attributes);
        SheetObject& object = sheet.add_object(prototype.get());
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            Slider* slider = object.add_slider(static_cast<int>(i) + 1);
            EXPECT_NE(slider, nullptr);
            if (slider && i < positions.size())
                slider->set_slider_pos(positions[i], false);
        }
        prototypes.push_back(std::move(prototype));
        return object;
    }

    SheetObject& lamp(int state = 1) { return place("Lamp", {{"state", {"off", "on"}}}, {state}); }
    SheetObject& room(int light = 1) { return place("Room", {{"light", {"dark", "lit"}}}, {light}); }
    SheetObject& switch_(int position = 1) { return place("Switch", {{"position", {"down", "up"}}}, {position}); }

    static Slider& slider(SheetObject& object, int attribute = 1)
    {
        return *object.sliders().find_by_attribute(attribute);
    }

    SheetRelation& logical(const char* keyword) { return sheet.add_relation(primset_logical(keyword)); }

    // A relation with the given members attached in order.
    SheetRelation& relate(const char* keyword, std::vector<RelationMember> members)
    {
        SheetRelation& relation = logical(keyword);
        for (const RelationMember& member : members)
            EXPECT_EQ(sheet.attach(relation, member), AttachOutcome::Attached) << keyword;
        return relation;
    }

    RecordingNotifier notifier;
    std::vector<std::unique_ptr<Prototype>> prototypes;
    SheetModel sheet;
};

} // namespace tessary::testing
