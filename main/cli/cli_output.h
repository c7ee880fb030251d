#pragma once
// The one error line of tessary-cli.

#include <QString>
#include <QTextStream>

namespace tessary::cli {

// "tessary-cli: <subject>: <what>" on one line; returns 1 (the exit status).
int fail(QTextStream& err, const QString& subject, const QString& what);

// A text that may hold line breaks, made one line.
QString one_line(QString text);

} // namespace tessary::cli
