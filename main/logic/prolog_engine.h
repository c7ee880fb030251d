#pragma once
// The embedded SWI-Prolog engine that judges the rules of logical modelling.
// It starts once, from the saved state of our reasoning program in the
// program's "pl" folder, and lives until the process ends.
#include "platform/status.h"

#include <QString>

#include <memory>

namespace tessary {

// What the reasoning program said about a rule file.
struct PrologAnswer {
    QString text;
    bool error = false; // text is "PlException " + Prolog's message
};

// Judges a rule file; the engine in the program, a fake in tests.
class RuleJudge {
public:
    virtual ~RuleJudge() = default;
    virtual PrologAnswer judge(const QString& rule_file) = 0;
};

class PrologEngine final : public RuleJudge {
public:
    // Starts the engine from the saved state at `state_path` (an absolute
    // path); null when the state is missing or the engine does not start,
    // with the reason in `error`. May succeed only once per process.
    static std::unique_ptr<PrologEngine> start(
        const QString& program_path, const QString& state_path, int language, QString* error);

    // Stops the engine and gives back its memory; it cannot start again.
    ~PrologEngine() override;
    PrologEngine(const PrologEngine&) = delete;
    PrologEngine& operator=(const PrologEngine&) = delete;

    // The user's language: 1 Greek, 2 English, 3 French, 4 Portuguese.
    void set_language(int language);

    // Queries user:start(File, Answer).
    PrologAnswer judge(const QString& rule_file) override;

private:
    PrologEngine() = default;
};

// The saved state beside the program: <program folder>/pl/tessary_code.qlf.
QString prolog_state_path(const QString& program_folder);

// Start-up of the program from the saved state beside it; when the engine
// does not start, the Status says why (for the log) and the program goes on
// without Test.
Expected<std::unique_ptr<PrologEngine>> init_prolog(
    const QString& program_path, const QString& program_folder, int language);

} // namespace tessary
