#pragma once
// `tessary-cli check STUDENT.mdl --reference MA.txt`: judges a pupil's
// logical model against a teacher's reference file, as Test does in the
// main program, and prints the reasoning program's answer.

#include <QStringList>
#include <QTextStream>

namespace tessary::cli {

// `arguments` are those after "check". Returns the exit status: 0 judged,
// 2 the rule was refused, 1 an error (one line on `err`).
int check_command(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tessary::cli
