// F1 in the entity editor opens its chapter of the manual in the language
// the editor speaks, also after the main program switched it.

#include "editor/app/editor_window.h"
#include "editor/core/editor_manual.h"
#include "scripted_questions.h"
#include "test_paths.h"

#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace formwright {
namespace {

// The macro is a string literal, so it joins the folder text at compile time and only the file
// name is added at run time. The name is read as Latin-1 and nothing here checks that the file
// exists.
QString lang(const char* file)
{
    return QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/") + QString::fromLatin1(file);
}

TEST(EditorManual, TheChapterFollowsTheLanguageFileAndFallsBackToEnglish)
{
    const QString source = QStringLiteral(TESSARY_SOURCE_DIR);
    const struct {
        QString language_file;
        const char* code;
    } cases[] = {
        {lang("greek2.txt"), "el"},
        {lang("english2.txt"), "en"},
        {lang("french2.txt"), "fr"},
        {lang("Portuguese2.txt"), "pt"},
        {QStringLiteral("/elsewhere/GREEK2.TXT"), "el"},
        {QString(), "en"},
        {QStringLiteral("klingon2.txt"), "en"},
    };
    // The code comes from the file name alone: "/elsewhere/GREEK2.TXT" still gives "el", so
    // neither folder nor letter case counts. An empty path and the unknown "klingon2.txt" both end
    // at "en".
    for (const auto& c : cases) {
        EXPECT_EQ(manual_code_of(c.language_file), QString::fromLatin1(c.code)) << c.language_file.toStdString();
        EXPECT_TRUE(editor_manual_page(source, c.language_file)
                        .endsWith(QStringLiteral("/docs/manual/%1/08-entity-editor.html").arg(c.code)));
    }
    QTemporaryDir empty;
    EXPECT_TRUE(
        editor_manual_page(empty.path(), lang("french2.txt")).endsWith(QLatin1String("/en/08-entity-editor.html")))
        << "a tree without the French manual points at the English one";
}

TEST(EditorManual, F1OpensTheChapterInTheEditorsLanguage)
{
    QTemporaryDir dir;
    // Declared before the window because the open_url callback keeps a reference to it; the window
    // is then destroyed first.
    std::vector<QUrl> opened;
    EditorPaths paths;
    paths.language_file = lang("english2.txt");
    paths.fallback_language_file = lang("greek2.txt");
    paths.config_file = dir.filePath(QStringLiteral("formwright.cfg"));
    paths.libraries_root = dir.filePath(QStringLiteral("ActiveLibraries"));
    paths.work_dir = dir.filePath(QStringLiteral("work"));
    paths.program_dir = QStringLiteral(TESSARY_SOURCE_DIR);
    paths.open_url = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    EditorWindow window(paths, std::make_unique<testing::ScriptedQuestions>());
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt matches a window's shortcuts only while that window is active, so F1 sent earlier could
    // be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F1);
    // A fatal check, because back() on an empty vector is undefined.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.back().toLocalFile().endsWith(QLatin1String("/docs/manual/en/08-entity-editor.html")));

    // The same window is kept, so the second F1 shows that the language is not fixed when the
    // window is built. The new menu text must not cost the action its shortcut.
    window.switch_language(lang("french2.txt"));
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened.back().toLocalFile().endsWith(QLatin1String("/docs/manual/fr/08-entity-editor.html")));
    EXPECT_EQ(window.action(QStringLiteral("manual"))->text(), QStringLiteral("Manuel"));
    EXPECT_EQ(window.action(QStringLiteral("manual"))->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

} // namespace
} // namespace formwright
