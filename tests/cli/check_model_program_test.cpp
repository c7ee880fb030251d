// `tessary-cli check` with a reference model: a class of ten pupils' models
// of modelling mode 1 saved here, judged by the built program, its verdict
// lines, its summary and the CSV it writes.

#include "documents/model_file.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "test_paths.h"

namespace tessary {
namespace {

const QString program = QStringLiteral(TESSARY_PROGRAM_DIR "/tessary-cli");
const QString objects_dir = QStringLiteral(TESSARY_PROGRAM_DIR "/objects");

// The ways a saved model can relate to the teacher's. The value steers how the model is built and
// is also the key to the verdict and the CSV counts expected for it.
enum class Pupil { AsTheTeacher, WrongSign, NoRelation, OtherFamily };

// Models are built and saved in this process and judged by the command line program in another.
// Both sides use the same objects folder and the same installed libraries, so what is saved here
// can be found again there.
class CheckModelProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(program)) << "tessary-cli is not built";
        ASSERT_TRUE(temp.isValid());
        data_dir = temp.filePath(QStringLiteral("data"));
        ASSERT_TRUE(install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data_dir)
                        .contains(QStringLiteral("Physics")));
        // Loaded only after the libraries are installed, because the physics entities come from
        // the data folder.
        palettes = std::make_unique<Palettes>();
        palettes->load(objects_dir, data_dir);
    }

    // Two numeric entities of the physics library, the first one's first
    // numeric attribute making the second one's grow, or as a pupil got it.
    void save(const QString& path, Pupil pupil)
    {
        // A failed ASSERT in this helper ends only the helper: the test is marked as failed, but
        // its body goes on.
        SheetModel sheet(notifier);
        ObjectList* physics = palettes->library_group(QStringLiteral("Physics"));
        ASSERT_NE(physics, nullptr);
        std::vector<Slider*> sliders;
        // Entities without a numeric attribute are passed over, and the break takes at most one
        // attribute from each, so the two sliders belong to different entities. The search stops
        // at the second one.
        for (int i = 0; i < physics->count() && sliders.size() < 2; ++i) {
            Prototype* p = physics->get(i);
            const AttributeList& list = p->get_attributes();
            for (int k = 0; k < list.count(); ++k) {
                if (list.get(k)->type == attribute_numeric) {
                    // The count of sliders so far sets the place: x is 40 for the first object and
                    // 240 for the second.
                    SheetObject& object = sheet.add_object(p, 40 + 200 * static_cast<int>(sliders.size()), 60);
                    sliders.push_back(object.add_slider(k));
                    break;
                }
            }
        }
        ASSERT_EQ(sliders.size(), 2u);
        if (pupil != Pupil::NoRelation) {
            // The two family names differ only in the trailing underscore. Dropping it would turn
            // every other model into the other family and change the verdicts.
            const QString family
                = pupil == Pupil::OtherFamily ? QStringLiteral("Αναλογία") : QStringLiteral("Αναλογία_");
            Prototype* prototype = palettes->find_relation(family);
            ASSERT_NE(prototype, nullptr);
            SheetRelation& relation = sheet.add_relation(prototype, 200, 60);
            // The order matters: the first slider attached is the one that drives, the second the
            // one that follows.
            ASSERT_EQ(sheet.attach(relation, {sliders[0]}), AttachOutcome::Attached);
            ASSERT_EQ(sheet.attach(relation, {sliders[1]}), AttachOutcome::Attached);
            if (pupil == Pupil::OtherFamily)
                relation.prototype()->set_coefficients(1, 0, 0, 0);
            // Same family and same ends as the teacher's, only turned round, so the sign is the
            // sole difference.
            if (pupil == Pupil::WrongSign)
                relation.toggle_inverted();
        }
        // Pupils' models lie in nested folders such as class/anna/Physics, which do not exist yet.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ModelDocument document;
        document.title = QFileInfo(path).completeBaseName();
        ModelSaveOptions options;
        options.write_xml_twin = false;
        const ModelSaveResult saved = save_model(sheet, document, ModelPaths::from_model_path(path), options);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    }

    // What one run left behind. A status of -1 stands for a run that did not end normally and so
    // cannot be mistaken for the 0 or 1 the tests expect.
    struct Outcome {
        int status = -1;
        QString out;
        QString err;
    };

    // Takes the arguments by value because it adds the two folders to them. They go last, so a
    // test states only what it is about.
    Outcome run(QStringList arguments)
    {
        arguments << QStringLiteral("--objects") << objects_dir << QStringLiteral("--libraries") << data_dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Home, config and data folders all point into the temporary folder, so the settings of
        // whoever runs the tests cannot sway the outcome. The offscreen platform lets the program
        // run without a display.
        environment.insert(QStringLiteral("HOME"), temp.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("share")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        Outcome o;
        // After a crash the exit code means nothing, so it is read only when the exit was normal.
        o.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        o.out = QString::fromUtf8(process.readAllStandardOutput());
        o.err = QString::fromUtf8(process.readAllStandardError());
        return o;
    }

    // Declared first and therefore destroyed last: the folder is removed after the palettes loaded
    // from it are gone.
    QTemporaryDir temp;
    RecordingNotifier notifier;
    std::unique_ptr<Palettes> palettes;
    QString data_dir;
};

TEST_F(CheckModelProgram, AClassOfTenIsJudgedAndCounted)
{
    const QString reference = temp.filePath(QStringLiteral("teacher/heat.mdl"));
    save(reference, Pupil::AsTheTeacher);
    // Four are like the teacher's, three have the wrong sign, two have no relation and one uses
    // another family. The names are in alphabetical order because the output is compared with this
    // list by position.
    const std::vector<std::pair<QString, Pupil>> pupils{{QStringLiteral("anna"), Pupil::AsTheTeacher},
        {QStringLiteral("babis"), Pupil::WrongSign}, {QStringLiteral("chara"), Pupil::AsTheTeacher},
        {QStringLiteral("dimos"), Pupil::NoRelation}, {QStringLiteral("eleni"), Pupil::OtherFamily},
        {QStringLiteral("fotis"), Pupil::WrongSign}, {QStringLiteral("giota"), Pupil::AsTheTeacher},
        {QStringLiteral("ilias"), Pupil::NoRelation}, {QStringLiteral("kostas"), Pupil::WrongSign},
        {QStringLiteral("lena"), Pupil::AsTheTeacher}};
    const QString class_dir = temp.filePath(QStringLiteral("class"));
    for (const auto& [user, pupil] : pupils)
        save(class_dir + QLatin1Char('/') + user + QStringLiteral("/Physics/heat.mdl"), pupil);
    const QString csv = temp.filePath(QStringLiteral("grades.csv"));

    const Outcome o = run(
        {QStringLiteral("check"), class_dir, QStringLiteral("--reference"), reference, QStringLiteral("--csv"), csv});
    // Models that differ are a result, not a failure, so the status is 0 although five of them
    // differ.
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QStringList lines = o.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each of the ten models and one for the summary.
    ASSERT_EQ(lines.size(), 11) << o.out.toStdString();
    const std::map<Pupil, QString> verdicts{{Pupil::AsTheTeacher, QStringLiteral("agrees")},
        {Pupil::WrongSign, QStringLiteral("differs")}, {Pupil::NoRelation, QStringLiteral("differs")},
        {Pupil::OtherFamily, QStringLiteral("behaviour agrees")}};
    for (size_t i = 0; i < pupils.size(); ++i)
        EXPECT_EQ(lines[static_cast<int>(i)],
            class_dir + QLatin1Char('/') + pupils[i].first + QStringLiteral("/Physics/heat.mdl: ")
                + verdicts.at(pupils[i].second));
    // The five that differ are the three with the wrong sign and the two without a relation; the
    // other family is counted apart, as behaving alike.
    EXPECT_EQ(lines[10], QStringLiteral("10 models: 4 agree, 1 behave alike, 5 differ, 0 not judged"));

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Rows end in CR LF. Splitting on that pair leaves the header and ten models.
    const QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 11);
    const QStringList header = rows[0].split(QLatin1Char(','));
    ASSERT_EQ(
        header.mid(0, 3), (QStringList{QStringLiteral("model"), QStringLiteral("user"), QStringLiteral("verdict")}));
    ASSERT_EQ(header.size(), 15);
    // Gives -1 for a name that is not in the header. The check for at least 3 therefore proves
    // both that the column exists and that it comes after the three text columns.
    const auto column = [&](const char* name) { return header.indexOf(QString::fromLatin1(name)); };
    for (const char* name : {"missing_relation", "wrong_sign", "wrong_family", "wrong_course", "behaviour_agrees"})
        ASSERT_GE(column(name), 3) << name;
    for (size_t i = 0; i < pupils.size(); ++i) {
        const QStringList cells = rows[static_cast<int>(i) + 1].split(QLatin1Char(','));
        // A comma inside a cell would give more pieces than the header has, so this also guards
        // the plain split.
        ASSERT_EQ(cells.size(), header.size());
        EXPECT_EQ(cells[1], pupils[i].first);
        EXPECT_EQ(cells[2], verdicts.at(pupils[i].second));
        // Holds only the columns that should not be 0. For babis these are wrong_sign and
        // wrong_course with 1 each, and the other ten of the twelve number columns must read 0.
        // For a model like the teacher's the map stays empty, so even behaviour_agrees must be 0.
        std::map<QString, int> expected;
        if (pupils[i].second == Pupil::WrongSign)
            expected = {{QStringLiteral("wrong_sign"), 1}, {QStringLiteral("wrong_course"), 1}};
        if (pupils[i].second == Pupil::NoRelation)
            expected = {{QStringLiteral("missing_relation"), 1}, {QStringLiteral("wrong_course"), 1}};
        if (pupils[i].second == Pupil::OtherFamily)
            expected = {{QStringLiteral("wrong_family"), 1}, {QStringLiteral("behaviour_agrees"), 1}};
        for (qsizetype k = 3; k < header.size(); ++k)
            EXPECT_EQ(cells[k].toInt(), expected.count(header[k]) ? expected.at(header[k]) : 0)
                << pupils[i].first.toStdString() << " " << header[k].toStdString();
    }
}

TEST_F(CheckModelProgram, HintsGoFromTheAreaToThePart)
{
    const QString reference = temp.filePath(QStringLiteral("heat.mdl"));
    const QString pupil = temp.filePath(QStringLiteral("pupil.mdl"));
    save(reference, Pupil::AsTheTeacher);
    save(pupil, Pupil::WrongSign);
    // Here the program is given a single model file instead of a class folder, and the same pair
    // is judged twice with only the hint level changed.
    const Outcome general = run({QStringLiteral("check"), pupil, QStringLiteral("--reference"), reference,
        QStringLiteral("--hints"), QStringLiteral("general")});
    ASSERT_EQ(general.status, 0) << general.err.toStdString();
    const Outcome particular = run({QStringLiteral("check"), pupil, QStringLiteral("--reference"), reference,
        QStringLiteral("--hints"), QStringLiteral("particular")});
    const QStringList g = general.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList p = particular.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An ASSERT, because the second line is read by index below.
    ASSERT_EQ(g.size(), 3) << general.out.toStdString();
    ASSERT_EQ(p.size(), 3) << particular.out.toStdString();
    EXPECT_TRUE(g[1].startsWith(QStringLiteral("  wrong_sign: Look again at how "))) << g[1].toStdString();
    EXPECT_TRUE(p[1].startsWith(QStringLiteral("  wrong_sign: "))) << p[1].toStdString();
    EXPECT_TRUE(p[1].endsWith(QStringLiteral(" increase."))) << p[1].toStdString();
    // A placeholder such as %1 left unfilled in the hint would show up here.
    EXPECT_FALSE(p[1].contains(QLatin1Char('%')));
}

TEST_F(CheckModelProgram, RefusalsAreOneLineWithStatusOne)
{
    const QString pupil = temp.filePath(QStringLiteral("pupil.mdl"));
    save(pupil, Pupil::AsTheTeacher);
    const QString empty_reference = temp.filePath(QStringLiteral("empty.mdl"));
    // A model without a relation can be saved and judged as a pupil's, but it is refused as a
    // reference.
    save(empty_reference, Pupil::NoRelation);
    // In turn: a reference that does not exist, one without a relation, a tolerance of 2, a hint
    // level that is not accepted, and a text file that was never created, given with a tolerance
    // of 0.1. The pupil's model is sound in all five, so the refusal must come from the extra
    // arguments.
    for (const QStringList& extra :
        {QStringList{QStringLiteral("--reference"), temp.filePath(QStringLiteral("none.mdl"))},
            QStringList{QStringLiteral("--reference"), empty_reference},
            QStringList{QStringLiteral("--reference"), pupil, QStringLiteral("--tolerance"), QStringLiteral("2")},
            QStringList{QStringLiteral("--reference"), pupil, QStringLiteral("--hints"), QStringLiteral("all")},
            QStringList{QStringLiteral("--reference"), temp.filePath(QStringLiteral("MA.txt")),
                QStringLiteral("--tolerance"), QStringLiteral("0.1")}}) {
        const Outcome o = run(QStringList{QStringLiteral("check"), pupil} + extra);
        EXPECT_EQ(o.status, 1) << extra.join(QLatin1Char(' ')).toStdString();
        // Exactly one line break means one finished line. Together with the empty standard output
        // it shows that the program stopped before printing any verdict.
        EXPECT_EQ(o.err.count(QLatin1Char('\n')), 1) << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
    }
}

} // namespace
} // namespace tessary
