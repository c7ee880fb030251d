#pragma once
// "formwright.cfg": the language files by number and the recently used
// entity files (most recent first, four at most).

#include <QString>
#include <QStringList>

namespace formwright {

inline constexpr int max_recent_files = 4;

class EditorConfig {
public:
    explicit EditorConfig(QString path);

    const QString& path() const { return path_; }
    // Key "def" of "languages"; "english2.txt" when missing.
    QString default_language() const;
    // Key `number` of "languages"; "2" when missing.
    QString language(int number) const;

    // Keys "1".."4" of "recused"; empty keys included as empty strings.
    QStringList recent_files() const;
    // Puts `path` first unless it already is; the old fourth is dropped.
    bool add_recent_file(const QString& path);

private:
    QString path_;
};

} // namespace formwright
