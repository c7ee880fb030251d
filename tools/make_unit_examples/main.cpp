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

#include "example_builder/example_builder.h"

#include "unit_examples.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace tessary {
namespace {

using examples::Builder;
using examples::stored_source;

// Text size is counted in half points, so the default of 22 prints at 11 points and the 28 used
// for titles at 14.
RichRun run(const QString& text, bool bold = false, int half_points = 22)
{
    RichRun r;
    r.text = text;
    r.bold = bold;
    r.half_points = half_points;
    r.family = QStringLiteral("Arial");
    // Bold also means blue here: titles and the teacher's label get the colour, while other runs
    // keep the default of RichRun.
    if (bold)
        r.colour = RgbColour{0, 0, 160};
    return r;
}

// Takes the runs by value and moves them in. An empty list is valid and gives a paragraph without
// text, which theme_document uses as a spacer.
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
        // Label and note are two runs of one paragraph, so they share a line. The space belongs to
        // the plain run, as the labels end with their colon.
        doc.paragraphs.push_back(
            paragraph({run(theme.teacher_label, true), run(QStringLiteral(" ") + theme.teacher_note)}));
        doc.paragraphs.push_back(paragraph({}));
    }
    return doc;
}

// Builds one example on a sheet of its own, so nothing placed for one model reaches the next; only
// the palettes are shared between calls.
void write_example(Palettes& palettes, const UnitExample& example, const QString& out)
{
    RecordingNotifier notifier;
    SheetModel sheet(notifier);
    Builder b(palettes, sheet);
    Slider& cause = b.place(example.cause.library, example.cause.file, 60, 80, example.cause.start);
    Slider& effect = b.place(example.effect.library, example.effect.file, 560, 80, example.effect.start);
    const QString formula = example.formula;
    // The relation is picked by exact comparison of its formula text, so another spelling of the
    // same formula does not match. The cause group comes before the effect group, and no third
    // group supplies the constant.
    b.relate(
        PaletteGroupKind::SemiQuantitative, [&](Prototype& p) { return p.get_formula() == formula; },
        {{&cause}, {&effect}}, 320, 110, "the relation");
    const QString folder = QDir(out).filePath(example.unit);
    // mkpath also succeeds when the folder exists, which lets several examples share a unit.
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
    // A failed save throws before the theme is written. If the theme fails instead, the model file
    // already saved stays on disk.
    if (!saved.ok)
        throw std::runtime_error(path.toStdString() + ": " + saved.error.toStdString());
    const QString theme = QDir(folder).filePath(example.name + QStringLiteral(".prb"));
    if (const Status written = save_theme_file(theme, write_rtf(theme_document(example)), std::nullopt); !written)
        throw std::runtime_error(theme.toStdString() + ": " + written.message().toStdString());
    for (const auto& message : notifier.messages)
        QTextStream(stderr) << "make_unit_examples: " << message.text << '\n';
}

// The libraries are installed into the temporary folder before the palettes load with that same
// path. QTemporaryDir deletes the folder on leaving, also after an exception. The first example
// that throws ends the loop, and files from earlier ones remain.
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
    return tessary::examples::run_generator(
        argc, argv, "make_unit_examples", "PROGRAM_DIR EXAMPLES_FOLDER", tessary::write_examples);
}
