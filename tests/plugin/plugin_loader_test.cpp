/*
 * Fills a temporary objects folder with good, broken and fake libraries, loads them through
 * PluginLoader and checks the resulting lists and the log. The fixture makes the folder and starts
 * the log before each test; the test then copies files in and only afterwards creates a loader.
 * The Primset tests skip the folder and read the library of the build tree through the shared
 * helper. Object order counts throughout, as lists are compared by position.
 */
#include "plugin_fixture.h"

#include <QSaveFile>

namespace tessary {
namespace {

using testing::log_lines;
using testing::logged;

// objects/ in a temporary folder, filled per test.
class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        objects = QDir(dir.path()).filePath("objects");
        ASSERT_TRUE(QDir().mkpath(objects));
        init_log();
    }

    void copy_in(const char* from, const QString& name)
    {
        // QFile::copy does not overwrite, so a name can be used once per test. A failed ASSERT
        // leaves this helper but not the calling test.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(from), QDir(objects).filePath(name))) << from;
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(objects).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope, before a loader looks at the
        // folder.
        file.write(bytes);
    }

    std::vector<QString> names(const ObjectList& list) const
    {
        std::vector<QString> result;
        for (int i = 0; i < list.count(); ++i) {
            result.push_back(list.get(i)->get_name());
        }
        return result;
    }

    QTemporaryDir dir;
    QString objects;
};

TEST_F(PluginFolderTest, EmptyFolderGivesNothing)
{
    write("readme.txt", "not a plug-in");
    const PluginLoader loader(objects);
    ObjectList list;
    EXPECT_EQ(loader.LoadAbstractObjects(list), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(logged("No plugins found!"));
    // The closing line is logged even when nothing was found.
    EXPECT_EQ(log_lines().back(), "No more AO plugins");
}

TEST_F(PluginFolderTest, BadLibrariesAreRefusedAndTheOthersStillLoad)
{
    // In name order the two fake files come before this library and the other bad ones after it,
    // so a failure on either side must not stop the loading.
    copy_in(PRIMSET_FILE, "libprimset.so");
    copy_in(TEST_PLUGIN_WRONG_VERSION_FILE, "wrong_version.so");
    copy_in(TEST_PLUGIN_NO_EXPORTS_FILE, "no_exports.so");
    copy_in(TEST_PLUGIN_THROWS_FILE, "throws.so");
    // The literal is split because \x takes as many hex digits as follow and would swallow the E.
    // The length is 1 + 18 = 19 bytes.
    write("garbage.so",
        QByteArray("\x7f"
                   "ELF but not really",
            19));
    write("empty.so", QByteArray());

    const PluginLoader loader(objects);
    ObjectList list;
    // All nine objects come from libprimset.so; the refused libraries add none.
    EXPECT_EQ(loader.LoadAbstractObjects(list), 9);
    EXPECT_EQ(names(list).front(), "Πλαίσιο 1");
    EXPECT_EQ(names(list).back(), "Συννεφάκι 3");

    EXPECT_TRUE(logged("LoadAbstractObjects: garbage.so could not be loaded"));
    EXPECT_TRUE(logged("LoadAbstractObjects: empty.so could not be loaded"));
    EXPECT_TRUE(logged("wrong_version.so plugin: interface version 1 expected, refused"));
    EXPECT_TRUE(logged("no_exports.so plugin:does not contain Abstract Objects"));
    EXPECT_TRUE(logged("throws.so plugin failed: broken plug-in"));
    EXPECT_TRUE(logged("Found dll :libprimset.so"));
    EXPECT_EQ(log_lines().back(), "No more AO plugins");

    // The wrong version's functional export is never called either.
    ObjectList functional;
    // The same loader reads the folder again for another export and fills a separate list.
    EXPECT_EQ(loader.LoadFuncRelations(functional), 16);
    EXPECT_TRUE(logged("no_exports.so plugin:does not contain Semi Quantitative Relations"));
    EXPECT_EQ(log_lines().back(), "No more SR plugins");
}

TEST_F(PluginFolderTest, LibrariesLoadInNameOrderAndDecoratedNamesAreFound)
{
    copy_in(PRIMSET_FILE, "libprimset.so");
    copy_in(TEST_PLUGIN_DECORATED_FILE, "a_decorated.so");
    copy_in(TEST_PLUGIN_DECORATED_FILE, "z_decorated.so");
    const PluginLoader loader(objects);
    ObjectList list;
    loader.LoadAbstractObjects(list);
    const std::vector<QString> got = names(list);
    // One object from each decorated copy plus the nine of the primset: 1 + 9 + 1 = 11. The
    // primset was copied first but lands in the middle, so the name decides the order and not the
    // time of copying.
    ASSERT_EQ(got.size(), 11U);
    EXPECT_EQ(got.front(), "Extra frame");
    EXPECT_EQ(got[1], "Πλαίσιο 1");
    EXPECT_EQ(got.back(), "Extra frame");
}

TEST_F(PluginFolderTest, EveryEnumerationRepeatsWithTheSameObjects)
{
    copy_in(PRIMSET_FILE, "libprimset.so");
    const PluginLoader loader(objects);
    for (PluginExport kind : all_plugin_exports) {
        ObjectList first;
        loader.load(kind, first);
        for (int pass = 0; pass < 2; ++pass) {
            ObjectList again;
            loader.load(kind, again);
            ASSERT_EQ(again.count(), first.count()) << plugin_export_name(kind) << " pass " << pass;
            for (int i = 0; i < first.count(); ++i) {
                // Compares pointers, not contents. Each list called again is destroyed after its
                // pass while first still refers to the same objects, so a list must not delete
                // what it holds.
                EXPECT_EQ(again.get(i), first.get(i)) << plugin_export_name(kind) << " #" << i;
            }
        }
    }
}

TEST(Primset, DisplayNamesInExportOrder)
{
    // The names are persistent keys of models: they must not drift.
    const std::pair<PluginExport, std::vector<QString>> cases[] = {
        {PluginExport::VisualObjects, {"Χρονόμετρο", "Ρολόι"}},
        {PluginExport::AbstractObjects,
            {"Πλαίσιο 1", "Πλαίσιο 2", "Πλαίσιο 3", "Σ. Πλαίσιο 1", "Σ. Πλαίσιο 2", "Σ. Πλαίσιο 3", "Συννεφάκι 1",
                "Συννεφάκι 2", "Συννεφάκι 3"}},
        {PluginExport::FuncRelations,
            {"Συνάρτηση", "Αναλογία", "Αντίστροφη Αναλογία", "Παραβολή", "Α βαθμού Γραμμική", "Πολυώνυμο β βαθμού",
                "Πολυώνυμο γ βαθμού", "Τετραγωνική Ρίζα", "Ημιτονοειδής", "Συνημιτονοειδής", "Εφαπτόμενη", "Λογάριθμος",
                "Εκθετική", "Ομογραφική", "ax^3", "Νιοστή Δύναμη"}},
    };
    for (const auto& [kind, expected] : cases) {
        std::vector<QString> got;
        // The helper's loader and list are gone by now, so the prototypes have to outlive both.
        for (Prototype* p : testing::primset_prototypes(kind)) {
            got.push_back(p->get_name());
        }
        // Comparing whole vectors also catches an added, missing or reordered name.
        EXPECT_EQ(got, expected) << plugin_export_name(kind);
    }
}

TEST(Primset, PalettePrototypesHaveIconsAndAbstractOnesPictureKindZero)
{
    for (PluginExport kind :
        {PluginExport::VisualObjects, PluginExport::AbstractObjects, PluginExport::FuncRelations}) {
        for (Prototype* p : testing::primset_prototypes(kind)) {
            EXPECT_FALSE(p->get_icon().isNull()) << qPrintable(p->get_name());
            // The picture kind is 0 for abstract objects and -1 for the other two exports.
            EXPECT_EQ(p->get_picture_kind(), kind == PluginExport::AbstractObjects ? 0 : -1)
                << qPrintable(p->get_name());
        }
    }
}

} // namespace
} // namespace tessary
