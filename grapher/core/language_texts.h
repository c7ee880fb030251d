#pragma once
// The texts of the graph windows, from grapher's own language files
// (UTF-8, INI form, section "frmGraph", keys "1" … "83").

#include <QString>

#include <map>

namespace grapher {

class LanguageTexts {
public:
    // Reads `path`; false (and no texts) when it cannot be read.
    bool load(const QString& path);
    // The text of `key`, or "{unknown}".
    QString text(int key) const;
    bool empty() const { return texts_.empty(); }

    // The file of the language number the main program starts us with
    // (1 Greek, 2 English, 3 French, 4 Portuguese); empty for others.
    static QString file_for_language(int number);

private:
    std::map<int, QString> texts_;
};

} // namespace grapher
