/*
 * Writes a model's XML twin, to the path given or to one derived from the model's path, and prints
 * where it went. The target is settled and checked before the model is loaded, so a bad one costs
 * no work.
 */
#include "cli/cli_context.h"
#include "cli/cli_options.h"
#include "cli/commands.h"

#include "documents/model_binding.h"
#include "documents/model_xml_twin.h"

#include <QDate>
#include <QFileInfo>

namespace tessary::cli {

int xml_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParseResult parsed = parse_arguments(arguments, model_options(), 1, 2);
    if (!parsed.arguments)
        return fail(err, QStringLiteral("xml"), parsed.error);
    const ParsedArguments& a = *parsed.arguments;
    const QString path = a.positional.at(0);
    const QString target = a.positional.size() > 1 ? a.positional.at(1) : ModelPaths::from_model_path(path).xml_twin();
    // Absolute paths are compared, so in the folder /work the names "m.mdl" and "/work/m.mdl"
    // count as the same file.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return fail(err, target, QStringLiteral("the XML twin would replace the model itself"));

    const auto loaded = load_model(a, err);
    if (!loaded)
        return 1;
    CapturedModel captured = capture_model(*loaded->sheet, loaded->document.background_path);
    // The notepad is kept beside the sheet, so capture_model cannot supply it; it has to be added
    // before writing.
    captured.records.notepad = loaded->notepad.texts();
    // Empty when the variable is not set; the twin is written all the same.
    const QString user = qEnvironmentVariable("USER");
    // Written in pieces as a save writes it: a large model's twin is never
    // held whole.
    if (!write_model_xml_twin(target, captured.records, QDate::currentDate(), user, QFileInfo(path).completeBaseName()))
        return fail(err, target, QStringLiteral("cannot write the XML twin"));
    out << target << '\n';
    out.flush();
    return 0;
}

} // namespace tessary::cli
