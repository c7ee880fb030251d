#pragma once
// A sheet built from the real plug-in and the sample libraries: library
// entities placed with a numeric slider, and relations of the plug-in's
// groups attached to them, as a pupil would build them.

#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "model/object_list.h"
#include "platform/notifier.h"
#include "prototype/prototype.h"
#include "run/sheet_model.h"
#include "test_paths.h"

#include <QTemporaryDir>

#include "sample_libraries.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessary::testing {

class SheetFixture {
public:
    SheetFixture()
    {
        install_sample_libraries(dir.filePath(QStringLiteral("data")));
        palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), dir.filePath(QStringLiteral("data")));
    }

    QString data_folder() const { return dir.filePath(QStringLiteral("data")); }

    // Places a library entity and shows its first numeric attribute.
    Slider* place(SheetModel& model, const QString& library, const QString& file, int x, int y)
    {
        Prototype* prototype
            = palettes.find_library_entity(QStringLiteral("ActiveLibraries/") + library + QLatin1Char('/') + file);
        if (!prototype)
            return nullptr;
        SheetObject& object = model.add_object(prototype, x, y);
        const AttributeList& attributes = object.prototype()->get_attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            if (attributes.get(i)->type == attribute_numeric) {
                if (Slider* slider = object.add_slider(i))
                    return slider;
            }
        }
        return nullptr;
    }

    Prototype* prototype(PaletteGroupKind kind, const QString& formula) const
    {
        const ObjectList* group = palettes.group(kind);
        for (int i = 0; group && i < group->count(); ++i) {
            if (group->get(i)->get_formula() == formula)
                return group->get(i);
        }
        return nullptr;
    }

    // A relation of `kind` whose formula is `formula`, with `members`
    // attached in order; null when one is refused.
    SheetRelation* relate(SheetModel& model, PaletteGroupKind kind, const QString& formula,
        const std::vector<RelationMember>& members, int x, int y)
    {
        Prototype* p = prototype(kind, formula);
        if (!p)
            return nullptr;
        SheetRelation& relation = model.add_relation(p, x, y);
        for (const RelationMember& member : members) {
            if (model.attach(relation, member) != AttachOutcome::Attached)
                return nullptr;
        }
        return &relation;
    }

    // Two cars, a proportional relation between their speeds, a function
    // from the second to a thermometer.
    struct Quantitative {
        Slider* first = nullptr;
        Slider* second = nullptr;
        Slider* third = nullptr;
        SheetRelation* proportional = nullptr;
    };
    Quantitative build_quantitative(SheetModel& model)
    {
        Quantitative q;
        q.first = place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
        q.second = place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
        q.proportional = relate(model, PaletteGroupKind::SemiQuantitative, QStringLiteral("y=a*x"),
            {RelationMember{q.first}, RelationMember{q.second}}, 250, 60);
        return q;
    }

    QTemporaryDir dir;
    RecordingNotifier notifier;
    Palettes palettes;
};

} // namespace tessary::testing
