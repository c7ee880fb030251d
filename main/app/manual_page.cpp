#include "app/manual_page.h"

#include "platform/language.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tessary {

QString manual_language_code(int language_index)
{
    switch (language_index) {
    case greek:
        return QStringLiteral("el");
    case french:
        return QStringLiteral("fr");
    case portuguese:
        return QStringLiteral("pt");
    default:
        return QStringLiteral("en");
    }
}

QString manual_page(const QString& program_dir, int language_index, const QString& chapter)
{
    const QDir program(program_dir);
    const QString manual = QStringLiteral("docs/manual/%1/%2");
    const QStringList candidates{
        program.filePath(manual.arg(manual_language_code(language_index), chapter)),
        program.filePath(manual.arg(QStringLiteral("en"), chapter)),
        program.filePath(QStringLiteral("docs/help/model-window.html")),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QFileInfo(candidates.last()).absoluteFilePath();
}

} // namespace tessary
