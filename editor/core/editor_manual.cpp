/*
 * Finds the manual chapter by mapping the language file's name to a folder code, and turns to the
 * English folder when the chapter is not in that one.
 */
#include "editor/core/editor_manual.h"

#include "editor/core/editor_texts.h"

#include <QDir>
#include <QFileInfo>

namespace formwright {

QString manual_code_of(const QString& language_file)
{
    const QString name = QFileInfo(language_file).fileName();
    const char* codes[] = {"el", "en", "fr", "pt"};
    for (int i = 1; i <= 4; ++i) {
        // codes runs parallel to the indexes 1..4 of language_file_name: "French2.txt" matches
        // index 3 without regard to case and gives codes[2], "fr".
        if (!name.isEmpty() && name.compare(language_file_name(i), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(codes[i - 1]);
    }
    return QStringLiteral("en");
}

QString editor_manual_page(const QString& program_dir, const QString& language_file)
{
    const QDir program(program_dir);
    const QString manual = QStringLiteral("docs/manual/%1/%2");
    const QString chapter = QString::fromLatin1(editor_manual_chapter);
    const QString own = program.filePath(manual.arg(manual_code_of(language_file), chapter));
    if (QFileInfo(own).isFile())
        return QFileInfo(own).absoluteFilePath();
    return QFileInfo(program.filePath(manual.arg(QStringLiteral("en"), chapter))).absoluteFilePath();
}

} // namespace formwright
