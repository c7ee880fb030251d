// make_model_examples PROGRAM_DIR OUTPUT_FOLDER
//
// Writes the quantitative example, quantitative/cars.mdl: a car whose speed
// drives a second car's speed through a proportional (semi-quantitative)
// relation whose constant is the water level of a barrel, and the second
// car's speed drives a thermometer through a linear function. The entities
// are the sample library's, the relations primset's, from PROGRAM_DIR.
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace tessary {
namespace {

QString stored_source(const QString& library, const QString& file)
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

void write_examples(const QString& program_dir, const QString& out)
{
    QTemporaryDir data;
    if (!data.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    install_shipped_libraries(QDir(program_dir).filePath(QStringLiteral("libraries")), data.path());
    RecordingNotifier notifier;
    Palettes palettes;
    palettes.load(QDir(program_dir).filePath(QStringLiteral("objects")), data.path());

    SheetModel sheet(notifier);
    Builder b(palettes, sheet);
    const QString physics = QStringLiteral("Physics");
    // The graph program plots the first two series first: the first car's
    // speed against the thermometer.
    Slider& first = b.place(physics, QStringLiteral("Car.mof"), 60, 60, 20);
    Slider& thermometer = b.place(physics, QStringLiteral("Thermometer.mof"), 840, 60, 0);
    Slider& second = b.place(physics, QStringLiteral("Car.mof"), 540, 60, 0);
    Slider& barrel = b.place(physics, QStringLiteral("Barrel.mof"), 300, 300, 50);
    b.relate(
        PaletteGroupKind::SemiQuantitative, [](Prototype& p) { return p.get_formula() == QLatin1String("y=a*x"); },
        {{&first}, {&second}, {&barrel}}, 360, 90, "the proportional relation");
    b.relate(
        PaletteGroupKind::Functional,
        [](Prototype& p) { return p.get_name() == QString::fromUtf8("Α βαθμού Γραμμική"); },
        {{&second}, {&thermometer}}, 720, 90, "the linear function");

    if (!QDir().mkpath(out))
        throw std::runtime_error("cannot create " + out.toStdString());
    ModelNotepad notepad;
    ModelDocument document;
    document.title = QStringLiteral("cars");
    document.notepad = &notepad;
    ModelSaveOptions options;
    options.write_xml_twin = false;
    const QString path = out + QStringLiteral("/cars.mdl");
    const ModelSaveResult saved = save_model(sheet, document, ModelPaths::from_model_path(path), options);
    if (!saved.ok)
        throw std::runtime_error(path.toStdString() + ": " + saved.error.toStdString());
    for (const auto& message : notifier.messages)
        QTextStream(stderr) << "make_model_examples: " << message.text << '\n';
}

} // namespace
} // namespace tessary

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 3) {
        err << "usage: make_model_examples PROGRAM_DIR OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        tessary::write_examples(app.arguments().at(1), app.arguments().at(2));
    } catch (const std::exception& e) {
        err << "make_model_examples: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
