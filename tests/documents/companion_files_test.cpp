// The companion files of a model's history: ".his", "hisxml.xml" and ".txt",
// written and read back.

#include "documents/his_file.h"
#include "history_test_support.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "test_paths.h"

#include <sys/resource.h>

#include <csignal>

namespace tessary {
namespace {

using testing::at;
using testing::count_of;
using testing::fixed_text;
using testing::xml_error;

// Holds the expected companions. The golden test compares with them, and rewrites them when asked
// to through the environment.
const QString golden_dir = QStringLiteral(TESSARY_TEST_DATA_DIR "/history");

// A file that cannot be opened reads as empty bytes, the same as an empty file. Where only
// existence matters, the tests ask QFile::exists() instead.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. It returns nothing because ASSERT_TRUE needs a void function, and a
// failure leaves only this helper: the calling test goes on, marked as failed. The bytes are
// flushed when the QFile is destroyed on return, so the caller can read them at once.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Gives each test an empty folder of its own and a clock that moves only when told to, so the
// saved bytes depend on nothing outside the test.
class CompanionFilesTest : public ::testing::Test {
protected:
    // The path of a model without a suffix. The companions' names are made by appending to it, and
    // only two of them have a dot: "Falling" gives "Falling.txt", "Falling.his" and
    // "Fallinghisxml.xml".
    QString base(const QString& name = QStringLiteral("Falling")) const { return dir.filePath(name); }

    // A session of a few actions: a header, events with none to three items,
    // Greek, characters XML escapes, an empty line, and the save itself.
    void record_session(HistoryWriter& history)
    {
        // The clock is put back first and the writer told to start from it, so the session gives
        // the same bytes however far the clock had moved.
        clock.set(at(2024, 12, 15, 9, 5, 3));
        history.reset_clock();
        history.write_header(QStringLiteral("maria"));
        history.record(QStringLiteral("Insert Object"), {QStringLiteral("Car(1)")});
        // The steps carry the time over a minute and then over an hour: the four events fall at
        // 9:05:03, 9:06:08, 9:06:15 and 10:07:55.
        clock.advance_seconds(65);
        history.record(QStringLiteral("Play"));
        clock.advance_seconds(7);
        history.record(
            QStringLiteral("connect with"), {QStringLiteral("Ταχύτητα:Αυτοκίνητο"), QStringLiteral("x<y & z>w")});
        history.add_text(QStringLiteral("\r\n"));
        clock.advance_seconds(3700);
        history.record(QStringLiteral("Save Model"), {QStringLiteral("Falling")});
    }

    QTemporaryDir dir;
    // The writers in the tests are built on this clock; being locals, they are destroyed before
    // it.
    FixedClock clock{at(2024, 12, 15, 9, 5, 3)};
};

TEST_F(CompanionFilesTest, GoldenFilesAndByteIdenticalRoundTrip)
{
    ASSERT_TRUE(dir.isValid());
    HistoryWriter history(clock, &fixed_text);
    record_session(history);
    // An empty string means that all companions were saved; otherwise the text names the ones that
    // failed.
    ASSERT_EQ(history.save_companions(base()), QString());

    const QByteArray txt = read_bytes(base() + QStringLiteral(".txt"));
    const QByteArray xml = read_bytes(base() + QStringLiteral("hisxml.xml"));
    const QByteArray his = read_bytes(base() + QStringLiteral(".his"));
    // With this variable set, the files of this run become the expected ones before they are
    // compared, so the three comparisons below then hold by construction. The checks after them do
    // not use the golden files and still test the output.
    if (qEnvironmentVariableIsSet("TESSARY_UPDATE_GOLDEN")) {
        QDir().mkpath(golden_dir);
        write_bytes(golden_dir + QStringLiteral("/Falling.txt"), txt);
        write_bytes(golden_dir + QStringLiteral("/Fallinghisxml.xml"), xml);
        write_bytes(golden_dir + QStringLiteral("/Falling.his"), his);
    }
    EXPECT_EQ(txt, read_bytes(golden_dir + QStringLiteral("/Falling.txt")));
    EXPECT_EQ(xml, read_bytes(golden_dir + QStringLiteral("/Fallinghisxml.xml")));
    EXPECT_EQ(his, read_bytes(golden_dir + QStringLiteral("/Falling.his")));
    EXPECT_EQ(xml_error(xml), QString());
    EXPECT_TRUE(txt.startsWith("\r\n\r\n\r\n"));
    // The .his file wraps the same text as the .txt file, so the stream taken out of it must equal
    // that file byte for byte.
    EXPECT_EQ(his_stream_of(his), txt);

    // Reading the companions and saving them again gives the same bytes.
    HistoryWriter reloaded(clock, &fixed_text);
    // A second writer that knows only what the files hold. It saves under another name, so the
    // first files stay as they are, and equal bytes also show that the model's name is not written
    // into them by the save.
    reloaded.load_companions(base());
    EXPECT_EQ(reloaded.text(), history.text());
    ASSERT_EQ(reloaded.save_companions(base(QStringLiteral("Again"))), QString());
    EXPECT_EQ(read_bytes(base(QStringLiteral("Again.txt"))), txt);
    EXPECT_EQ(read_bytes(base(QStringLiteral("Againhisxml.xml"))), xml);
    EXPECT_EQ(read_bytes(base(QStringLiteral("Again.his"))), his);
}

// How many items the last event has decides which elements are still open at its end, and so which
// end tags a save must add and a reload must take off again. Each count is therefore tried as the
// last event before the reload.
TEST_F(CompanionFilesTest, EventsAfterAReloadLandBeforeTheEndTag)
{
    struct Case {
        const char* name;
        int last_event_items; // -1: no event at all
    };
    const Case cases[] = {{"header only", -1}, {"no item", 0}, {"one item", 1}, {"two items", 2}, {"three items", 3}};
    for (const Case& c : cases) {
        HistoryWriter history(clock, &fixed_text);
        history.write_header(QStringLiteral("maria"));
        if (c.last_event_items >= 0) {
            // Built step by step, because record() takes an action name and so cannot leave an
            // event with no item at all.
            history.begin_event();
            history.add_elapsed();
            for (int i = 0; i < c.last_event_items; ++i)
                history.add_text(QStringLiteral("item") + QString::number(i));
        }
        ASSERT_EQ(history.save_companions(base()), QString()) << c.name;

        HistoryWriter reloaded(clock, &fixed_text);
        // Recording is off during the load and must be on again before the new header, which the
        // checks below look for in the saved file.
        reloaded.set_recording(false);
        reloaded.load_companions(base());
        reloaded.set_recording(true);
        // A second user's header in a history that already has one. It must continue the document:
        // a second XML declaration or an early end tag would make it ill-formed, hence the counts
        // of 1 below.
        reloaded.write_header(QStringLiteral("nikos"));
        reloaded.add_text(QStringLiteral("\r\n"));
        reloaded.record(QStringLiteral("Open Model"), {QStringLiteral("Falling")});
        reloaded.record(QStringLiteral("Play"));
        ASSERT_EQ(reloaded.save_companions(base()), QString()) << c.name;

        const QByteArray xml = read_bytes(base() + QStringLiteral("hisxml.xml"));
        EXPECT_EQ(xml_error(xml), QString()) << c.name << "\n" << xml.toStdString();
        EXPECT_EQ(count_of(xml, "</java>"), 1) << c.name;
        EXPECT_EQ(count_of(xml, "<?xml"), 1) << c.name;
        // The event from before the reload, if there was one, plus the two recorded after it: 0 +
        // 2 = 2 for "header only", 1 + 2 = 3 for the other cases.
        EXPECT_EQ(count_of(xml, "<object class=\"HistoryEvent\">"), (c.last_event_items >= 0 ? 1 : 0) + 2) << c.name;
        EXPECT_TRUE(xml.endsWith("</void>\r\n</object>\r\n</java>")) << c.name;
        // The header has to come before the events that follow it. If the event were missing,
        // indexOf() would give -1 and the comparison would fail.
        EXPECT_LT(xml.indexOf("User actionsnikos"), xml.indexOf("Open model")) << c.name;
    }
}

TEST_F(CompanionFilesTest, MissingCompanionsLoadAsAnEmptyHistoryWithoutCreatingFiles)
{
    // The writer is filled first, so that the empty text and XML below show that a load replaces
    // the old history even when it finds no files.
    HistoryWriter history(clock, &fixed_text);
    history.write_header(QStringLiteral("maria"));
    history.record(QStringLiteral("Play"), {QStringLiteral("x")});

    history.load_companions(base(QStringLiteral("Nowhere")));
    EXPECT_TRUE(history.text().isEmpty());
    EXPECT_TRUE(history.xml().isEmpty());
    // The folder must still be empty: looking for the companions may not create them.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // One companion present, the other missing.
    write_bytes(base() + QStringLiteral(".txt"), "\r\n\r\n\r\nline\r\n");
    history.load_companions(base());
    EXPECT_EQ(history.text(), QStringLiteral("\r\n\r\n\r\nline\r\n"));
    EXPECT_TRUE(history.xml().isEmpty());
    EXPECT_FALSE(QFile::exists(base() + QStringLiteral("hisxml.xml")));
    // Only the text was loaded and no header has been written since, yet the XML document with
    // this one event must be well-formed.
    history.record(QStringLiteral("Play"));
    EXPECT_EQ(xml_error(history.xml_document()), QString());
}

TEST_F(CompanionFilesTest, CompanionsAboveTheCapAreNotLoaded)
{
    for (const QString& suffix : {QStringLiteral(".txt"), QStringLiteral("hisxml.xml")}) {
        QFile big(base() + suffix);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte above the cap, the smallest size that must be refused. resize() extends the
        // file without the test having to hold or write that many bytes.
        ASSERT_TRUE(big.resize(HistoryWriter::max_companion_bytes + 1));
    }
    HistoryWriter history(clock, &fixed_text);
    // Gives the writer some content, so that the empty results show the load cleared it.
    history.write_header(QStringLiteral("maria"));
    history.load_companions(base());
    EXPECT_TRUE(history.text().isEmpty());
    EXPECT_TRUE(history.xml().isEmpty());
}

// Files of earlier versions closed their last event as if it had two items,
// which is ill-formed after an event with one item or none; the events
// themselves are kept.
TEST_F(CompanionFilesTest, OlderIllFormedEndingsAreMended)
{
    // The start of a document up to the user's name; the java element stays open for the events or
    // the trailer.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">\r\n"
                            "<string>Vantile History</string>\r\n<string>v0.8</string>\r\n\r\n"
                            "<string>Date:15 - 12 - 2024</string>\r\n<string>User actionsmaria</string>\r\n";
    // An event whose only item is its action name. Its object element is left open, so the right
    // ending is "</object>" and then "</java>".
    const QByteArray event_one_item = "\r\n\r\n\r\n<object class=\"HistoryEvent\">\r\n"
                                      "<void property=\"time1\">\r\n<string>9 : 05 : 03</string>\r\n</void>\r\n"
                                      "<void property=\"time2\">\r\n<string>00 : 00 : 00</string>\r\n</void>\r\n"
                                      "<void property=\"id\">\r\n<string>Play</string>\r\n</void>\r\n";
    // Closes an object, a void and another object before java, which fits only an event with a
    // second item. After one item the "</void>" has nothing to close.
    const QByteArray old_trailer = "</object></void></object>\r\n</java>";
    struct Case {
        const char* name;
        QByteArray file;
        // Events already in the file; the one recorded after the load is added to this number.
        int events;
    };
    const Case cases[] = {
        {"last event with one item", head + event_one_item + old_trailer, 1},
        {"no events", head + old_trailer, 0},
        {"trailing line break", head + event_one_item + "</object>\r\n</java>\r\n", 1},
    };
    // Makes sure that the first case really is ill-formed, since otherwise mending it would prove
    // nothing.
    EXPECT_FALSE(xml_error(cases[0].file).isEmpty());
    for (const Case& c : cases) {
        write_bytes(base() + QStringLiteral("hisxml.xml"), c.file);
        HistoryWriter history(clock, &fixed_text);
        history.load_companions(base());
        EXPECT_FALSE(history.xml().isEmpty()) << c.name;
        // An event with further items after the mended end: it comes out well-formed only if the
        // load took off the old ending and kept the elements before it.
        history.record(QStringLiteral("Play"), {QStringLiteral("a"), QStringLiteral("b")});
        const QByteArray document = history.xml_document();
        EXPECT_EQ(xml_error(document), QString()) << c.name << "\n" << document.toStdString();
        EXPECT_EQ(count_of(document, "<object class=\"HistoryEvent\">"), c.events + 1) << c.name;
        EXPECT_TRUE(document.contains("User actionsmaria")) << c.name;
    }
}

// A model folder is outside input: its XML history is never written back
// unless it is a well-formed document of the history's own elements.
TEST_F(CompanionFilesTest, ForeignXmlIsNotCarriedOn)
{
    // Each file breaks a different rule: a class and a method call that the history does not use,
    // a document type with an entity, a tag that is not closed, another root element, two roots, a
    // processing instruction, and plain text.
    const QByteArray cases[] = {
        "<?xml version=\"1.0\"?>\r\n<java><object class=\"java.lang.ProcessBuilder\"><void method=\"start\"/>"
        "</object></java>",
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE java [<!ENTITY x \"y\">]><java><string>&x;</string></java>",
        "<java><string>unterminated</java>",
        "<other><string>x</string></other>",
        "<java><string>a</string></java><java></java>",
        "<java><?evil data?><string>a</string></java>",
        "not xml at all",
    };
    for (const QByteArray& file : cases) {
        write_bytes(base() + QStringLiteral("hisxml.xml"), file);
        // The text companion beside it is judged on its own and must load although the XML is
        // refused.
        write_bytes(base() + QStringLiteral(".txt"), "kept\r\n");
        HistoryWriter history(clock, &fixed_text);
        history.load_companions(base());
        EXPECT_TRUE(history.xml().isEmpty()) << file.toStdString();
        EXPECT_EQ(history.text(), QStringLiteral("kept\r\n"));
        // After a refused file the writer starts a new document, which must be well-formed with
        // nothing of the old one in the way.
        history.write_header(QStringLiteral("maria"));
        history.record(QStringLiteral("Play"));
        EXPECT_EQ(xml_error(history.xml_document()), QString()) << file.toStdString();
    }
}

TEST_F(CompanionFilesTest, AFailedSaveIsReportedAndKeepsTheHistory)
{
    HistoryWriter history(clock, &fixed_text);
    record_session(history);
    // Kept to show that a failed save does not change the history in memory, so it can be saved
    // again.
    const QString text_before = history.text();

    // The text companion's name is taken by a folder: it cannot be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Falling.txt")));
    // One companion that fails does not stop the others: the report names the .txt file but not
    // the .his file, which is written in full.
    const QString report = history.save_companions(base());
    EXPECT_TRUE(report.contains(QStringLiteral("Falling.txt"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Falling.his"))) << report.toStdString();
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral(".txt")).isDir());
    EXPECT_EQ(his_stream_of(read_bytes(base() + QStringLiteral(".his"))), history.text_bytes());
    EXPECT_EQ(history.text(), text_before);

    // A folder that does not exist: every companion is named.
    const QString missing = history.save_companions(dir.filePath(QStringLiteral("no/such/Falling")));
    // The report has one line for each companion, so three names are separated by two line breaks.
    EXPECT_EQ(missing.count(u'\n'), 2) << missing.toStdString();
}

// The reference rule file of a subject is "MA.txt": a model of that name must
// not overwrite it with its history, nor read it as one.
TEST_F(CompanionFilesTest, TheReferenceRuleFileIsNeitherOverwrittenNorLoaded)
{
    const QByteArray rule = "rule(reference).\n";
    write_bytes(base(QStringLiteral("MA.txt")), rule);
    HistoryWriter history(clock, &fixed_text);
    record_session(history);
    // The refused .txt file is reported like any failed one, and its content must stay, while the
    // .his and XML companions of "MA" are still saved.
    const QString report = history.save_companions(base(QStringLiteral("MA")));
    EXPECT_TRUE(report.contains(QStringLiteral("MA.txt"))) << report.toStdString();
    EXPECT_EQ(read_bytes(base(QStringLiteral("MA.txt"))), rule);
    EXPECT_TRUE(QFile::exists(base(QStringLiteral("MA.his"))));
    EXPECT_TRUE(QFile::exists(base(QStringLiteral("MAhisxml.xml"))));

    HistoryWriter reloaded(clock, &fixed_text);
    reloaded.load_companions(base(QStringLiteral("MA")));
    // Only the text is skipped on loading. The XML companion's name cannot be mistaken for the
    // rule file's, so it is read as usual.
    EXPECT_TRUE(reloaded.text().isEmpty());
    EXPECT_FALSE(reloaded.xml().isEmpty());

    // Other names are not affected.
    EXPECT_EQ(history.save_companions(base(QStringLiteral("MAP"))), QString());
}

TEST_F(CompanionFilesTest, AFailedSaveLeavesTheOldFilesUntouched)
{
    HistoryWriter history(clock, &fixed_text);
    record_session(history);
    ASSERT_EQ(history.save_companions(base()), QString());
    const QByteArray txt = read_bytes(base() + QStringLiteral(".txt"));
    const QByteArray xml = read_bytes(base() + QStringLiteral("hisxml.xml"));
    const QByteArray his = read_bytes(base() + QStringLiteral(".his"));

    // Makes the history differ from the files on disk. Without this event a save that did replace
    // them could write the same bytes and go unnoticed.
    history.record(QStringLiteral("Play"));
    // A file size limit binds the superuser too, unlike permissions: every
    // write beyond the first byte fails.
    std::signal(SIGXFSZ, SIG_IGN);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the save can report.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A copy of the old limits with only the soft one lowered. The hard limit stays, so the
    // process may raise the soft one again without privileges.
    rlimit small = saved;
    small.rlim_cur = 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString report = history.save_companions(base());
    // The limit holds for the whole process, so it is lifted right after the save and before any
    // check: a failure message written to a file would be cut off by it too.
    setrlimit(RLIMIT_FSIZE, &saved);
    // Two line breaks, so all three companions are named as failed.
    EXPECT_EQ(report.count(u'\n'), 2) << report.toStdString();
    // The old bytes must be there in full. A save that opened the files themselves for writing
    // would have emptied them before its first write failed.
    EXPECT_EQ(read_bytes(base() + QStringLiteral(".txt")), txt);
    EXPECT_EQ(read_bytes(base() + QStringLiteral("hisxml.xml")), xml);
    EXPECT_EQ(read_bytes(base() + QStringLiteral(".his")), his);
}

} // namespace
} // namespace tessary
