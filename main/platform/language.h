#pragma once
// Every text a user sees comes from the language file of the chosen
// language: text(section, key), with the key itself when it is missing.

#include <QString>

namespace tessary {

// Looks up `key` in `section` of the current language file.
QString text(const QString& section, const QString& key);

// Shorthand for the main section "Tessary".
inline QString text(const QString& key)
{
    return text(QStringLiteral("Tessary"), key);
}

}  // namespace tessary
