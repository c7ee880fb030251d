/*
 * Holds the help text as one constant string. The dispatcher prints it to standard output with
 * status 0 when help is asked for, and to standard error with status 1 when no command is given.
 */
#include "cli/commands.h"

namespace tessary::cli {

// The figures here are copies, not taken from the code that applies them, so a change there must
// be repeated by hand. The range 2..10000 is checked in run_command, which also makes the
// resolution the default for --steps; port 5300 is the fallback in GrapherStream::connect. The
// default resolution of 120 belongs to the engine.
QString usage_text()
{
    // The compiler joins the adjacent pieces into one literal, so each piece needs its own newline
    // escape or two lines run together. The text ends with a newline and callers add none. It has
    // no placeholders and is not passed through arg(), so what stands here is printed as it is. A
    // new command needs an entry here as well as a branch in the dispatcher.
    return QStringLiteral("usage: tessary-cli COMMAND ARGUMENTS\n"
                          "\n"
                          "  tessary-cli info MODEL.mdl [--objects DIR] [--libraries DIR]\n"
                          "      Prints the model as read: its format version, every object (id,\n"
                          "      source, position, text, sliders with attribute, position, lock,\n"
                          "      role, start, minimum, maximum and value), every relation (file id,\n"
                          "      name, kind, and the objects, sliders or relations its members are),\n"
                          "      and the lengths of the nine notepad texts.\n"
                          "\n"
                          "  tessary-cli run MODEL.mdl [--steps N] [--resolution R] [--csv FILE]\n"
                          "                  [--grapher] [--objects DIR] [--libraries DIR]\n"
                          "      Runs the model as Play does, without waiting between steps, and\n"
                          "      writes one CSV row per step: \"step\", then one column per slider\n"
                          "      that shows an attribute, headed \"object:attribute\", values with\n"
                          "      10 significant digits. --resolution sets the engine resolution\n"
                          "      (2..10000, default 120); --steps the number of rows (default: the\n"
                          "      resolution; more repeat the run). The rows go to FILE with --csv,\n"
                          "      else to standard output.\n"
                          "      --grapher shows the run in one graph window of the graph program\n"
                          "      (the first five sliders): a graph program that listens on\n"
                          "      TESSARY_PORT_GRAPHER (default 5300) and shares TESSARY_TOKEN is\n"
                          "      used, otherwise one is started. It is left running. Without --csv\n"
                          "      no rows are written then, and one line tells what was sent.\n"
                          "\n"
                          "  tessary-cli xml MODEL.mdl [OUT.xml] [--objects DIR] [--libraries DIR]\n"
                          "      Writes the model's XML twin to OUT.xml, by default beside the model\n"
                          "      with the extension \".xml\".\n"
                          "\n"
                          "  tessary-cli check STUDENT.mdl --reference MA.txt\n"
                          "      Judges a logical model against a teacher's reference rule file.\n"
                          "\n"
                          "  --objects DIR     the plug-ins (default: \"objects\" beside tessary-cli)\n"
                          "  --libraries DIR   the entity libraries: a data folder holding\n"
                          "                    \"ActiveLibraries\", or that folder itself (default:\n"
                          "                    the data folder of tessary's settings)\n"
                          "\n"
                          "Errors are written to standard error as one line naming the file and\n"
                          "what is wrong; the exit status is then 1, otherwise 0.\n");
}

} // namespace tessary::cli
