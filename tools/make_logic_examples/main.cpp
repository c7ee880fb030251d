// make_logic_examples PROGRAM_DIR OUTPUT_FOLDER
//
// Writes the examples of checking a class's logical models:
//   teacher.mdl         the teacher's model: IF it is winter and the first
//                       lamp is on THEN the second lamp is on;
//   MA.txt              its reference rule file, as "Save as Reference
//                       Model" writes it;
//   class/right.mdl     a pupil's model of the same rule with the two
//                       condition terms the other way round;
//   class/wrong.mdl     a pupil's model that concludes that the second lamp
//                       is off.
// The entities are the sample library's Weather and Lamp, the relations
// primset's logical relations, from PROGRAM_DIR (objects/ and libraries/).
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "logic/rule_file.h"
#include "logic/rule_sheet_builder.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include "example_builder/example_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <stdexcept>

namespace tessary {
namespace {

// Stored in the models instead of the temporary folder the tool read the
// libraries from; opening matches a library entity on its library folder
// and file name.
QString stored_source(const QString& library, const QString& file)
{
    return QStringLiteral("ActiveLibraries/") + library + QLatin1Char('/') + file;
}

class ExampleBuilder {
public:
    ExampleBuilder(Palettes& palettes, Notifier& notifier)
        : palettes_(palettes)
        , sheet_(notifier)
    {
    }

    SheetModel& sheet() { return sheet_; }

    // Places the library entity and sets the chosen value of one attribute.
    Slider& place(const QString& library, const QString& file, const QString& attribute, const QString& value)
    {
        Prototype* prototype = palettes_.find_library_entity(stored_source(library, file));
        if (!prototype)
            throw std::runtime_error("no library entity " + (library + QLatin1Char('/') + file).toStdString());
        SheetObject& object = sheet_.add_object(prototype, 40 + 160 * sheet_.objects().count(), 40);
        object.prototype()->set_source_file(stored_source(library, file));
        const AttributeList& attributes = object.prototype()->get_attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const Attribute* a = attributes.get(i);
            if (a->name != attribute)
                continue;
            Slider* slider = object.add_slider(i);
            const int index = a->value_texts ? static_cast<int>(a->value_texts->indexOf(value)) : -1;
            if (!slider || index < 0)
                throw std::runtime_error("no value " + value.toStdString() + " of " + attribute.toStdString());
            slider->set_slider_pos(index, false);
            return *slider;
        }
        throw std::runtime_error("no attribute " + attribute.toStdString() + " in " + file.toStdString());
    }

    SheetRelation& relate(const char* keyword, const std::vector<RelationMember>& members)
    {
        Prototype* prototype = nullptr;
        const ObjectList& logical = *palettes_.group(PaletteGroupKind::Logical);
        for (int i = 0; i < logical.count() && !prototype; ++i) {
            if (logical.get(i)->get_formula() == QLatin1String(keyword))
                prototype = logical.get(i);
        }
        if (!prototype)
            throw std::runtime_error(std::string("no logical relation ") + keyword);
        SheetRelation& relation = sheet_.add_relation(prototype, 40 + 60 * sheet_.relations().count(), 260);
        for (const RelationMember& member : members) {
            if (sheet_.attach(relation, member) != AttachOutcome::Attached)
                throw std::runtime_error(std::string("cannot attach a member of ") + keyword);
        }
        return relation;
    }

private:
    Palettes& palettes_;
    SheetModel sheet_;
};

enum class Variant { Teacher, Right, Wrong };

// The objects are placed in the same order in every model: the reasoning
// program tells two lamps apart by their order.
void build(ExampleBuilder& b, Variant variant)
{
    Slider& season = b.place(
        QStringLiteral("Ecology"), QStringLiteral("Weather.mof"), QStringLiteral("Season"), QStringLiteral("winter"));
    Slider& first_lamp = b.place(
        QStringLiteral("Physics"), QStringLiteral("Lamp.mof"), QStringLiteral("Switch"), QStringLiteral("on"));
    Slider& second_lamp = b.place(QStringLiteral("Physics"), QStringLiteral("Lamp.mof"), QStringLiteral("Switch"),
        variant == Variant::Wrong ? QStringLiteral("off") : QStringLiteral("on"));
    SheetRelation& both = variant == Variant::Right ? b.relate("and", {{&first_lamp}, {&season}})
                                                    : b.relate("and", {{&season}, {&first_lamp}});
    b.relate("IF", {{nullptr, nullptr, &both}});
    b.relate("THEN", {{&second_lamp}});
}

void save(SheetModel& sheet, const QString& title, const QString& path)
{
    ModelNotepad notepad;
    ModelDocument document;
    document.title = title;
    document.notepad = &notepad;
    ModelSaveOptions options;
    options.write_xml_twin = false;
    const ModelSaveResult saved = save_model(sheet, document, ModelPaths::from_model_path(path), options);
    if (!saved.ok)
        throw std::runtime_error(path.toStdString() + ": " + saved.error.toStdString());
}

void write_examples(const QString& program_dir, const QString& out)
{
    QTemporaryDir data;
    if (!data.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    install_shipped_libraries(QDir(program_dir).filePath(QStringLiteral("libraries")), data.path());
    RecordingNotifier notifier;
    Palettes palettes;
    palettes.load(QDir(program_dir).filePath(QStringLiteral("objects")), data.path());

    if (!QDir().mkpath(out + QStringLiteral("/class")))
        throw std::runtime_error("cannot create " + out.toStdString());
    {
        ExampleBuilder teacher(palettes, notifier);
        build(teacher, Variant::Teacher);
        save(teacher.sheet(), QStringLiteral("teacher"), out + QStringLiteral("/teacher.mdl"));
        const RuleFileOutcome written
            = save_rule_file(build_rule_sheet(teacher.sheet()), out + QStringLiteral("/MA.txt"), false, 0, {});
        if (!written.written())
            throw std::runtime_error(written.message.toStdString());
    }
    for (const auto& [variant, name] : {std::pair{Variant::Right, "right"}, std::pair{Variant::Wrong, "wrong"}}) {
        ExampleBuilder pupil(palettes, notifier);
        build(pupil, variant);
        save(pupil.sheet(), QString::fromLatin1(name),
            out + QStringLiteral("/class/") + QString::fromLatin1(name) + QStringLiteral(".mdl"));
    }
    for (const auto& message : notifier.messages)
        QTextStream(stderr) << "make_logic_examples: " << message.text << '\n';
}

} // namespace
} // namespace tessary

int main(int argc, char* argv[])
{
    return tessary::examples::run_generator(
        argc, argv, "make_logic_examples", "PROGRAM_DIR OUTPUT_FOLDER", tessary::write_examples);
}
