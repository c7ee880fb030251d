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

#include "example_builder/example_builder.h"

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
    return tessary::examples::run_generator(
        argc, argv, "make_model_examples", "PROGRAM_DIR OUTPUT_FOLDER", tessary::write_examples);
}
