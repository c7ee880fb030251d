/*
 * Loads the numbered texts of one language file into a hash for lookup by key, and maps language
 * indexes to file names.
 */
#include "editor/core/editor_texts.h"

#include "platform/ini_file.h"

#include <QFileInfo>

namespace formwright {

bool EditorTexts::load(const QString& path)
{
    // Cleared before the first test, so a failed load leaves no texts of the earlier language
    // behind.
    texts_.clear();
    path_ = path;
    if (!QFileInfo(path).isFile())
        return false;
    const tessary::IniFile file = tessary::IniFile::load(path);
    if (file.is_damaged())
        return false;
    for (const auto& [key, value] : file.section_entries(QStringLiteral("frmeditor"))) {
        bool ok = false;
        const int number = key.trimmed().toInt(&ok);
        // Keys that are not numbers are passed over; "7" and "07" are the same key 7, and the one
        // met first stays.
        if (ok && !texts_.contains(number))
            texts_.insert(number, value);
    }
    return true;
}

QString EditorTexts::text(int key) const
{
    return texts_.value(key, QStringLiteral("{unknown}"));
}

QString language_file_name(int index)
{
    switch (index) {
    case 1:
        return QStringLiteral("greek2.txt");
    case 2:
        return QStringLiteral("english2.txt");
    case 3:
        return QStringLiteral("french2.txt");
    case 4:
        return QStringLiteral("Portuguese2.txt");
    default:
        return {};
    }
}

} // namespace formwright
