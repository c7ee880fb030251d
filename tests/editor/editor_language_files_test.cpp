// The editor's four language files against its sources: every key the
// windows look up has a text in each language.

#include "editor/core/editor_texts.h"
#include "platform/ini_file.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "test_paths.h"
#include <set>

namespace formwright {
namespace {

// Collects the text keys used in the editor's source code and checks that each language file has a
// text for them. keys_in_sources reads the .cpp and .h files under the editor folder as plain text
// and gathers numbers with two patterns; the test then loads the four files in turn and looks up
// each key. Both sides are found through this source folder, set at build time, so the source tree
// must be present when the test runs.
const QString source_dir = QStringLiteral(TESSARY_SOURCE_DIR);

std::set<int> keys_in_sources()
{
    std::set<int> keys;
    // texts.text(130), texts_.text(130), text(130); and the named keys of the checks.
    const QRegularExpression lookup(QStringLiteral(R"(\btext\((\d+)\))"));
    // Both patterns need a number written out in digits. A key computed at run time or passed to
    // text() in a variable is not seen here, unless it is one of the named constants.
    const QRegularExpression named(QStringLiteral(R"(inline constexpr int \w+ = (\d+);)"));
    QDirIterator files(source_dir + QStringLiteral("/editor"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = lookup.globalMatch(text);
        while (matches.hasNext())
            keys.insert(matches.next().captured(1).toInt());
        // The keys the checks answer with.
        const qsizetype begin = text.indexOf(QLatin1String("namespace keys {"));
        const qsizetype end = text.indexOf(QLatin1String("} // namespace keys"));
        // Constants count only between the two marker lines, since other integer constants in the
        // sources are not text keys. A file without the markers gives -1 and is skipped, so
        // rewording either marker would silently drop these keys.
        if (begin >= 0 && end > begin) {
            auto named_keys = named.globalMatch(text.mid(begin, end - begin));
            while (named_keys.hasNext())
                keys.insert(named_keys.next().captured(1).toInt());
        }
    }
    return keys;
}

TEST(EditorLanguageFiles, EveryKeyTheEditorUsesHasATextInAllFourLanguages)
{
    const std::set<int> used = keys_in_sources();
    // Guards against an empty result: with a wrong folder or a pattern that no longer fits, the
    // loops below would check nothing and pass.
    ASSERT_GT(used.size(), 100u);
    for (int index = 1; index <= 4; ++index) {
        const QString path = source_dir + QStringLiteral("/data/lang/formwright/") + language_file_name(index);
        EditorTexts texts;
        // Stops at a file that fails to load, which would otherwise report each key as missing.
        ASSERT_TRUE(texts.load(path)) << path.toStdString();
        for (int key : used)
            EXPECT_NE(texts.text(key), QStringLiteral("{unknown}")) << path.toStdString() << " key " << key;
    }
}

} // namespace
} // namespace formwright
