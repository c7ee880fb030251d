/*
 * Prints a text description of one model: it parses the arguments, loads the model, fills a header
 * with what the sheet itself does not supply, and writes the lines describe_model returns.
 */
#include "cli/cli_context.h"
#include "cli/cli_options.h"
#include "cli/commands.h"

#include "documents/model_description.h"

namespace tessary::cli {

int info_command(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const ParseResult parsed = parse_arguments(arguments, model_options(), 1, 1);
    if (!parsed.arguments)
        return fail(err, QStringLiteral("info"), parsed.error);
    const ParsedArguments& a = *parsed.arguments;
    const QString path = a.positional.at(0);
    const auto loaded = load_model(a, err);
    // No fail() here: load_model was given the error stream.
    if (!loaded)
        return 1;
    // The notepad texts and background path are kept beside the sheet, so they travel in the
    // header.
    ModelDescriptionHeader header;
    header.path = path;
    header.format = loaded->result.format;
    header.background_path = loaded->document.background_path;
    header.notepad = loaded->notepad.texts();
    for (const QString& line : describe_model(*loaded->sheet, header))
        out << line << '\n';
    out.flush();
    return 0;
}

} // namespace tessary::cli
