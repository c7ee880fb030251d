#include "editor/core/command_line.h"

#include "editor/core/editor_config.h"
#include "editor/core/editor_texts.h"
#include "entities/safe_names.h"

namespace formwright {

CommandLine parse_command_line(const QStringList& arguments, const EditorConfig& config)
{
    CommandLine line;
    QStringList rest = arguments;
    if (rest.removeAll(QStringLiteral("--try")) > 0)
        line.start_trial = true;
    // An entity file anywhere on the line is opened; the rest keep their places.
    for (qsizetype i = rest.size() - 1; i >= 0; --i) {
        const QString& argument = rest[i];
        if (argument.endsWith(QLatin1String(".mof"), Qt::CaseInsensitive)
            || argument.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
            if (line.file_to_open.isEmpty())
                line.file_to_open = argument;
            rest.removeAt(i);
        }
    }
    if (rest.isEmpty()) {
        line.language_file = language_file_name(1);
        return line;
    }
    line.linked = true;
    const QString language = rest.size() > 1 ? rest[1].trimmed() : QString();
    if (language.isEmpty()) {
        line.language_file = config.default_language();
    } else {
        bool ok = false;
        line.language_file = language_file_name(language.toInt(&ok));
    }
    // A name from the settings file is taken only as a bare file name.
    if (!line.language_file.isEmpty() && !is_safe_file_name(line.language_file))
        line.language_file.clear();
    line.open_library_manager = rest.size() > 2 && rest[2].compare(QLatin1String("lib"), Qt::CaseInsensitive) == 0;
    return line;
}

} // namespace formwright
