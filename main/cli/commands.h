#pragma once
// The commands of tessary-cli. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 an error (one line on `err`).

#include <QStringList>
#include <QTextStream>

namespace tessary::cli {

// `tessary-cli info MODEL.mdl`: the model as read, in text.
int info_command(const QStringList& arguments, QTextStream& out, QTextStream& err);
// `tessary-cli run MODEL.mdl ...`: runs the model, one CSV row per step,
// or into a graph window of the graph program with --grapher.
int run_command(const QStringList& arguments, QTextStream& out, QTextStream& err);
// `tessary-cli sweep MODEL.mdl --vary "OBJECT:ATTRIBUTE=FROM:TO:N"`: runs
// the model once for each value; a CSV table with a column per run. Bad
// arguments exit with 2.
int sweep_command(const QStringList& arguments, QTextStream& out, QTextStream& err);
// `tessary-cli xml MODEL.mdl [OUT.xml]`: writes the model's XML twin.
int xml_command(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The text of --help.
QString usage_text();

} // namespace tessary::cli
