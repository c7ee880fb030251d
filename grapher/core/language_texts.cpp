/*
 * Reads numbered texts from one section of an INI-like file into a map and looks them up by
 * number. load() empties the map first, so a failed load leaves no texts from an earlier language.
 */
#include "grapher/core/language_texts.h"

#include <QFile>
#include <QStringList>

namespace grapher {

bool LanguageTexts::load(const QString& path)
{
    texts_.clear();
    QFile file(path);
    // Our language files are small: refuse anything that is not.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    bool in_section = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header switches reading off again.
            in_section = line.compare(QStringLiteral("[frmGraph]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!in_section || line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        auto equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and lines with nothing before it (0).
        if (equals < 1)
            continue;
        bool ok = false;
        // Only the first "=" splits: "12 = a=b" gives key 12 and "a=b". Non-numeric keys are
        // dropped, and a repeated key keeps its last text.
        int key = line.left(equals).trimmed().toInt(&ok);
        if (ok)
            texts_[key] = line.mid(equals + 1).trimmed();
    }
    return true;
}

QString LanguageTexts::text(int key) const
{
    auto it = texts_.find(key);
    return it == texts_.end() ? QStringLiteral("{unknown}") : it->second;
}

QString LanguageTexts::file_for_language(int number)
{
    switch (number) {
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

} // namespace grapher
