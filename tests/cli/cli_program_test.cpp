// tessary-cli as a user runs it: models saved here, the program started with
// QProcess, its output, files and exit status checked.

#include "companions/companion_server.h"
#include "companions/graph_link.h"
#include "companions/graph_messages.h"
#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/notifier.h"
#include "platform/number_format.h"
#include "run/run_csv.h"
#include "run/run_rows.h"
#include "run/sheet_model.h"
#include "run/sweep.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tessary {
namespace {

// Saves one small model for each test, runs the info, run, xml and sweep commands of tessary-cli
// on it, and compares the results with what the same engine and sweep code give in this process.
// `build` joins two library entities by a parabola and notes their names, which later serve as
// expected text. `with_places` adds the object and library folders to a command, and `run` starts
// the program with redirected home folders. Expected values are worked out from the saved file
// opened again, so both sides start from the same bytes. Errors end with status 1, except mistakes
// in the sweep arguments, which end with 2.
const QString program = QStringLiteral(TESSARY_PROGRAM_DIR "/tessary-cli");
// Used both for the palettes in this process and for the program's `--objects`, so the two sides
// know the same relations.
const QString objects_dir = QStringLiteral(TESSARY_PROGRAM_DIR "/objects");

// The status is -1 after a crash, which no test expects.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Listening on port 0 lets the system choose a port. The server closes when the function returns,
// which frees the port for the program that is to use it. If listening fails the result is 0.
std::uint16_t free_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Tells whether something accepts connections on the port, waiting at most 300 ms. The probe is
// aborted at once, as nothing is to be sent over it.
bool port_open(std::uint16_t port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    const bool open = probe.waitForConnected(300);
    probe.abort();
    return open;
}

// A library entity with two numeric attributes, y = a*x^2 of primset
// between them, and notepad texts, saved under a temporary folder whose
// data folder holds the sample physics library.
class CliProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(program)) << "tessary-cli is not built";
        ASSERT_TRUE(temp.isValid());
        data_dir = temp.filePath(QStringLiteral("data"));
        ASSERT_TRUE(install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data_dir)
                        .contains(QStringLiteral("Physics")));

        // The palettes are created here, after the libraries were installed, because loading reads
        // the data folder that the installation has just filled.
        palettes = std::make_unique<Palettes>();
        palettes->load(objects_dir, data_dir);
        model_path = temp.filePath(QStringLiteral("falling.mdl"));
        // This sheet ends with SetUp. The tests see the model through the saved file alone, as the
        // program does.
        SheetModel sheet(notifier);
        build(sheet);
        ModelNotepad notepad;
        // The lengths of these two texts come back in the info test: "hello" counts 5 and "αβγ"
        // counts 3, although the Greek text takes six bytes in UTF-8. Changing a text means
        // changing that expected line.
        notepad.text(0) = QStringLiteral("hello");
        notepad.text(8) = QStringLiteral("αβγ");
        ModelDocument document;
        document.title = QStringLiteral("falling");
        document.notepad = &notepad;
        ModelSaveOptions save_options;
        // Without an XML file from the save, the one found later in the xml test must have been
        // written by the program.
        save_options.write_xml_twin = false;
        const ModelSaveResult saved
            = save_model(sheet, document, ModelPaths::from_model_path(model_path), save_options);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    }

    // Two entities of the library, each with a slider on its first numeric
    // attribute: the first one's is x, the second one's y.
    void build(SheetModel& sheet)
    {
        ObjectList* physics = palettes->library_group(QStringLiteral("Physics"));
        ASSERT_NE(physics, nullptr);
        std::vector<Slider*> sliders;
        // Goes through the library until two entities with a numeric attribute are found. Entities
        // without one are passed over, so the test does not depend on which entities come first.
        for (int i = 0; i < physics->count() && sliders.size() < 2; ++i) {
            Prototype* p = physics->get(i);
            const AttributeList& list = p->get_attributes();
            // A library entity's own attributes start at index 0.
            for (int k = 0; k < list.count(); ++k) {
                if (list.get(k)->type == attribute_numeric) {
                    entity_names.push_back(p->get_name());
                    // The count is read before the new slider is added, so the objects stand at x
                    // = 40 + 100 * 0 = 40 and 40 + 100 * 1 = 140. The info test expects exactly
                    // these places.
                    SheetObject& object = sheet.add_object(p, 40 + 100 * static_cast<int>(sliders.size()), 60);
                    sliders.push_back(object.add_slider(k));
                    ASSERT_NE(sliders.back(), nullptr);
                    // One slider per entity is enough. Without the break a single entity with two
                    // numeric attributes would supply both ends of the relation.
                    break;
                }
            }
        }
        // The relation below uses sliders 0 and 1, so building must stop here if there are fewer.
        ASSERT_EQ(sliders.size(), 2u) << "the physics library has fewer than two numeric entities";
        Prototype* parabola = palettes->find_relation(QStringLiteral("Παραβολή"));
        ASSERT_NE(parabola, nullptr);
        SheetRelation& relation = sheet.add_relation(parabola, 200, 60);
        // The order of the two calls decides the roles: the slider attached first is the input x
        // and the second the output y. Swapping them would change the roles, member lines and
        // sweep target that the tests expect.
        ASSERT_EQ(sheet.attach(relation, {sliders[0]}), AttachOutcome::Attached);
        ASSERT_EQ(sheet.attach(relation, {sliders[1]}), AttachOutcome::Attached);
    }

    // Runs the program to its end and collects what it printed. `extra` holds variables for one
    // call, and the grapher test uses it for its token and ports.
    Outcome run(const QStringList& arguments, const QProcessEnvironment& extra = {}, int timeout_ms = 60000)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Settings and data of the user stay untouched.
        environment.insert(QStringLiteral("HOME"), temp.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("share")));
        // Qt's offscreen platform needs no display, so a window can be opened on a machine without
        // a screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A token inherited from the user's session must not reach the program. The order matters:
        // `extra` is inserted afterwards, so a token that a test passes on purpose is kept.
        environment.remove(QStringLiteral("TESSARY_TOKEN"));
        environment.insert(extra);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(timeout_ms)) << arguments.join(QLatin1Char(' ')).toStdString();
        Outcome outcome;
        outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    // Works on its own copy of the list, so the caller's arguments are unchanged.
    QStringList with_places(QStringList arguments) const
    {
        // After the command, so that what a test adds comes last and wins.
        const QStringList places{QStringLiteral("--objects"), objects_dir, QStringLiteral("--libraries"), data_dir};
        // Inserts the four words one after another from index 1, so "run MODEL" becomes "run
        // --objects DIR --libraries DIR MODEL". The index is limited to the list's size, which
        // makes an empty list simply grow at its end instead of being indexed past it.
        for (qsizetype i = 0; i < places.size(); ++i)
            arguments.insert(std::min<qsizetype>(1 + i, arguments.size()), places.at(i));
        return arguments;
    }

    // The same model opened in this process and played by the engine
    // itself: one list of slider values per timer tick that computed a step.
    std::vector<std::vector<double>> engine_run(int resolution)
    {
        SheetModel sheet(notifier);
        ModelDocument document;
        const ModelOpenResult opened = open_model(model_path, sheet, *palettes, document);
        EXPECT_TRUE(opened.ok) << opened.error.toStdString();
        // Set before the run starts, as the resolution decides how many steps it has: 120 gives
        // the 120 lists that the caller checks for.
        sheet.engine().set_resolution(resolution);
        std::vector<std::vector<double>> steps;
        // The callback is registered before `play`, so that the first step is not lost. It refers
        // to local variables, which is sound because the sheet that calls it ends with this
        // function.
        sheet.engine().set_graph_update([&] {
            std::vector<double> values;
            for (int i = 0; i < sheet.objects().count(); ++i) {
                const SliderList& sliders = sheet.objects().get(i)->sliders();
                for (int k = 0; k < sliders.count(); ++k) {
                    // A slider may have no attribute; it then adds no value, and the remaining
                    // values move up by one column.
                    if (const Attribute* a = sliders.get(k)->attribute())
                        values.push_back(a->value);
                }
            }
            steps.push_back(values);
        });
        EXPECT_EQ(sheet.engine().play(), RunEngine::PlayOutcome::Started);
        // No event loop runs here. The ticks are called by hand until the engine stops its own
        // timer, so the run takes no longer than its computation.
        while (sheet.engine().timer_running())
            sheet.engine().tick();
        return steps;
    }

    // Declared first and so destroyed last: the folder is removed after the palettes that were
    // loaded from it.
    QTemporaryDir temp;
    RecordingNotifier notifier;
    std::unique_ptr<Palettes> palettes;
    QString data_dir;
    QString model_path;
    // Filled by `build` in the order of the objects, so index 0 names the entity with x and index
    // 1 the one with y.
    std::vector<QString> entity_names;
};

// Empty pieces are dropped, so the line feed at the end adds no line. Blank lines in the middle
// vanish too and are not counted.
QStringList lines_of(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(CliProgram, InfoPrintsWhatWasRead)
{
    const Outcome o = run(with_places({QStringLiteral("info"), model_path}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    const QStringList lines = lines_of(o.out);
    // Four lines for model, version, background and object count, four for the objects with their
    // sliders, one for the relation count, one for the relation, two for its members and one for
    // the notepad: 4 + 4 + 1 + 1 + 2 + 1 = 13.
    ASSERT_EQ(lines.size(), 13) << o.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("model \"%1\"").arg(model_path));
    EXPECT_EQ(lines[1], QStringLiteral("version ver081"));
    EXPECT_EQ(lines[2], QStringLiteral("background none"));
    EXPECT_EQ(lines[3], QStringLiteral("objects 2"));
    // Ids run in save order: object 0, its slider 1, object 2, its slider 3,
    // then the relation 4.
    const auto expect_object = [&](const QString& line, int id, const QString& name, int x) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("object %1 \"%2\" library \"").arg(id).arg(name)))
            << line.toStdString();
        // The library path is compared without regard to case, since the file name may be written
        // differently from the entity's name.
        EXPECT_TRUE(line.contains(QStringLiteral("Physics/%1").arg(name), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(".mof\" at (%1,60)").arg(x))) << line.toStdString();
    };
    expect_object(lines[4], 0, entity_names[0], 40);
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("  slider 1 attribute "))) << lines[5].toStdString();
    // Role 1 belongs to the slider attached first and role 0 to the second, the input and the
    // output of the parabola.
    EXPECT_TRUE(lines[5].contains(QStringLiteral("locked 0, role 1, "))) << lines[5].toStdString();
    expect_object(lines[6], 2, entity_names[1], 140);
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("  slider 3 attribute "))) << lines[7].toStdString();
    EXPECT_TRUE(lines[7].contains(QStringLiteral("locked 0, role 0, "))) << lines[7].toStdString();
    EXPECT_EQ(lines[8], QStringLiteral("relations 1"));
    EXPECT_EQ(lines[9], QStringLiteral("relation 4 \"Παραβολή\" kind 31 at (200,60), 2 members"));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("  member 0: slider 1 "))) << lines[10].toStdString();
    EXPECT_TRUE(lines[10].endsWith(QStringLiteral(" of object 0 \"%1\"").arg(entity_names[0])))
        << lines[10].toStdString();
    EXPECT_TRUE(lines[11].startsWith(QStringLiteral("  member 1: slider 3 "))) << lines[11].toStdString();
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral(" of object 2 \"%1\"").arg(entity_names[1])))
        << lines[11].toStdString();
    // One length for each of the nine notepad texts, 0 to 8; only the first and the last were
    // filled in SetUp.
    EXPECT_EQ(lines.last(), QStringLiteral("notepad 5 0 0 0 0 0 0 0 3"));
}

TEST_F(CliProgram, RunRowsEqualTheEnginesRunOfTheSameModel)
{
    // The program is started below without `--resolution`, so this comparison also fixes its
    // default at 120.
    const std::vector<std::vector<double>> expected = engine_run(120);
    ASSERT_EQ(expected.size(), 120u);
    const QString csv = temp.filePath(QStringLiteral("rows.csv"));
    const Outcome o = run(with_places({QStringLiteral("run"), model_path, QStringLiteral("--csv"), csv}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty());
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = lines_of(QString::fromUtf8(file.readAll()));
    // The header and 120 rows. A row has three cells: the step and one value for each of the two
    // sliders.
    ASSERT_EQ(lines.size(), 121);
    const QStringList header = lines[0].split(QLatin1Char(','));
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(header[0], QStringLiteral("step"));
    EXPECT_TRUE(header[1].startsWith(entity_names[0] + QLatin1Char(':'))) << header[1].toStdString();
    EXPECT_TRUE(header[2].startsWith(entity_names[1] + QLatin1Char(':'))) << header[2].toStdString();
    bool some_value_moved = false;
    for (int k = 0; k < 120; ++k) {
        const QStringList cells = lines[k + 1].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 3) << lines[k + 1].toStdString();
        EXPECT_EQ(cells[0], QString::number(k));
        for (int c = 0; c < 2; ++c) {
            const double v = expected[static_cast<size_t>(k)][static_cast<size_t>(c)];
            // Numbers are compared as text, formatted here by the program's own function, so no
            // tolerance is needed and a change of format shows as well. Cell 0 is the step, hence
            // c + 1.
            EXPECT_EQ(cells[c + 1].toStdString(), general_number_text(v, 10)) << "step " << k << " column " << c;
            // Compares with the first row of the same column. Two runs in which nothing ever
            // changed would also be equal, and this keeps such a result from passing.
            some_value_moved = some_value_moved || v != expected[0][static_cast<size_t>(c)];
        }
    }
    EXPECT_TRUE(some_value_moved);
}

TEST_F(CliProgram, StepsResolutionAndStandardOutput)
{
    struct Case {
        QStringList options;
        int rows;
        int last_step;
    };
    // Steps count from 0, so 10 rows end with step 9. When more rows are asked for than one run
    // has, the run repeats from step 1: 10 rows for 0 to 9, 9 more for 1 to 9, and the remaining 6
    // of the 25 end with step 6.
    const std::vector<Case> cases{
        {{QStringLiteral("--resolution"), QStringLiteral("10")}, 10, 9},
        {{QStringLiteral("--steps"), QStringLiteral("3")}, 3, 2},
        {{QStringLiteral("--resolution=10"), QStringLiteral("--steps=25")}, 25, 6}, // repeats: 0..9, 1..9, 1..6
    };
    for (const Case& c : cases) {
        const Outcome o = run(with_places(QStringList{QStringLiteral("run"), model_path} + c.options));
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QStringList lines = lines_of(o.out);
        ASSERT_EQ(lines.size(), c.rows + 1) << c.options.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("step,")));
        // The comma belongs to the comparison: without it an expected step 2 would also accept 20
        // or 25.
        EXPECT_TRUE(lines.last().startsWith(QString::number(c.last_step) + QLatin1Char(',')))
            << lines.last().toStdString();
    }
}

TEST_F(CliProgram, XmlTwinBesideTheModelOrWhereAsked)
{
    const QString beside = temp.filePath(QStringLiteral("falling.xml"));
    const QString elsewhere = temp.filePath(QStringLiteral("out/twin.xml"));
    // The target folder is made by the test, so the program is not asked to create it.
    QDir().mkpath(temp.filePath(QStringLiteral("out")));
    for (const auto& [arguments, path] : std::vector<std::pair<QStringList, QString>>{
             {{QStringLiteral("xml"), model_path}, beside},
             {{QStringLiteral("xml"), model_path, elsewhere}, elsewhere},
         }) {
        const Outcome o = run(with_places(arguments));
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray text = file.readAll();
        // Reading to the end checks that the file is well-formed. The loop also stops at the first
        // error, because the reader then reports its end, and the error is looked up afterwards.
        QXmlStreamReader reader(text);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        // The Greek name must survive the way through the model file and the XML encoding.
        EXPECT_TRUE(QString::fromUtf8(text).contains(QStringLiteral("Παραβολή")));
    }
}

TEST_F(CliProgram, ErrorsAreOneLineOnStandardErrorAndStatusOne)
{
    const QString text_file = temp.filePath(QStringLiteral("notes.mdl"));
    {
        // The inner block closes the file before the program is started; otherwise the text could
        // still be waiting in the buffer.
        QFile f(text_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
    }
    const QString truncated = temp.filePath(QStringLiteral("truncated.mdl"));
    {
        QFile whole(model_path);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Half of a real model, so the file starts like a valid one and breaks off within its
        // contents.
        f.write(bytes.left(bytes.size() / 2));
    }
    const QString missing = temp.filePath(QStringLiteral("missing.mdl"));
    struct Case {
        QStringList arguments;
        QString names; // what the line must name
    };
    // The cases cover unreadable files, bad options and wrong numbers of arguments. `--steps`
    // without a value stands last, so there is no following word to be taken for one. The absent
    // `--objects` folder comes after the one from `with_places` and has to win over it for the
    // case to fail as expected.
    const std::vector<Case> cases{
        {{QStringLiteral("info"), missing}, missing},
        {{QStringLiteral("run"), missing}, missing},
        {{QStringLiteral("info"), text_file}, text_file},
        {{QStringLiteral("run"), truncated}, truncated},
        {{QStringLiteral("xml"), truncated}, truncated},
        {{QStringLiteral("info"), temp.path()}, temp.path()},
        {{QStringLiteral("run"), model_path, QStringLiteral("--bogus")}, QStringLiteral("--bogus")},
        {{QStringLiteral("run"), model_path, QStringLiteral("--steps"), QStringLiteral("0")},
            QStringLiteral("--steps")},
        {{QStringLiteral("run"), model_path, QStringLiteral("--steps"), QStringLiteral("ten")}, QStringLiteral("ten")},
        {{QStringLiteral("run"), model_path, QStringLiteral("--steps=-3")}, QStringLiteral("--steps")},
        {{QStringLiteral("run"), model_path, QStringLiteral("--steps")}, QStringLiteral("--steps")},
        {{QStringLiteral("run"), model_path, QStringLiteral("--resolution"), QStringLiteral("1")},
            QStringLiteral("--resolution")},
        {{QStringLiteral("run")}, QStringLiteral("no model file")},
        {{QStringLiteral("info"), model_path, model_path}, QStringLiteral("unexpected argument")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("frobnicate")},
        {{QStringLiteral("run"), model_path, QStringLiteral("--objects"), missing}, missing},
        // An object placed at the end of int: refused, naming the record and field.
        {{QStringLiteral("info"), QStringLiteral(TESSARY_TEST_DATA_DIR "/hostile/cars-object-x-intmax.mdl")},
            QStringLiteral("object 1, x: 2147483647 is outside")},
    };
    for (const Case& c : cases) {
        const Outcome o = run(with_places(c.arguments));
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString();
        // A wrong argument ends with 1 in these commands, the same as an unreadable file; the
        // sweep command draws a line between the two.
        EXPECT_EQ(o.status, 1) << what;
        // One line feed in total, which must also be the last character, so the message is a
        // single complete line.
        EXPECT_EQ(o.err.count(QLatin1Char('\n')), 1) << what << ": " << o.err.toStdString();
        EXPECT_TRUE(o.err.endsWith(QLatin1Char('\n'))) << what;
        EXPECT_TRUE(o.err.startsWith(QStringLiteral("tessary-cli: "))) << what << ": " << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.names)) << what << ": " << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << what << ": " << o.out.toStdString();
    }
}

TEST_F(CliProgram, HelpNamesEveryCommand)
{
    // Run without `with_places`: help has to work before any folder is known.
    const Outcome o = run({QStringLiteral("--help")});
    EXPECT_EQ(o.status, 0);
    for (const char* word : {"info", "run", "--steps", "--resolution", "--csv", "--grapher", "xml", "check", "sweep",
             "--vary", "--watch", "--objects", "--libraries"})
        EXPECT_TRUE(o.out.contains(QString::fromLatin1(word))) << word;
    // Without a command the usage goes to standard error and the status is 1, whereas asking for
    // help is a success on standard output.
    const Outcome bare = run({});
    EXPECT_EQ(bare.status, 1);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("usage")));
}

TEST_F(CliProgram, GrapherIsStartedFedAndLeftRunningThenUsedAgain)
{
    // grapher is built with the tests (a dependency of this target).
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(TESSARY_PROGRAM_DIR "/grapher")));
    const QByteArray token = make_companion_token();
    // Kept in a variable because the test looks at this port again after the program has ended.
    // Ports of its own and a new token keep the test apart from companions that may already be
    // running.
    const std::uint16_t grapher_port = free_port();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TESSARY_TOKEN"), QString::fromLatin1(token));
    environment.insert(QStringLiteral("TESSARY_PORT_GRAPHER"), QString::number(grapher_port));
    environment.insert(QStringLiteral("TESSARY_PORT_EDITOR"), QString::number(free_port()));
    environment.insert(QStringLiteral("TESSARY_PORT_SERVER"), QString::number(free_port()));

    // The graph program ends with the test whatever happens.
    struct QuitGrapher {
        QByteArray token;
        std::uint16_t port;
        // A destructor does the work because a failed ASSERT returns from the test early, and the
        // graph program would otherwise go on running.
        ~QuitGrapher()
        {
            // If the graph program never came up there is nobody to send the request to.
            if (!port_open(port))
                return;
            CompanionLink::Options options;
            options.port = port;
            options.token = token;
            CompanionLink link(options);
            WireGraphWriter(link).quit();
            // The quit request has to leave before the link is destroyed at the end of the scope,
            // so up to five seconds are allowed for that.
            link.wait_until_idle(5000);
        }
    } quit{token, grapher_port};

    const Outcome first
        = run(with_places({QStringLiteral("run"), model_path, QStringLiteral("--grapher")}), environment);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    // The window was reported by the graph program; the open message, 120
    // values and the answer to the report all went out.
    EXPECT_EQ(first.out,
        QStringLiteral("grapher: window 1 with 2 series, 120 steps, 122 messages sent, port %1\n").arg(grapher_port));
    // The graph program must outlive the command that started it, since a user goes on looking at
    // the window.
    EXPECT_TRUE(port_open(grapher_port)) << "the graph program was not left running";

    // A second run finds it (same token) instead of starting another.
    const Outcome again = run(with_places({QStringLiteral("run"), model_path, QStringLiteral("--grapher"),
                                  QStringLiteral("--steps"), QStringLiteral("5")}),
        environment);
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // Whether the raise request that answers the window's report went out
    // before the end depends on timing.
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("grapher: window 1 with 2 series, 5 steps, ")))
        << again.out.toStdString();
    EXPECT_TRUE(again.out.endsWith(QStringLiteral(" port %1\n").arg(grapher_port))) << again.out.toStdString();
}

// The sweep as the program prints it equals the sweep run in this process
// on the same model, and the held input gives y = x^2 of the parabola.
TEST_F(CliProgram, SweepPrintsTheTableOfTheSweepInProcess)
{
    SheetModel sheet(notifier);
    ModelDocument document;
    ASSERT_TRUE(open_model(model_path, sheet, *palettes, document).ok);
    const std::vector<SweepTarget> targets = sweep_targets(sheet);
    // The model has two sliders but one free input: y follows from the parabola and cannot be
    // varied.
    ASSERT_EQ(targets.size(), 1u);
    const SweepTarget& x = targets[0];
    EXPECT_TRUE(x.header.startsWith(entity_names[0] + QLatin1Char(':'))) << x.header.toStdString();
    // Four values from the minimum to the maximum, both included, as the header check for the last
    // column further down relies on. The watched list is left to the default, which here is the
    // single output.
    const SweepPlan plan{x, evenly_spaced(x.minimum, x.maximum, 4), default_watched(sheet), 0};
    ASSERT_EQ(plan.watched.size(), 1u);
    const SweepResult result = run_sweep(sheet, plan);
    ASSERT_EQ(result.runs.size(), 4u);
    const QStringList expected = sweep_csv_lines(plan, result);
    // One header and 120 steps; the four runs stand side by side as columns and add no lines.
    ASSERT_EQ(expected.size(), 121);

    // Builds "HEADER=FROM:TO:4" from the same numbers as the plan. The program has to split the
    // range itself and reach the same four values.
    const QString vary = QStringLiteral("%1=%2:%3:4").arg(x.header, csv_number(x.minimum), csv_number(x.maximum));
    const Outcome printed = run(with_places({QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), vary}));
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    EXPECT_EQ(lines_of(printed.out), expected);

    const QString csv = temp.filePath(QStringLiteral("sweep.csv"));
    // Names the default output explicitly this time, so the table in the file must equal the one
    // printed before.
    const Outcome written = run(with_places({QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), vary,
        QStringLiteral("--watch"), plan.watched[0].header, QStringLiteral("--csv"), csv}));
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    EXPECT_TRUE(written.out.isEmpty());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = lines_of(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(lines, expected);
    const QStringList header = lines.front().split(QLatin1Char(','));
    // The step and one column for each of the four values make five.
    ASSERT_EQ(header.size(), 5);
    EXPECT_EQ(header[4],
        plan.watched[0].header + QStringLiteral(" (") + x.header + QLatin1Char('=') + csv_number(x.maximum)
            + QLatin1Char(')'));
    // The parabola's coefficient is 1: the held input squared at every step
    // (whole numbers where the attributes take only those).
    const bool real_input = x.slider->attribute()->real_valued != 0;
    // An attribute that takes whole numbers cuts off the fraction, so the expectation must do the
    // same on both sides: 3.7 held as 3 gives 9, while a real input of 3.7 gives 13.69, or 13 in
    // an output of whole numbers.
    const bool real_output = plan.watched[0].slider->attribute()->real_valued != 0;
    // The first and the last row of data, after the header at index 0. The input is held, so both
    // must show the same squares.
    for (const QString& line : {lines[1], lines[120]}) {
        const QStringList cells = line.split(QLatin1Char(','));
        for (int run = 0; run < 4; ++run) {
            const double v = plan.values[static_cast<std::size_t>(run)];
            const double held = real_input ? v : std::trunc(v);
            const double y = real_output ? held * held : std::trunc(held * held);
            // The allowed difference grows with the value, because the table holds rounded text:
            // about 0.0001 at y = 100, and still 0.000001 at y = 0, where a purely relative limit
            // would allow nothing.
            EXPECT_NEAR(cells[run + 1].toDouble(), y, 1e-6 * (1 + y)) << line.toStdString();
        }
    }
}

TEST_F(CliProgram, SweepArgumentsThatMakeNoSweepExitWithTwo)
{
    SheetModel sheet(notifier);
    ModelDocument document;
    ASSERT_TRUE(open_model(model_path, sheet, *palettes, document).ok);
    // `at` throws if the model has no free input, so the test fails right here instead of building
    // its cases on nothing.
    const SweepTarget x = sweep_targets(sheet).at(0);
    const QString name = x.header;
    const QString inside = csv_number(x.minimum);
    // One past the maximum, and thus outside the range whatever entity the library supplied.
    const QString outside = csv_number(x.maximum + 1);
    struct Case {
        QStringList arguments;
        const char* says;
    };
    // Each row has one mistake. A range may have 1 to 20 values, so 21 and 0 lie just past both
    // ends. The long list repeats a permitted value 21 times, which leaves its length as the
    // single fault. The unknown names follow the "entity:attribute" form, so they fail in the
    // lookup and not in the reading.
    const std::vector<Case> cases{
        {{QStringLiteral("sweep"), model_path}, "--vary"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), QStringLiteral("novalue")}, "--vary"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QStringLiteral("=1:2:21")}, "N from 1"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QStringLiteral("=1:2:0")}, "N from 1"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QStringLiteral("=a:2:3")}, "FROM:TO:N"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QStringLiteral("=1,nan")},
            "not a number"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"),
             name + QLatin1Char('=') + QStringList(21, inside).join(QLatin1Char(','))},
            "at most 20"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), QStringLiteral("Nothing:here=1:2:3")},
            "no free input"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QLatin1Char('=') + outside}, "outside"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QLatin1Char('=') + inside,
             QStringLiteral("--watch"), QStringLiteral("No:such")},
            "no slider"},
        {{QStringLiteral("sweep"), model_path, QStringLiteral("--vary"), name + QLatin1Char('=') + inside,
             QStringLiteral("--bogus")},
            "bogus"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(with_places(c.arguments));
        // Status 2 tells a mistake in the arguments from a model that cannot be read, which the
        // last check of this test expects as 1 although its arguments are valid.
        EXPECT_EQ(o.status, 2) << c.arguments.join(QLatin1Char(' ')).toStdString() << ": " << o.err.toStdString();
        EXPECT_EQ(lines_of(o.err).size(), 1) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromLatin1(c.says))) << c.says << " in " << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty());
    }
    // A model that cannot be read is no argument mistake.
    const Outcome missing = run(with_places({QStringLiteral("sweep"), temp.filePath(QStringLiteral("none.mdl")),
        QStringLiteral("--vary"), name + QLatin1Char('=') + inside}));
    EXPECT_EQ(missing.status, 1) << missing.err.toStdString();
}

} // namespace
} // namespace tessary
