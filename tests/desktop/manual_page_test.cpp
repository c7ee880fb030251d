// Which manual page Help opens for each language, as the installed tree
// holds it: the language's own, else English, else the single help page.

#include "app/manual_page.h"
#include "app/manual_window.h"
#include "modal_dialogs.h"
#include "platform/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tessary {
namespace {

void touch(const QDir& root, const QString& relative)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root.filePath(relative)).absolutePath()));
    QFile file(root.filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(ManualPage, ChoosesTheUsersLanguageThenEnglishThenTheHelpPage)
{
    struct Case {
        QStringList present;
        int language;
        QString expected;
    };
    const QString chapter = QString::fromLatin1(manual_building_chapter);
    const QString el = QStringLiteral("docs/manual/el/") + chapter;
    const QString en = QStringLiteral("docs/manual/en/") + chapter;
    const QString pt = QStringLiteral("docs/manual/pt/") + chapter;
    const QString help = QStringLiteral("docs/help/model-window.html");
    const Case cases[] = {
        {{el, en, help}, greek, el}, {{el, en, help}, english, en}, {{el, en, pt, help}, portuguese, pt},
        {{el, en, help}, french, en}, // no French manual
        {{el, en, help}, no_language, en}, {{el, help}, english, help}, // no English manual either
        {{}, greek, help}, // nothing at all: still a path to report
    };
    for (const Case& c : cases) {
        QTemporaryDir program;
        ASSERT_TRUE(program.isValid());
        const QDir root(program.path());
        for (const QString& file : c.present)
            touch(root, file);
        EXPECT_EQ(manual_page(program.path(), c.language, chapter), root.filePath(c.expected))
            << c.present.join(' ').toStdString() << " language " << c.language;
    }
}

// The build tree holds the manual as the package installs it, so every
// language Help can choose has the chapter F1 opens, and every chapter the
// pictures it shows.
TEST(ManualPage, ShippedManualHasEveryChapterAndPicture)
{
    const QDir manual(QStringLiteral(TESSARY_PROGRAM_DIR "/docs/manual"));
    const QStringList english = QDir(manual.filePath(QStringLiteral("en"))).entryList({"*.html"}, QDir::Files);
    ASSERT_TRUE(english.contains(QString::fromLatin1(manual_building_chapter))) << english.join(' ').toStdString();
    for (const QString& language :
        {QStringLiteral("en"), QStringLiteral("el"), QStringLiteral("fr"), QStringLiteral("pt")}) {
        const QDir folder(manual.filePath(language));
        EXPECT_EQ(folder.entryList({"*.html"}, QDir::Files), english) << language.toStdString();
        for (const QString& page : folder.entryList({"*.html"}, QDir::Files)) {
            QFile file(folder.filePath(page));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            static const QRegularExpression source(QStringLiteral("(?:src|href)=\"([^\"#:]+)\""));
            for (auto match = source.globalMatch(html); match.hasNext();) {
                const QString target = match.next().captured(1);
                EXPECT_TRUE(QFileInfo::exists(folder.filePath(target)))
                    << language.toStdString() << '/' << page.toStdString() << " -> " << target.toStdString();
            }
        }
    }
}

// F1 in a window that has the shortcut (the launcher) opens the page asked
// for at that moment: the language may have changed since the start.
TEST(ManualPage, F1InTheWindowOpensThePageOfTheMoment)
{
    QWidget window;
    QString page = QStringLiteral("/manual/en/index.html");
    std::vector<QUrl> opened;
    add_manual_shortcut(
        window, [&page] { return page; },
        [&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F1);
    page = QStringLiteral("/manual/el/index.html");
    QTest::keyClick(&window, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/manual/en/index.html")));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QStringLiteral("/manual/el/index.html")));
}

// Without a browser of the desktop the manual still opens: F1 shows the
// page in the program's own window, and a missing page is a message.
TEST(ManualPage, F1ShowsThePageInTheProgramsOwnWindowAndAMissingOneIsTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("index.html"));
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Tessary manual</title></head><body><h1>Building a model</h1></body></html>");
    }
    QString asked = page;
    QWidget window;
    add_manual_shortcut(window, [&asked] { return asked; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F1);
    ManualWindow& manual = ManualWindow::instance();
    ASSERT_TRUE(manual.isVisible());
    EXPECT_EQ(manual.browser()->source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(manual.browser()->toPlainText().contains(QStringLiteral("Building a model")));
    EXPECT_EQ(manual.windowTitle(), QStringLiteral("Tessary manual"));
    if (QByteArray folder = qgetenv("TESSARY_SCREENSHOT_DIR"); !folder.isEmpty())
        manual.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("manual-window.png")));
    manual.close();

    asked = dir.filePath(QStringLiteral("missing.html"));
    QString told;
    testing::with_dialog([&] { QTest::keyClick(&window, Qt::Key_F1); },
        [&](QDialog& box) {
            told = static_cast<QMessageBox&>(box).text();
            static_cast<QMessageBox&>(box).accept();
        });
    EXPECT_TRUE(told.contains(QStringLiteral("missing.html"))) << told.toStdString();
    EXPECT_FALSE(manual.isVisible());
}

} // namespace
} // namespace tessary
