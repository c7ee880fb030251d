// `tessary-cli check` as a teacher runs it over a class: the committed
// examples judged against their reference, and the errors and refusals
// with their exit statuses.

#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "test_paths.h"

namespace tessary {
namespace {

// Starts the built tessary-cli as a separate process and compares its exit status, its two output
// streams and the files it leaves behind with what a teacher should see. The fixture gives a test
// its own temporary folder and installs the sample libraries there; `check` composes a command
// line and hands it to `run`, which redirects the home folders into that folder. Models are either
// committed examples or sheets built in this process with `place` and `relate` and written by
// `save_model_with`. The tests expect status 0 for a judged model, 1 when something could not be
// read or judged, and 2 for a refused rule.
const QString program = QStringLiteral(TESSARY_PROGRAM_DIR "/tessary-cli");
const QString examples = QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic");

// A status of -1 means that the program did not end normally, because it crashed or overran the
// time limit. It equals none of the statuses the tests expect, so such a run cannot pass as a
// verdict.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

class CheckProgram : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so an unbuilt program gives one
    // clear message instead of a failure in line after line.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(program)) << "tessary-cli is not built";
        ASSERT_TRUE(temp.isValid());
        // A data folder with the sample libraries the examples use.
        data_dir = temp.filePath(QStringLiteral("data"));
        const QStringList installed
            = install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data_dir);
        // Physics must be there before any sheet is built, since the models made by `place` take
        // their lamps from it.
        ASSERT_TRUE(installed.contains(QStringLiteral("Ecology")) && installed.contains(QStringLiteral("Physics")));
    }

    // Runs `tessary-cli check MODEL --reference REFERENCE --libraries DATA`
    // with its own home, so that the private folder is the test's.
    Outcome check(const QString& model, const QString& reference, bool with_libraries = true)
    {
        QStringList arguments{QStringLiteral("check"), model};
        // A null string leaves the option out altogether, which is how the case without a
        // reference is made. An empty string that is not null would still be passed as an empty
        // argument.
        if (!reference.isNull())
            arguments << QStringLiteral("--reference") << reference;
        // Without this option the program has to settle by itself which data folder to use,
        // starting from the home folders set in `run`.
        if (with_libraries)
            arguments << QStringLiteral("--libraries") << data_dir;
        return run(arguments);
    }

    Outcome run(const QStringList& arguments)
    {
        QProcess process;
        // The system environment is the starting point, so that settings the program may need to
        // start, such as library paths, survive; the entries below then replace single values.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), temp.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("share")));
        // In sanitizer builds the report of suppressed engine blocks would
        // otherwise follow the one error line.
        const QString lsan = environment.value(QStringLiteral("LSAN_OPTIONS"));
        // Options already set are kept and the new one is joined with a colon: "verbosity=1"
        // becomes "verbosity=1:print_suppressions=0", while an unset variable becomes just
        // "print_suppressions=0". Extra lines on standard error would break the tests that count
        // exactly one.
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
            lsan + (lsan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("print_suppressions=0"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Outcome outcome;
        // The wait is false after a minute and also when the program could not be started. Either
        // way the outcome goes back with status -1 and empty texts. The second wait lets the
        // killed process end before the QProcess object is destroyed.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to
        // -1 rather than to whatever code is left.
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    // A pupil's model built here and saved; `build` places what it wants.
    QString save_model_with(const QString& name, const std::function<void(SheetModel&, Palettes&)>& build)
    {
        // The notifier and the palettes are declared before the sheet and are therefore destroyed
        // after it. The sheet is given a reference to the one and prototypes found through the
        // other, so this order should stay.
        RecordingNotifier notifier;
        Palettes palettes;
        palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), data_dir);
        SheetModel sheet(notifier);
        // The callback must have finished placing objects and relations before the save below,
        // because the file is the one thing handed to the program.
        build(sheet, palettes);
        ModelNotepad notepad;
        ModelDocument document;
        document.title = name;
        // The document holds a plain pointer to this local notepad, which therefore has to live
        // until `save_model` has returned.
        document.notepad = &notepad;
        ModelSaveOptions options;
        options.write_xml_twin = false;
        const QString path = temp.filePath(name + QStringLiteral(".mdl"));
        const ModelSaveResult saved = save_model(sheet, document, ModelPaths::from_model_path(path), options);
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // recorded here and the path is returned regardless.
        EXPECT_TRUE(saved.ok) << saved.error.toStdString();
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so each has its own folder, removed
    // with its contents when the fixture is destroyed.
    QTemporaryDir temp;
    QString data_dir;
};

TEST_F(CheckProgram, WithoutLibrariesTheShippedOnesAreInstalledAsAtFirstStart)
{
    // The last argument keeps `--libraries` off the command line.
    const Outcome outcome
        = check(examples + QStringLiteral("/class/right.mdl"), examples + QStringLiteral("/MA.txt"), false);
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    QDirIterator found(temp.path(), {QStringLiteral("Weather.mof")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext()) << "no library was installed in the user's data folder";
    EXPECT_TRUE(found.next().contains(QStringLiteral("/ActiveLibraries/Ecology/")));
}

TEST_F(CheckProgram, ClassExamplesGetTheirVerdicts)
{
    struct Case {
        const char* model;
        const char* verdict; // the reasoning program's opening sentence
    };
    // The pupil's wrong rule stands in the same table as the right ones because it too must end
    // with status 0: the status tells that the model was judged, and the verdict is read from the
    // text.
    const Case cases[] = {
        {"class/right.mdl", "Well done! Your rule is equivalent to the rule of the reference model."},
        {"class/wrong.mdl", "Your rule differs from the rule of the reference model."},
        {"teacher.mdl", "Well done! Your rule is equivalent to the rule of the reference model."},
    };
    for (const Case& c : cases) {
        // The cases share the same checks, so the trace adds the model's name to a failure that
        // would otherwise show just the line.
        SCOPED_TRACE(c.model);
        const QString model = examples + QLatin1Char('/') + QString::fromLatin1(c.model);
        const Outcome o = check(model, examples + QStringLiteral("/MA.txt"));
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
        // Just the start of the line is compared, because a differing rule has its wrong
        // conclusion reported after the opening sentence.
        EXPECT_TRUE(o.out.startsWith(model + QStringLiteral(": ") + QString::fromLatin1(c.verdict)))
            << o.out.toStdString();
        // One model gives one line, including its line feed. A verdict of several sentences must
        // therefore not be broken over lines.
        EXPECT_EQ(o.out.count(QLatin1Char('\n')), 1);
    }
}

TEST_F(CheckProgram, WrongConclusionIsNamed)
{
    const Outcome o = check(examples + QStringLiteral("/class/wrong.mdl"), examples + QStringLiteral("/MA.txt"));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("you conclude Lamp 2 (Switch) = off"))) << o.out.toStdString();
}

TEST_F(CheckProgram, RuleFilesStayInThePrivateFolderAndGo)
{
    const Outcome o = check(examples + QStringLiteral("/class/right.mdl"), examples + QStringLiteral("/MA.txt"));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    // Nothing is written beside the program or the models.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(TESSARY_PROGRAM_DIR "/pl/prolog.txt")));
    EXPECT_FALSE(QFileInfo::exists(examples + QStringLiteral("/class/prolog.txt")));
    // The private folder is the user's alone, and the check's own rule
    // file went with it.
    QString folder;
    // The folder is searched for by its name "pl" anywhere below the redirected data home, so the
    // test does not depend on the folders in between.
    for (QDirIterator it(
             temp.filePath(QStringLiteral("share")), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString dir = it.next();
        if (QFileInfo(dir).fileName() == QStringLiteral("pl"))
            folder = dir;
    }
    ASSERT_FALSE(folder.isEmpty());
    // The mask keeps the six group and other bits, and none of them may be set. The owner's own
    // bits are left out of the comparison.
    EXPECT_EQ(QFileInfo(folder).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther | QFileDevice::ExeOther),
        QFileDevice::Permissions{});
    // The folder itself stays and must be empty after the run. On a failure the message lists what
    // was left in it.
    EXPECT_TRUE(QDir(folder).isEmpty()) << QDir(folder).entryList().join(' ').toStdString();
}

TEST_F(CheckProgram, ErrorsAreOneLineNamingTheFile)
{
    const QString right = examples + QStringLiteral("/class/right.mdl");
    const QString reference = examples + QStringLiteral("/MA.txt");
    struct Case {
        const char* what;
        QString model;
        QString reference;
        QString named; // the file the error line names
        const char* problem;
    };
    // Here even the folder "nowhere" does not exist, so the message has to cope with an absent
    // path as well as an absent file.
    const QString missing_reference = temp.filePath(QStringLiteral("nowhere/MA.txt"));
    const QString missing_model = temp.filePath(QStringLiteral("nobody.mdl"));
    // Each row spoils one thing and leaves the other argument valid, so the problem named can have
    // one cause only. The two files are also swapped for one another: a rule file given as the
    // model, and a model given as the reference. With no reference the line names the command
    // "check", as there is no file to name.
    const Case cases[] = {
        {"missing reference", right, missing_reference, missing_reference, "no such reference file"},
        {"missing model", missing_model, reference, missing_model, "no such file"},
        {"no reference given", right, QString(), QStringLiteral("check"), "--reference"},
        {"reference folder", right, examples, examples, "not a readable file"},
        {"model that is not a model", reference, reference, reference, "not a model file"},
        {"reference that is not a rule file", right, examples + QStringLiteral("/teacher.mdl"),
            examples + QStringLiteral("/teacher.mdl"), "not a reference rule file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = check(c.model, c.reference);
        EXPECT_EQ(o.status, 1);
        // Nothing may reach standard output on an error, so whoever collects verdicts from there
        // never takes an error for one.
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_EQ(o.err.count(QLatin1Char('\n')), 1) << o.err.toStdString();
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("tessary-cli: ") + c.named)) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.problem))) << o.err.toStdString();
    }
}

// Places a library entity with a slider on its first attribute at `value`.
Slider& place(SheetModel& sheet, Palettes& palettes, const char* library, const char* file, int value)
{
    // Both placeholders are filled in one call, giving for example
    // "ActiveLibraries/Physics/Lamp.mof", the path under which the entity is looked up.
    Prototype* prototype = palettes.find_library_entity(
        QStringLiteral("ActiveLibraries/%1/%2").arg(QString::fromLatin1(library), QString::fromLatin1(file)));
    EXPECT_NE(prototype, nullptr) << file;
    SheetObject& object = sheet.add_object(prototype);
    Slider* slider = object.add_slider(0);
    EXPECT_NE(slider, nullptr);
    slider->set_slider_pos(value, false);
    // Callers take the address of this slider for a relation member, so it must be the sheet's own
    // slider and not a copy.
    return *slider;
}

// Finds the logical relation by its keyword, adds it to the sheet and attaches the members in the
// order given. It does not demand a full set: "and" with a single member stays half attached,
// which two tests rely on.
SheetRelation& relate(SheetModel& sheet, Palettes& palettes, const char* keyword, std::vector<RelationMember> members)
{
    Prototype* prototype = nullptr;
    const ObjectList& logical = *palettes.group(PaletteGroupKind::Logical);
    // The search runs to the end of the group without a break, so if two prototypes had the same
    // formula the last one would be used.
    for (int i = 0; i < logical.count(); ++i) {
        if (logical.get(i)->get_formula() == QLatin1String(keyword))
            prototype = logical.get(i);
    }
    EXPECT_NE(prototype, nullptr) << keyword;
    SheetRelation& relation = sheet.add_relation(prototype);
    for (const RelationMember& member : members)
        EXPECT_EQ(sheet.attach(relation, member), AttachOutcome::Attached) << keyword;
    return relation;
}

TEST_F(CheckProgram, RefusedRulesExitWithTwo)
{
    // The expected messages are looked up in this process, in the language folder beside the
    // program, so the test need not repeat their wording.
    auto english = std::make_shared<Language>(QStringLiteral(TESSARY_PROGRAM_DIR "/lang"), nullptr);
    english->set_language(Language::file_name_of(tessary::english)); // false: no settings to keep it in
    set_current_language(english);
    // Getting the key itself back would mean that the message was not found, and the comparisons
    // below would then look for "Msg44" instead of its text.
    ASSERT_NE(text(QStringLiteral("Msg44")), QStringLiteral("Msg44"));

    struct Case {
        const char* name;
        const char* key; // the message the rule is refused with
        std::function<void(SheetModel&, Palettes&)> build;
    };
    const Case cases[] = {
        {"no_then", "Msg44",
            [](SheetModel& s, Palettes& p) { relate(s, p, "IF", {{&place(s, p, "Physics", "Lamp.mof", 1)}}); }},
        {"two_ifs", "Msg43",
            [](SheetModel& s, Palettes& p) {
                // Each `place` adds a lamp of its own, so this sheet has three lamps, at 1, 0 and
                // 1, and two IF relations competing for one rule.
                relate(s, p, "IF", {{&place(s, p, "Physics", "Lamp.mof", 1)}});
                relate(s, p, "IF", {{&place(s, p, "Physics", "Lamp.mof", 0)}});
                relate(s, p, "THEN", {{&place(s, p, "Physics", "Lamp.mof", 1)}});
            }},
        {"half_attached_and", "RuleUnattached",
            [](SheetModel& s, Palettes& p) {
                SheetRelation& half = relate(s, p, "and", {{&place(s, p, "Physics", "Lamp.mof", 1)}});
                // The first two fields of the member stay null and the third is the relation, so
                // IF hangs on the half attached "and" and not on a slider. That makes the
                // incomplete relation part of the rule.
                relate(s, p, "IF", {{nullptr, nullptr, &half}});
                relate(s, p, "THEN", {{&place(s, p, "Physics", "Lamp.mof", 1)}});
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString model = save_model_with(QString::fromLatin1(c.name), c.build);
        const Outcome o = check(model, examples + QStringLiteral("/MA.txt"));
        EXPECT_EQ(o.status, 2) << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_EQ(o.err.count(QLatin1Char('\n')), 1) << o.err.toStdString();
        // The line is compared up to the end of the message text: program name, model path, then
        // the refusal, with a colon and a space between them.
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("tessary-cli: ") + model + QStringLiteral(": ")
            + text(QStringLiteral("Tessary"), QString::fromLatin1(c.key))))
            << o.err.toStdString();
    }
}

// Gives an empty array when the file cannot be opened, so a caller cannot tell that from an empty
// file; the checks on the contents have to catch it.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, as the pupils' folders do not exist yet. The file is closed
// when `file` goes out of scope, so the bytes are written before the program starts. A failed
// ASSERT leaves this function, not the calling test.
void write_all(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(CheckProgram, AWholeClassIsJudgedWithOneVerdictPerModelASummaryAndACsv)
{
    // The layout matters: the folder directly below this root is expected as the user in the CSV
    // file, so "pupils/anna/Logic/right.mdl" belongs to "anna".
    const QString root = temp.filePath(QStringLiteral("school/pupils"));
    const QString right = root + QStringLiteral("/anna/Logic/right.mdl");
    const QString wrong = root + QStringLiteral("/bill/Logic/wrong.mdl");
    const QString broken = root + QStringLiteral("/carl/Logic/broken.mdl");
    write_all(right, read_all(examples + QStringLiteral("/class/right.mdl")));
    write_all(wrong, read_all(examples + QStringLiteral("/class/wrong.mdl")));
    write_all(broken, QByteArray("not a model at all"));
    // The teacher's editor left the last line without its line feed.
    QByteArray reference = read_all(examples + QStringLiteral("/MA.txt"));
    // Removes both characters in any mixture, so an ending of "\r\n" goes completely and the last
    // rule has no line end at all.
    while (reference.endsWith('\n') || reference.endsWith('\r'))
        reference.chop(1);
    const QString reference_path = temp.filePath(QStringLiteral("MA.txt"));
    write_all(reference_path, reference);
    const QString csv = temp.filePath(QStringLiteral("grades.csv"));

    // The folder takes the place of the model file. `run` is called directly because `check` has
    // no parameter for the CSV file.
    const Outcome o = run({QStringLiteral("check"), root, QStringLiteral("--reference"), reference_path,
        QStringLiteral("--libraries"), data_dir, QStringLiteral("--csv"), csv});
    // One model that cannot be judged sets the status for the whole class, yet the other verdicts
    // must still be printed.
    EXPECT_EQ(o.status, 1) << "the damaged model was not judged";
    const QStringList lines = o.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two verdicts and the summary make three lines; the damaged model appears on standard error
    // instead. The counts in the summary must add up: 1 + 1 + 0 + 1 = 3.
    ASSERT_EQ(lines.size(), 3) << o.out.toStdString() << o.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(right + QStringLiteral(": Well done!"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(wrong + QStringLiteral(": Your rule differs"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("3 models: 1 equivalent, 1 differ, 0 refused, 1 not judged"));
    EXPECT_EQ(o.err.count(QLatin1Char('\n')), 1) << o.err.toStdString();
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("tessary-cli: ") + broken)) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("PlException")));

    const QStringList rows = QString::fromUtf8(read_all(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header row and three model rows, split at the CSV file's "\r\n" line ends. Unlike
    // standard output, the table also has a row for the damaged model.
    ASSERT_EQ(rows.size(), 4) << rows.join('|').toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("model,user,verdict,differing conclusion"));
    EXPECT_TRUE(rows[1].startsWith(right + QStringLiteral(",anna,equivalent,"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(wrong + QStringLiteral(",bill,differs,"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[2].contains(QStringLiteral("you conclude Lamp 2 (Switch) = off"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith(broken + QStringLiteral(",carl,error,"))) << rows[3].toStdString();
}

TEST_F(CheckProgram, ARelationStandingApartDoesNotStopTheCheck)
{
    // The same half attached "and" as in the refused case, but here IF and THEN hang on lamps of
    // their own and nothing joins the relation to them. Status 0 instead of 2 shows that it was
    // left out of the rule.
    const QString model = save_model_with(QStringLiteral("stray"), [](SheetModel& s, Palettes& p) {
        relate(s, p, "IF", {{&place(s, p, "Physics", "Lamp.mof", 1)}});
        relate(s, p, "THEN", {{&place(s, p, "Physics", "Lamp.mof", 1)}});
        // Half attached, and part of no rule.
        relate(s, p, "and", {{&place(s, p, "Physics", "Lamp.mof", 0)}});
    });
    const Outcome o = check(model, examples + QStringLiteral("/MA.txt"));
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    // Any verdict will do here; what counts is that one was given for this model.
    EXPECT_TRUE(o.out.startsWith(model + QStringLiteral(": "))) << o.out.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("not attached"))) << o.err.toStdString();
}

} // namespace
} // namespace tessary

int main(int argc, char* argv[])
{
    // The application object exists before the tests and outlives them, as Qt expects for the
    // processes and paths used in them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
