#pragma once
// What the example generators share: a builder that places library entities
// and primset's relations on a sheet model, as a pupil would with the mouse,
// so that each example is written by the real model writer.

#include "library/palettes.h"
#include "run/sheet_model.h"

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary::examples {

inline QString stored_source(const QString& library, const QString& file)
{
    return QStringLiteral("ActiveLibraries/") + library + QLatin1Char('/') + file;
}

class Builder {
public:
    Builder(Palettes& palettes, SheetModel& sheet)
        : palettes_(palettes)
        , sheet_(sheet)
    {
    }

    // Places the entity and shows its first numeric attribute at `start`.
    Slider& place(const QString& library, const QString& file, int x, int y, double start)
    {
        Prototype* prototype = palettes_.find_library_entity(stored_source(library, file));
        if (!prototype)
            throw std::runtime_error("no library entity " + file.toStdString());
        SheetObject& object = sheet_.add_object(prototype, x, y);
        object.prototype()->set_source_file(stored_source(library, file));
        const AttributeList& attributes = object.prototype()->get_attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            Attribute* a = attributes.get(i);
            if (a->type != attribute_numeric)
                continue;
            a->start = start;
            a->value = start;
            Slider* slider = object.add_slider(i);
            if (!slider)
                break;
            slider->update_position_from_value();
            return *slider;
        }
        throw std::runtime_error("no numeric attribute in " + file.toStdString());
    }

    SheetRelation& relate(PaletteGroupKind kind, const std::function<bool(Prototype&)>& pick,
        const std::vector<RelationMember>& members, int x, int y, const char* what)
    {
        const ObjectList& group = *palettes_.group(kind);
        Prototype* prototype = nullptr;
        for (int i = 0; i < group.count() && !prototype; ++i) {
            if (pick(*group.get(i)))
                prototype = group.get(i);
        }
        if (!prototype)
            throw std::runtime_error(std::string("no relation for ") + what);
        SheetRelation& relation = sheet_.add_relation(prototype, x, y);
        for (const RelationMember& member : members) {
            if (sheet_.attach(relation, member) != AttachOutcome::Attached)
                throw std::runtime_error(std::string("cannot attach a member of ") + what);
        }
        return relation;
    }

private:
    Palettes& palettes_;
    SheetModel& sheet_;
};

// The main() of a generator called as NAME ARG1 ARG2: usage on a wrong
// count (status 2), a failure's reason on standard error (status 1).
inline int run_generator(int argc, char* argv[], const char* name, const char* arguments,
    const std::function<void(const QString&, const QString&)>& write)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 3) {
        err << "usage: " << name << ' ' << arguments << '\n';
        return 2;
    }
    try {
        write(app.arguments().at(1), app.arguments().at(2));
    } catch (const std::exception& e) {
        err << name << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace tessary::examples
