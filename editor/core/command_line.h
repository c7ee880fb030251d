#pragma once
// The editor's command line: "tessary" N ["lib"] when the main program
// starts it, nothing when it runs alone, or an entity file to open.

#include <QString>
#include <QStringList>

namespace formwright {

class EditorConfig;

struct CommandLine {
    bool linked = false; // started by the main program
    QString language_file; // bare file name; empty: the built-in captions
    bool open_library_manager = false;
    QString file_to_open;
    // "--try": start a trial of the opened file once the window is shown.
    bool start_trial = false;
};

// `arguments` without the program name.
CommandLine parse_command_line(const QStringList& arguments, const EditorConfig& config);

} // namespace formwright
