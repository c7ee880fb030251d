// Our file types as a desktop sees them once the package's MIME file is
// installed: by extension, and by the compound-file header where another
// program's type shares the extension (.mof is also a text format).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace {

TEST(MimeTypes, ModelsEntitiesAndThemesAreKnownByNameAndHeader)
{
    // The system's types and ours in one database, as the package's
    // installation leaves them.
    const QString system_types = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
    const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (update.isEmpty() || !QFileInfo::exists(system_types))
        GTEST_SKIP() << "shared-mime-info is not installed";
    QTemporaryDir share;
    ASSERT_TRUE(share.isValid());
    const QDir root(share.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("mime/packages")));
    ASSERT_TRUE(QFile::copy(system_types, root.filePath(QStringLiteral("mime/packages/freedesktop.org.xml"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSARY_SOURCE_DIR "/data/desktop/org.tessary.Tessary.mime.xml"),
        root.filePath(QStringLiteral("mime/packages/org.tessary.Tessary.xml"))));
    QProcess process;
    process.start(update, {root.filePath(QStringLiteral("mime"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Read before the first QMimeDatabase of this process.
    qputenv("XDG_DATA_DIRS", share.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());

    QFile text_mof(root.filePath(QStringLiteral("schema.mof")));
    ASSERT_TRUE(text_mof.open(QIODevice::WriteOnly));
    text_mof.write("#pragma locale (\"en_US\")\ninstance of CIM_Example\n{\n    Name = \"x\";\n};\n");
    text_mof.close();
    QDir libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"));
    const QString some_library = libraries.entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    const QString entity = QDir(libraries.filePath(some_library)).entryList({"*.mof"}, QDir::Files).value(0);
    ASSERT_FALSE(entity.isEmpty());

    struct Case {
        QString file;
        const char* type;
    };
    const Case cases[] = {
        {QStringLiteral(TESSARY_SOURCE_DIR "/examples/quantitative/cars.mdl"), "application/x-tessary-model"},
        {QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.prb"), "application/x-tessary-theme"},
        {libraries.filePath(some_library + QLatin1Char('/') + entity), "application/x-tessary-entity"},
        {text_mof.fileName(), "text/x-mof"},
    };
    const QMimeDatabase database;
    for (const Case& c : cases) {
        EXPECT_EQ(database.mimeTypeForFile(c.file).name(), QLatin1String(c.type)) << c.file.toStdString();
        EXPECT_TRUE(database.mimeTypeForFile(c.file).inherits(QStringLiteral("application/x-ole-storage"))
            || QLatin1String(c.type) == QLatin1String("text/x-mof"));
    }
}

} // namespace
