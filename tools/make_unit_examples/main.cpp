// make_unit_examples PROGRAM_DIR EXAMPLES_FOLDER
//
// Writes the example models of the curriculum units with the real model
// writer, each into EXAMPLES_FOLDER/<unit>/<model>.mdl, with its theme of
// study beside it (<model>.prb) in Greek, English, French and Portuguese:
// what the pupils explore, the questions to answer and a note for the
// teacher. The entities are the shipped libraries', the relations
// primset's, both from PROGRAM_DIR.
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "documents/rich_text.h"
#include "documents/rtf_writer.h"
#include "documents/theme_file.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include "unit_examples.h"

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

RichRun run(const QString& text, bool bold = false, int half_points = 22)
{
    RichRun r;
    r.text = text;
    r.bold = bold;
    r.half_points = half_points;
    r.family = QStringLiteral("Arial");
    if (bold)
        r.colour = RgbColour{0, 0, 160};
    return r;
}

RichParagraph paragraph(std::vector<RichRun> runs)
{
    RichParagraph p;
    p.runs = std::move(runs);
    return p;
}

// One section per language: title, what to explore, questions, teacher's note.
RichDoc theme_document(const UnitExample& example)
{
    RichDoc doc;
    for (const ThemeText& theme : example.themes) {
        doc.paragraphs.push_back(paragraph({run(theme.title, true, 28)}));
        doc.paragraphs.push_back(paragraph({run(theme.explore)}));
        for (const QString& question : theme.questions)
            doc.paragraphs.push_back(paragraph({run(QStringLiteral("• ") + question)}));
        doc.paragraphs.push_back(
            paragraph({run(theme.teacher_label, true), run(QStringLiteral(" ") + theme.teacher_note)}));
        doc.paragraphs.push_back(paragraph({}));
    }
    return doc;
}

void write_example(Palettes& palettes, const UnitExample& example, const QString& out)
{
    RecordingNotifier notifier;
    SheetModel sheet(notifier);
    Builder b(palettes, sheet);
    Slider& cause = b.place(example.cause.library, example.cause.file, 60, 80, example.cause.start);
    Slider& effect = b.place(example.effect.library, example.effect.file, 560, 80, example.effect.start);
    const QString formula = example.formula;
    b.relate(
        PaletteGroupKind::SemiQuantitative, [&](Prototype& p) { return p.get_formula() == formula; },
        {{&cause}, {&effect}}, 320, 110, "the relation");
    const QString folder = QDir(out).filePath(example.unit);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    ModelNotepad notepad;
    ModelDocument document;
    document.title = example.name;
    document.notepad = &notepad;
    ModelSaveOptions options;
    options.write_xml_twin = false;
    const QString path = QDir(folder).filePath(example.name + QStringLiteral(".mdl"));
    const ModelSaveResult saved = save_model(sheet, document, ModelPaths::from_model_path(path), options);
    if (!saved.ok)
        throw std::runtime_error(path.toStdString() + ": " + saved.error.toStdString());
    const QString theme = QDir(folder).filePath(example.name + QStringLiteral(".prb"));
    if (const Status written = save_theme_file(theme, write_rtf(theme_document(example)), std::nullopt); !written)
        throw std::runtime_error(theme.toStdString() + ": " + written.message().toStdString());
    for (const auto& message : notifier.messages)
        QTextStream(stderr) << "make_unit_examples: " << message.text << '\n';
}

void write_examples(const QString& program_dir, const QString& out)
{
    QTemporaryDir data;
    if (!data.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    install_shipped_libraries(QDir(program_dir).filePath(QStringLiteral("libraries")), data.path());
    Palettes palettes;
    palettes.load(QDir(program_dir).filePath(QStringLiteral("objects")), data.path());
    for (const UnitExample& example : unit_examples())
        write_example(palettes, example, out);
}

} // namespace
} // namespace tessary

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 3) {
        err << "usage: make_unit_examples PROGRAM_DIR EXAMPLES_FOLDER\n";
        return 2;
    }
    try {
        tessary::write_examples(app.arguments().at(1), app.arguments().at(2));
    } catch (const std::exception& e) {
        err << "make_unit_examples: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
