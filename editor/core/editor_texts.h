#pragma once
// The editor's own texts: section "frmeditor" of its language file, one text
// per decimal key. A key the file lacks reads "{unknown}".

#include <QHash>
#include <QString>

namespace formwright {

class EditorTexts {
public:
    // Reads `path`; false (and every key "{unknown}") when it cannot be read.
    bool load(const QString& path);
    QString text(int key) const;
    const QString& path() const { return path_; }

private:
    QString path_;
    QHash<int, QString> texts_;
};

// The language file names of the four languages, by index 1..4; empty for
// any other index.
QString language_file_name(int index);

} // namespace formwright
