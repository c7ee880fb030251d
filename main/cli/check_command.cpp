#include "cli/check_command.h"

namespace tessary::cli {

int check_command(const QStringList& /*arguments*/, QTextStream& /*out*/, QTextStream& err)
{
    err << "tessary-cli check: not available in this build\n";
    return 1;
}

} // namespace tessary::cli
