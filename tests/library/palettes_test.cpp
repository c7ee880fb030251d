// The palettes' groups: plug-in groups and one group per entity library,
// damaged entity files, finding the entity a stored path names, reloading
// and the test library.

#include "entities/mof_document.h"
#include "palettes_fixture.h"
#include "platform/compound_file.h"
#include "platform/language.h"
#include "run/sheet_model.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <map>

namespace tessary::testing {
namespace {

using PalettesTest = PalettesFixture;

// Gives a sample entity's document as a template for new files. The parse result is not checked
// here, so it is meant for the sound sample files only.
formwright::MofDocument sample(const QString& path)
{
    return formwright::read_mof_file(path).document;
}

// The groups from plug-ins come before the libraries. Each prototype in the groups tried here must
// be found by name through exactly one of the two finders.
TEST_F(PalettesTest, PluginGroupsComeFirstAndAreSearchedByName)
{
    Palettes palettes;
    palettes.load(objects(), data());
    EXPECT_EQ(palettes.group_names(),
        (QStringList{"Visual", "Abstract", "DIZI", "ημιποσοτικές", "λογικής", "ποσοτικές", "Ecology", "Physics"}));

    struct Case {
        PaletteGroupKind kind;
        bool entity; // found by find_builtin_entity, else by find_relation
    };
    // Visual and DIZI are not tried; the five kinds here cover both finders.
    const Case cases[] = {
        {PaletteGroupKind::AbstractObjects, true},
        {PaletteGroupKind::Qualitative, false},
        {PaletteGroupKind::SemiQuantitative, false},
        {PaletteGroupKind::Logical, false},
        {PaletteGroupKind::Functional, false},
    };
    for (const Case& c : cases) {
        const ObjectList* list = palettes.group(c.kind);
        ASSERT_TRUE(list);
        ASSERT_GT(list->count(), 0) << list->get_name().toStdString();
        // The last entry is taken on purpose: a search that stops early in the list would miss it.
        // The count was checked above, so the index is valid.
        Prototype* last = list->get(list->count() - 1);
        const QString name = last->get_name();
        EXPECT_EQ(c.entity ? palettes.find_builtin_entity(name) : palettes.find_relation(name), last)
            << name.toStdString();
        // The other finder must give null: entities and relations are separate sets of names.
        EXPECT_EQ(c.entity ? palettes.find_relation(name) : palettes.find_builtin_entity(name), nullptr)
            << name.toStdString();
    }
    // Captions by position, the logical relations' included (no language
    // is loaded here, so a caption is its key).
    EXPECT_EQ(palettes.group(PaletteGroupKind::SemiQuantitative)->get(0)->get_caption(), "Proportional");
    EXPECT_EQ(palettes.group(PaletteGroupKind::Logical)->get(0)->get_caption(), "If");
    EXPECT_EQ(palettes.group(PaletteGroupKind::Functional)->get(1)->get_caption(), "ax");
    // A library group is not unique to its kind, as there are as many as there are libraries, so
    // this lookup gives null and library_group is asked by name.
    EXPECT_EQ(palettes.group(PaletteGroupKind::Library), nullptr);
    EXPECT_EQ(palettes.find_builtin_entity("Car"), nullptr) << "library entities are found by path";
    EXPECT_EQ(palettes.find_relation("no such relation"), nullptr);
}

// The folder given for the plug-ins does not exist. The plug-in groups are still there, only
// empty, so group gives a list with a count of 0 and not null.
TEST_F(PalettesTest, WithoutPluginsTheLibrariesStillLoad)
{
    Palettes palettes;
    palettes.load(dir.filePath("no-objects"), data());
    EXPECT_EQ(palettes.group(PaletteGroupKind::Functional)->count(), 0);
    EXPECT_EQ(palettes.library_group("Physics")->count(), 4);
    EXPECT_EQ(palettes.find_relation("Αναλογία"), nullptr);
}

TEST_F(PalettesTest, MissingLibrariesFolderIsReported)
{
    Palettes palettes;
    // SetUp filled only the folder data, so this one has no libraries folder.
    palettes.load(objects(), dir.filePath("empty-data"));
    EXPECT_TRUE(palettes.library_names().isEmpty());
    // The problems are moved out to the caller: the first call gives the one entry and the second
    // an empty list.
    const std::vector<LibraryProblem> problems = palettes.take_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, LibraryProblem::NoLibrariesFolder);
    EXPECT_EQ(library_problem_text(problems[0]), text("Msg33"));
    EXPECT_TRUE(palettes.take_problems().empty()) << "taken once";
    EXPECT_FALSE(palettes.reload_library("Physics"));
}

// Four bad files go into Physics, and both libraries must still show their four sound entities
// each. Unlike the reader's test, this one goes through the palettes and looks at the messages the
// user would see.
TEST_F(PalettesTest, HostileEntityFilesAreReportedAndTheRestLoads)
{
    const QString physics = library("Physics");
    {
        // Here the whole container is cut in half, not just a stream inside it. The braces matter:
        // leaving them closes both files, so the shortened one is fully written before the
        // palettes read it.
        QFile car(physics + "/Car.mof");
        ASSERT_TRUE(car.open(QIODevice::ReadOnly));
        QFile cut(physics + "/Truncated.mof");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(car.readAll().left(car.size() / 2));
    }
    formwright::MofDocument old = sample(physics + "/Car.mof");
    old.version = "2.0";
    old.name = "Old car";
    ASSERT_TRUE(formwright::write_mof_file(physics + "/Old.mof", old));
    formwright::MofDocument escaping = sample(physics + "/Lamp.mof");
    // Two steps up from data/ActiveLibraries/Physics is data, so a folder made from this name
    // would be data/escaped, which the search at the end does not allow.
    escaping.name = "../../escaped";
    ASSERT_TRUE(formwright::write_mof_file(physics + "/Escape.mof", escaping));
    {
        // The attribute count of a logical entity made huge.
        QByteArray stream = formwright::write_mof_stream(sample(library("Ecology") + "/Weather.mof"));
        const qsizetype at = stream.indexOf("EVENTUAL") - 4 - 4;
        // If the word were missing, indexOf would give -1 and the position would be -9. Stopping
        // here keeps the write below inside the buffer.
        ASSERT_GT(at, 0);
        qToLittleEndian<qint32>(0x7ffffff0, stream.data() + at);
        // The entity comes from Ecology but is written to Physics, so Ecology has no bad file and
        // must load without a problem.
        CompoundWriter writer(physics + "/Huge.mof");
        writer.add_stream({"Objects"}, stream);
        ASSERT_TRUE(writer.commit());
    }

    Palettes palettes;
    palettes.load(objects(), data());
    EXPECT_EQ(palettes.library_group("Physics")->count(), 4);
    EXPECT_EQ(palettes.library_group("Ecology")->count(), 4);

    std::map<QString, QString> reported; // file name -> the message's key
    const std::vector<LibraryProblem> problems = palettes.take_problems();
    for (const LibraryProblem& problem : problems) {
        const QString message = library_problem_text(problem);
        EXPECT_TRUE(message.contains(text("File"))) << message.toStdString();
        for (const char* file : {"Truncated.mof", "Old.mof", "Escape.mof", "Huge.mof"}) {
            if (message.contains(physics + "/" + file))
                reported[file] = message.contains(text("Msg2")) ? "Msg2" : "Msg1";
        }
    }
    // The map would fold two reports about one file into one and leave out a file it does not
    // know. Counting the problems as well shows that there are exactly four.
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_TRUE(notifier.messages.empty()) << "the window says them";
    const std::map<QString, QString> expected{
        {"Truncated.mof", "Msg1"}, {"Old.mof", "Msg2"}, {"Escape.mof", "Msg1"}, {"Huge.mof", "Msg1"}};
    EXPECT_EQ(reported, expected);

    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(dir.path()).relativeFilePath(it.next());
        EXPECT_TRUE(relative == "data" || relative.startsWith("data/ActiveLibraries")) << relative.toStdString();
        EXPECT_FALSE(relative.contains("escaped")) << relative.toStdString();
    }
}

// A project stores the path of an entity as it was on the machine where it was saved. The lookup
// therefore has to work from the end of the path, the library and the file name, and not from the
// folders before them.
TEST_F(PalettesTest, StoredPathsFindTheirEntity)
{
    Palettes palettes;
    palettes.load(objects(), data());
    Prototype* car = named(palettes.library_group("Physics"), "Car");
    Prototype* fish = named(palettes.library_group("Ecology"), "Fish");
    ASSERT_TRUE(car && fish);

    struct Case {
        QString stored;
        Prototype* expected;
    };
    // Both kinds of slash and any case are accepted, so ActiveLibraries\PHYSICS\Car.mof finds Car.
    // The library must be one that is loaded: Car.mof under Chemistry gives null although Physics
    // has a Car, and so does a bare Car.mof, which names no library.
    const std::vector<Case> cases = {
        {library("Physics") + "/Car.mof", car},
        {library("Physics") + "/./Car.mof", car},
        {"C:\\Users\\x\\ActiveLibraries\\PHYSICS\\Car.mof", car},
        {"D:\\Tessary\\ActiveLibraries\\Ecology\\fish.MOF", fish},
        {"/home/someone/.local/share/Tessary/ActiveLibraries/Physics/Car.mof", car},
        {"ActiveLibraries\\Ecology\\Fish.mof", fish},
        {"/srv/school/ActiveLibraries/Chemistry/Car.mof", nullptr},
        {"C:\\ActiveLibraries\\Physics\\Truck.mof", nullptr},
        {"Car.mof", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(palettes.find_library_entity(c.stored), c.expected) << c.stored.toStdString();
}

// Follows one library through a reload, then adds a library and removes another, watching the
// order and the group numbers.
TEST_F(PalettesTest, ReloadReplacesTheLibraryEntities)
{
    Palettes palettes;
    palettes.load(objects(), data());
    Prototype* old_car = palettes.find_library_entity(library("Physics") + "/Car.mof");
    ASSERT_TRUE(old_car);
    SheetModel sheet(notifier);
    // Placed before the reload, so that the sheet holds an object made from a prototype that is
    // about to be replaced.
    SheetObject& placed = sheet.add_object(old_car);

    ASSERT_TRUE(QFile::remove(library("Physics") + "/Thermometer.mof"));
    formwright::MofDocument truck = sample(library("Physics") + "/Car.mof");
    truck.name = "Truck";
    ASSERT_TRUE(formwright::write_mof_file(library("Physics") + "/Truck.mof", truck));
    ASSERT_TRUE(palettes.reload_library("Physics"));

    const ObjectList* physics = palettes.library_group("Physics");
    ASSERT_TRUE(physics);
    // One file was removed and one added, so the count stays 4 and proves little alone; the two
    // names below show that the change was taken in.
    EXPECT_EQ(physics->count(), 4);
    EXPECT_TRUE(named(physics, "Truck"));
    EXPECT_FALSE(named(physics, "Thermometer"));
    Prototype* new_car = palettes.find_library_entity(library("Physics") + "/Car.mof");
    ASSERT_TRUE(new_car);
    // The old prototype is still alive, as its use below shows, so the new one cannot have been
    // given the same address by chance.
    EXPECT_NE(new_car, old_car);
    // Whoever still holds the old prototype, and the sheet's clone, go on.
    EXPECT_EQ(old_car->get_name(), "Car");
    EXPECT_FALSE(placed.prototype()->get_icon().isNull());
    EXPECT_EQ(palettes.library_names(), (QStringList{"Ecology", "Physics"}));

    // Only existing library folders, by a plain name.
    EXPECT_FALSE(palettes.reload_library("../Physics"));
    EXPECT_FALSE(palettes.reload_library("Chemistry"));
    EXPECT_FALSE(palettes.reload_library(""));
    ASSERT_TRUE(QDir().mkpath(library("Chemistry")));
    ASSERT_TRUE(QFile::copy(library("Physics") + "/Lamp.mof", library("Chemistry") + "/Lamp.mof"));
    // Reloading a library that exists on disk but has no group yet adds one. It goes to the end,
    // so Chemistry follows Physics here and is not sorted in.
    ASSERT_TRUE(palettes.reload_library("Chemistry"));
    EXPECT_EQ(palettes.library_names(), (QStringList{"Ecology", "Physics", "Chemistry"}));
    // The group number is the library's place in the list, counted from 1: Chemistry is third.
    // Removing Ecology moves it up, and the number must follow, giving 2.
    EXPECT_EQ(palettes.library_group("Chemistry")->get_group(), 3);
    palettes.remove_library("Ecology");
    EXPECT_EQ(palettes.library_names(), (QStringList{"Physics", "Chemistry"}));
    EXPECT_EQ(palettes.library_group("Chemistry")->get_group(), 2);
    EXPECT_TRUE(notifier.messages.empty());
}

// The test library's folder is there from the start but gets a group only between add_test_library
// and remove_test_library.
TEST_F(PalettesTest, TestLibraryComesAndGoes)
{
    ASSERT_TRUE(QDir().mkpath(library("_test__")));
    ASSERT_TRUE(QFile::copy(library("Physics") + "/Lamp.mof", library("_test__") + "/Lamp.mof"));
    Palettes palettes;
    palettes.load(objects(), data());
    EXPECT_FALSE(palettes.library_names().contains("_test__")) << "read only when the editor asks";

    ASSERT_TRUE(palettes.add_test_library());
    EXPECT_EQ(palettes.library_names(), (QStringList{"Ecology", "Physics", "_test__"}));
    // While the group is there, its entities can be found by path like those of the other
    // libraries, and both ways lead to the same prototype.
    Prototype* trial = palettes.find_library_entity(library("_test__") + "/Lamp.mof");
    ASSERT_TRUE(trial);
    EXPECT_EQ(trial, palettes.library_group("_test__")->get(0));
    EXPECT_EQ(trial->get_picture_path(), "ActiveLibraries/_test__/Lamp/lamp_off.bmp");
    EXPECT_FALSE(trial->get_icon().isNull());

    palettes.remove_test_library();
    EXPECT_EQ(palettes.library_group("_test__"), nullptr);
    // Removal must also reach the search by path, or a stored path could still lead to an entity
    // that no group shows.
    EXPECT_EQ(palettes.find_library_entity(library("_test__") + "/Lamp.mof"), nullptr);
    // The pointer taken before the removal can still be used, just as an old prototype can after a
    // reload.
    EXPECT_EQ(trial->get_name(), "Lamp");

    ASSERT_TRUE(QDir(library("_test__")).removeRecursively());
    // Without its folder the library cannot be added, and the call says so by returning false.
    EXPECT_FALSE(palettes.add_test_library());
}

} // namespace
} // namespace tessary::testing
