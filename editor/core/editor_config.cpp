/*
 * Each call loads the ini file at the stored path afresh, so a change on disk shows at the next
 * read, and add_recent_file saves only after all four slots have been written.
 */
#include "editor/core/editor_config.h"

#include "platform/ini_file.h"

namespace formwright {

namespace {
const QString languages = QStringLiteral("languages");
const QString recent = QStringLiteral("recused");
} // namespace

EditorConfig::EditorConfig(QString path)
    : path_(std::move(path))
{
}

QString EditorConfig::default_language() const
{
    return tessary::IniFile::load(path_).read_string(languages, QStringLiteral("def"), QStringLiteral("english2.txt"));
}

QString EditorConfig::language(int number) const
{
    return tessary::IniFile::load(path_).read_string(languages, QString::number(number), QStringLiteral("2"));
}

QStringList EditorConfig::recent_files() const
{
    const tessary::IniFile file = tessary::IniFile::load(path_);
    QStringList files;
    for (int i = 1; i <= max_recent_files; ++i)
        files << file.read_string(recent, QString::number(i), {});
    return files;
}

bool EditorConfig::add_recent_file(const QString& path)
{
    tessary::IniFile file = tessary::IniFile::load(path_);
    QStringList files;
    for (int i = 1; i <= max_recent_files; ++i)
        files << file.read_string(recent, QString::number(i), {});
    if (files.first() == path)
        return true;
    // The list is now five long and only the first four are written below: A, B, C, D with E added
    // is stored as E, A, B, C.
    files.prepend(path);
    for (int i = 1; i <= max_recent_files; ++i)
        if (!file.write_string(recent, QString::number(i), files[i - 1]))
            return false;
    return file.save();
}

} // namespace formwright
