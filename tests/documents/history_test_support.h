#pragma once
// Shared pieces of the history tests: a fixed clock, fixed language texts and
// a well-formedness check.

#include "documents/history_writer.h"
#include "platform/clock.h"

#include <QXmlStreamReader>

#include <map>

namespace tessary::testing {

inline QDateTime at(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Language texts fixed in the test so that golden files do not follow the
// language files.
inline QString fixed_text(const QString& section, const QString& key)
{
    static const std::map<QString, QString> texts{
        {QStringLiteral("Tessary/Date"), QStringLiteral("Date:")},
        {QStringLiteral("Tessary/User Actions"), QStringLiteral("User actions")},
        {QStringLiteral("History/Save Model"), QStringLiteral("Save model")},
        {QStringLiteral("History/Open Model"), QStringLiteral("Open model")},
        {QStringLiteral("History/Insert Object"), QStringLiteral("Insert object")},
        {QStringLiteral("History/Play"), QStringLiteral("Play")},
    };
    const auto found = texts.find(section + u'/' + key);
    return found == texts.end() ? key : found->second;
}

// The error text of the XML parser, empty when `document` is well-formed.
inline QString xml_error(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() + QStringLiteral(" at line ") + QString::number(reader.lineNumber())
                             : QString();
}

inline int count_of(const QByteArray& haystack, const QByteArray& needle)
{
    return static_cast<int>(haystack.count(needle));
}

} // namespace tessary::testing
