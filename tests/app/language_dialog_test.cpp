/*
 * Checks the dialog that chooses the program's language, and choose_language(), which runs it and
 * reports the outcome. Some tests click the buttons of a dialog they made themselves. Others let
 * choose_language() open it modally and must queue their click first, through when_shown(),
 * because the call does not return until the dialog is answered. A choice is followed into the
 * settings file, the Language object and the messages kept by the notifier.
 */
#include "app/language_dialog.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "platform/settings.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "test_paths.h"
#include <functional>

namespace tessary {
namespace {

const QString lang_dir = QStringLiteral(TESSARY_SOURCE_DIR "/data/lang");

// The settings live in a temporary folder, so a test neither reads nor changes those of the user.
// The order of the members matters: the settings need the folder's path, and the language is given
// the address of the settings.
class LanguageDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString stored() const { return settings.read_string(QStringLiteral("LANGUAGE"), QStringLiteral("Default")); }

    // Acts on the dialog once it is up and running modally.
    static void when_shown(std::function<void(LanguageDialog&)> act)
    {
        // A timer of 0 ms fires once an event loop runs, here the dialog's own. By then the dialog
        // is the active modal widget and can be found without a pointer to it.
        QTimer::singleShot(0, [act = std::move(act)] {
            auto* dialog = qobject_cast<LanguageDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
    }

    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("tessary.ini"))};
    Language language{lang_dir, &settings};
    RecordingNotifier notifier;
};

TEST_F(LanguageDialogTest, FirstStartOffersNoCancelAndCannotBeDismissed)
{
    LanguageDialog dialog(language, QStringLiteral("None"));
    EXPECT_FALSE(dialog.can_cancel());
    EXPECT_EQ(dialog.cancel_button(), nullptr);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    // Visibility is the telling check: result() is 0 before an answer and after a rejection alike.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    dialog.language_button(english)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored(), QStringLiteral("english.txt"));
    EXPECT_EQ(language.language_index(), english);
}

TEST_F(LanguageDialogTest, WithAKnownLanguageCancelLeavesEverythingAsItWas)
{
    ASSERT_TRUE(language.set_language_index(greek));
    LanguageDialog dialog(language, language.display_name());
    ASSERT_NE(dialog.cancel_button(), nullptr);
    dialog.show();
    dialog.cancel_button()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored(), QStringLiteral("Greek.txt"));
}

TEST_F(LanguageDialogTest, ButtonsChooseTheFourLanguages)
{
    ASSERT_TRUE(language.set_language_index(english));
    for (int index = greek; index <= portuguese; ++index) {
        LanguageDialog dialog(language, language.display_name());
        // The dialog is never shown; click() works on the button all the same and spares the event
        // loop.
        dialog.language_button(index)->click();
        EXPECT_EQ(dialog.chosen_index(), index);
        EXPECT_TRUE(dialog.stored());
        EXPECT_EQ(stored(), Language::file_name_of(index));
    }
    EXPECT_EQ(LanguageDialog(language, QStringLiteral("Greek")).language_button(5), nullptr);
}

TEST_F(LanguageDialogTest, AChangeFromAKnownLanguageAsksForARestartAndFirstStartDoesNot)
{
    struct Case {
        const char* what;
        int before; // 0: first start
        bool cancel;
        size_t messages;
    };
    const Case cases[] = {
        {"first start", no_language, false, 0},
        {"change", english, false, 1},
        {"cancelled", english, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.messages.clear();
        // Forgets the choice of the case before, which the new Language would otherwise find in
        // the shared settings.
        settings.remove_section(QStringLiteral("LANGUAGE"));
        auto fresh = std::make_shared<Language>(lang_dir, &settings);
        set_current_language(fresh);
        if (c.before != no_language)
            fresh->set_language_index(c.before);
        when_shown([&](LanguageDialog& dialog) {
            if (c.cancel)
                dialog.cancel_button()->click();
            else
                dialog.language_button(french)->click();
        });
        // Case by case: a first start ends in French with no message, a change from English ends
        // in French with one, and a cancelled dialog returns false and stays with English.
        EXPECT_EQ(choose_language(*fresh, notifier), !c.cancel);
        EXPECT_EQ(fresh->language_index(), c.cancel ? c.before : french);
        ASSERT_EQ(notifier.messages.size(), c.messages);
        if (c.messages != 0) {
            // Shown in the language just chosen.
            EXPECT_TRUE(notifier.messages[0].text.startsWith(QStringLiteral("Veuillez redémarrer Tessary")))
                << notifier.messages[0].text.toStdString();
            EXPECT_EQ(notifier.messages[0].caption, QStringLiteral("Info"));
        }
    }
    // The current language is shared by the whole program, so it is cleared for the tests that
    // follow.
    set_current_language(nullptr);
}

TEST_F(LanguageDialogTest, AChoiceThatCannotBeStoredIsReported)
{
    // A plain file stands where the settings path needs a folder, so blocker/tessary.ini cannot be
    // created, whatever rights the user has.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings unwritable(dir.filePath(QStringLiteral("blocker/tessary.ini")));
    Language fresh(lang_dir, &unwritable);
    when_shown([](LanguageDialog& dialog) { dialog.language_button(english)->click(); });
    // A failed save still counts as a choice. As this is a first start, no request to restart
    // joins the one message.
    EXPECT_TRUE(choose_language(fresh, notifier));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, QStringLiteral("The settings could not be saved."));
    EXPECT_EQ(fresh.language_index(), english); // used for this run all the same
}

} // namespace
} // namespace tessary
