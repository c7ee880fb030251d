/*
 * Screens a saved state, boots Prolog from it and turns a rule file into an answer text.
 * init_prolog builds the state path and calls PrologEngine::start, which refuses a second start,
 * checks the file, fills the argument vector and calls PL_initialise under a temporary abort
 * handler. After that, set_language and judge each open a frame, fill two term references and run
 * one query. Prolog errors arrive as PlException and stop here: as a log line for the language
 * flag, as an error answer for a judgement.
 */
#include "logic/prolog_engine.h"

#include "logic/prolog_interface.h"
#include "platform/language.h"
#include "platform/log.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace tessary {

namespace {

// Set only after PL_initialise succeeds and not cleared by the destructor, so a failed start may
// be tried again but a stopped engine may not.
bool engine_started = false;

// PL_initialise keeps the argument vector, so it lives as long as the process.
std::vector<std::string>& argument_strings()
{
    static std::vector<std::string> strings;
    return strings;
}

std::vector<char*>& argument_vector()
{
    static std::vector<char*> vector;
    return vector;
}

// Reads from the highest byte down: the bytes 02 01 with size 2 give 0x0102. The caller makes sure
// that at + size lies inside the array.
quint32 little_endian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    return value;
}

// Prolog aborts the whole process on a state it cannot open, so the state is
// checked first: a script header followed by a ZIP archive whose central
// directory lists the compiled program.
bool saved_state_looks_sound(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    constexpr qsizetype end_record_size = 22;
    if (bytes.size() < end_record_size)
        return false;
    // The end record stands at the tail of a ZIP file, so the search runs backwards; an earlier
    // chance match in the data does not count.
    const qsizetype end = bytes.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + end_record_size > bytes.size())
        return false;
    const quint32 entries = little_endian(bytes, end + 10, 2);
    const quint32 directory_size = little_endian(bytes, end + 12, 4);
    const quint32 directory_offset = little_endian(bytes, end + 16, 4);
    // The sum is made in 64 bits because two 32-bit fields can wrap: 0xFFFFFFFF + 2 would become 1
    // and pass. The offset counts from the start of the file, script header included.
    if (entries == 0 || directory_offset > static_cast<quint64>(end)
        || static_cast<quint64>(directory_offset) + directory_size > static_cast<quint64>(end))
        return false;
    const QByteArray directory = bytes.mid(directory_offset, directory_size);
    return directory.startsWith(QByteArrayLiteral("PK\x01\x02")) && directory.contains("$prolog/state.qlf");
}

// A state that passes the check above and still cannot be loaded makes
// Prolog abort: end with the start-up failure status instead of a crash.
extern "C" void prolog_start_aborted(int)
{
    static const char message[] = "Init of Prolog failed!\n";
    // Only write and _Exit are used, since a signal handler may call nothing that allocates, locks
    // or runs destructors.
    [[maybe_unused]] const auto written = ::write(2, message, sizeof message - 1);
    std::_Exit(1);
}

class AbortGuard {
public:
    AbortGuard()
    {
        struct sigaction action { };
        action.sa_handler = prolog_start_aborted;
        sigemptyset(&action.sa_mask);
        sigaction(SIGABRT, &action, &previous_);
    }
    ~AbortGuard() { sigaction(SIGABRT, &previous_, nullptr); }
    AbortGuard(const AbortGuard&) = delete;
    AbortGuard& operator=(const AbortGuard&) = delete;

private:
    struct sigaction previous_ { };
};

} // namespace

std::unique_ptr<PrologEngine> PrologEngine::start(
    const QString& program_path, const QString& state_path, int language, QString* error)
{
    const auto fail = [&](const QString& reason) -> std::unique_ptr<PrologEngine> {
        if (error)
            *error = reason;
        trace(1, 0, "Prolog: %s", qPrintable(reason));
        return nullptr;
    };
    if (engine_started)
        return fail(QStringLiteral("the Prolog engine has already started"));
    const QFileInfo state(state_path);
    if (!state.isAbsolute() || !state.isFile() || !state.isReadable())
        return fail(QStringLiteral("no saved state at ") + state_path);
    if (!saved_state_looks_sound(state_path))
        return fail(QStringLiteral("not a Prolog saved state: ") + state_path);

    // Our own signal handling (Qt's, the sanitizers') stays in place, the
    // engine starts no threads of its own (every query runs on the user
    // interface thread), and no user initialisation file or add-on is read.
    auto& strings = argument_strings();
    strings = {program_path.toStdString(), "-x", state_path.toStdString(), "-f", "none", "-g", "true", "--no-signals",
        "--no-threads", "--no-packs"};
    auto& argv = argument_vector();
    argv.clear();
    // The pointers are taken once the strings are complete; changing the strings vector later
    // would leave argv dangling. The closing null is not part of the count given to Prolog.
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    {
        // The guard covers this one call, and its destructor puts the previous SIGABRT action back
        // on the failure return too.
        const AbortGuard guard;
        if (!PL_initialise(static_cast<int>(strings.size()), argv.data()))
            return fail(QStringLiteral("PL_initialise failed for ") + state_path);
    }
    engine_started = true;

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<PrologEngine> engine(new PrologEngine);
    engine->set_language(language);
    return engine;
}

PrologEngine::~PrologEngine()
{
    PL_cleanup(0);
}

void PrologEngine::set_language(int language)
{
    // An unknown language falls back to English: both 0 and 7 become 2.
    if (language < 1 || language > 4)
        language = 2;
    try {
        pl::Frame frame;
        frame.discard_at_end();
        const pl::TermRefs args(2);
        pl::put_atom(args[0], QStringLiteral("tessary_language"));
        pl::put_integer(args[1], language);
        pl::Query query("system", "set_prolog_flag", args, 2);
        query.next_solution();
    } catch (const pl::PlException& e) {
        trace(1, 0, "Prolog language flag: %s", qPrintable(e.message()));
    }
}

PrologAnswer PrologEngine::judge(const QString& rule_file)
{
    // Declared before the try block so that it outlives the query and the term references, which
    // must be gone before their frame is discarded.
    pl::Frame frame;
    frame.discard_at_end();
    try {
        const pl::TermRefs args(2);
        pl::put_atom(args[0], rule_file);
        pl::Query query("user", "start", args, 2);
        if (!query.next_solution())
            return {text(QStringLiteral("PrologNoAnswer")), false};
        // The answer is copied into a QString before the frame's end undoes the binding of
        // args[1]. A query without a solution is an ordinary answer, not an engine error.
        return {pl::term_text(args[1]), false};
    } catch (const pl::PlException& e) {
        return {QStringLiteral("PlException ") + e.message(), true};
    }
}

QString prolog_state_path(const QString& program_folder)
{
    // Made absolute because start refuses a relative path.
    return QFileInfo(program_folder + QStringLiteral("/pl/tessary_code.qlf")).absoluteFilePath();
}

Expected<std::unique_ptr<PrologEngine>> init_prolog(
    const QString& program_path, const QString& program_folder, int language)
{
    QString error;
    auto engine = PrologEngine::start(program_path, prolog_state_path(program_folder), language, &error);
    if (!engine)
        return Status::error(ErrorCode::Refused, QStringLiteral("Init of Prolog failed! ") + error);
    return engine;
}

} // namespace tessary
