#pragma once
// `tessary-cli check MODEL.mdl... | FOLDER --reference REF.mdl`: compares
// pupils' models of modelling mode 1 with a teacher's reference model, in
// structure and behaviour, and prints one verdict per model.

#include "cli/cli_options.h"

#include <QString>
#include <QTextStream>

namespace tessary::cli {

// Whether the reference a check names is a model (".mdl") rather than a
// rule file.
bool is_reference_model_path(const QString& reference);

// `arguments` as check parsed them. Returns 0 when every model was
// judged, 1 on an error (one line on `err`).
int model_check_command(const ParsedArguments& arguments, QTextStream& out, QTextStream& err);

} // namespace tessary::cli
