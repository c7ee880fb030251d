// The history writer in memory: time texts, the item rule, elapsed time and
// the text and XML it builds.

#include "history_test_support.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using testing::at;
using testing::fixed_text;
using testing::xml_error;

TEST(HistoryTimeText, HoursWithoutLeadingZerosMinutesAndSecondsWithTwo)
{
    struct Case {
        qint64 hours;
        int minutes;
        int seconds;
        const char* expected;
    };
    // An hour of zero is written as 00 although 9 stays a single digit. Hours do not wrap at 24,
    // so 49 remains 49, which long elapsed times depend on.
    const Case cases[] = {
        {9, 5, 3, "9 : 05 : 03"},
        {0, 0, 7, "00 : 00 : 07"},
        {14, 30, 0, "14 : 30 : 00"},
        {0, 59, 59, "00 : 59 : 59"},
        {23, 0, 0, "23 : 00 : 00"},
        {49, 1, 2, "49 : 01 : 02"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history_time_text(c.hours, c.minutes, c.seconds), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(HistoryItemRule, SeparatorsAndIndentationAreTextOnly)
{
    struct Case {
        const char* text;
        bool item;
    };
    // Trailing blanks do not matter, but leading ones do, and not evenly: before an x, one or
    // three spaces make the string text only, while two spaces leave it an item. Code that writes
    // a separator or an indentation relies on these exact strings staying out of the XML.
    const Case cases[] = {
        {"", false},
        {"\t", false},
        {"\tabc", false},
        {"   x", false},
        {" x", false},
        {"\r\n", false},
        {" ", false},
        {"\n", false},
        {"\r", false},
        {"x", true},
        {"ab", true},
        {"  x", true},
        {"a\t", true},
        {"x ", true},
        {"Car", true},
        {"  ", false},
        {"\n\nx", true},
        {"Αθήνα", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_history_item(QString::fromUtf8(c.text)), c.item) << '"' << c.text << '"';
}

TEST(HistoryXmlEscape, EntitiesAndCharactersXmlCannotCarry)
{
    struct Case {
        QString in;
        QString out;
    };
    // Quotes stay as they are, since the text goes between tags and not into attributes. Control
    // characters other than tab, CR and LF are dropped, as is U+FFFE, while a lone surrogate
    // becomes U+FFFD. A proper surrogate pair passes unchanged. The zero character is appended
    // separately because a literal read up to its terminator would end there.
    const Case cases[] = {
        {QStringLiteral("a<b & c>"), QStringLiteral("a&lt;b &amp; c&gt;")},
        {QStringLiteral("\"quoted\" 'x'"), QStringLiteral("\"quoted\" 'x'")},
        {QStringLiteral("a\tb\r\nc"), QStringLiteral("a\tb\r\nc")},
        {QString::fromUtf16(u"bell\u0007 nul") + QChar(0) + QStringLiteral("x\x1b"), QStringLiteral("bell nulx")},
        {QString::fromUtf16(u"Αθήνα \U0001F600"), QString::fromUtf16(u"Αθήνα \U0001F600")},
        {QString(QChar(0xd800)) + QStringLiteral("lone") + QChar(0xfffe),
            QString(QChar(0xfffd)) + QStringLiteral("lone")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escape_history_xml(c.in), c.out) << c.in.toStdString();
}

class HistoryWriterTest : public ::testing::Test {
protected:
    // The clock is declared before the writer because members are initialised in that order and
    // the writer is built from it. Tests move this clock after construction and the writer
    // follows.
    FixedClock clock{at(2024, 12, 15, 9, 5, 3)};
    HistoryWriter history{clock, &fixed_text};
};

TEST_F(HistoryWriterTest, ElapsedTimeFromTheFirstReadingAfterAReset)
{
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime now;
        const char* expected;
    };
    // Whole dates are compared, not times of day: 23 : 59 : 50 to 00 : 00 : 15 gives 10 + 15 = 25
    // seconds, and 23:00 to 01:00 two days later gives 26 hours. A clock set back gives zero
    // rather than a negative time.
    const Case cases[] = {
        {"an hour later", at(2024, 12, 15, 10, 0, 0), at(2024, 12, 15, 11, 2, 5), "1 : 02 : 05"},
        {"same second", at(2024, 12, 15, 10, 0, 0), at(2024, 12, 15, 10, 0, 0), "00 : 00 : 00"},
        {"start at midnight", at(2024, 12, 15, 0, 0, 0), at(2024, 12, 15, 0, 1, 30), "00 : 01 : 30"},
        {"across midnight", at(2024, 12, 15, 23, 59, 50), at(2024, 12, 16, 0, 0, 15), "00 : 00 : 25"},
        {"across the year", at(2024, 12, 31, 22, 30, 0), at(2025, 1, 1, 0, 45, 1), "2 : 15 : 01"},
        {"over a day", at(2024, 12, 15, 23, 0, 0), at(2024, 12, 17, 1, 0, 0), "26 : 00 : 00"},
        {"clock set back", at(2024, 12, 15, 10, 0, 0), at(2024, 12, 15, 9, 0, 0), "00 : 00 : 00"},
    };
    for (const Case& c : cases) {
        // One writer serves all cases, so without the reset the start time of the first case would
        // be used for the later ones.
        history.reset_clock();
        clock.set(c.start);
        // The first event after the reset fixes the start time. The second one, after the clock
        // has moved, supplies the time that add_elapsed measures to.
        history.begin_event();
        clock.set(c.now);
        history.begin_event();
        history.add_elapsed();
        EXPECT_EQ(history.elapsed(), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(HistoryWriterTest, FirstEventAfterAResetStartsAtZero)
{
    history.begin_event();
    clock.advance_seconds(3 * 3600);
    history.begin_event();
    history.add_elapsed();
    EXPECT_EQ(history.elapsed(), QStringLiteral("3 : 00 : 00"));

    history.reset_clock();
    // The reset does not read the clock itself. These 125 seconds pass before the next event and
    // must not be counted, while the 125 seconds after that event give 00 : 02 : 05.
    clock.advance_seconds(125);
    history.begin_event();
    history.add_elapsed();
    EXPECT_EQ(history.elapsed(), QStringLiteral("00 : 00 : 00"));
    clock.advance_seconds(125);
    history.begin_event();
    history.add_elapsed();
    EXPECT_EQ(history.elapsed(), QStringLiteral("00 : 02 : 05"));
}

TEST_F(HistoryWriterTest, TextLineOfAnEvent)
{
    clock.set(at(2024, 12, 15, 9, 5, 3));
    // record writes a complete line by itself: time, elapsed time, translated action and details,
    // separated by tabs and closed with CR LF. The second event builds the same kind of line piece
    // by piece.
    history.record(QStringLiteral("Insert Object"), {QStringLiteral("Car(1)")});
    clock.set(at(2024, 12, 15, 9, 6, 4));
    // begin_event writes the time text, so the caller adds only what follows it. From 9 : 05 : 03
    // to 9 : 06 : 04 is 61 seconds, hence 00 : 01 : 01.
    history.begin_event();
    history.add_text(QStringLiteral("\t"));
    history.add_elapsed();
    history.add_text(QStringLiteral("\t"));
    history.add_text(QStringLiteral("Open"));
    history.add_text(QStringLiteral("\t\t\t"));
    history.add_text(QStringLiteral("Quorra Space"));
    history.add_text(QStringLiteral("\r\n"));
    EXPECT_EQ(history.text(),
        QStringLiteral("9 : 05 : 03\t00 : 00 : 00\tInsert object\tCar(1)\r\n"
                       "9 : 06 : 04\t00 : 01 : 01\tOpen\t\t\tQuorra Space\r\n"));
}

TEST_F(HistoryWriterTest, LinesFromTheSheetAreEventsLikeRecordedKeys)
{
    // Both writers read the same clock, which stands still here, so any difference in the output
    // comes from the way the event was entered.
    HistoryWriter keyed{clock, &fixed_text};
    keyed.record(QStringLiteral("Insert Object"), {QStringLiteral("Car(1)")});
    // The line arrives already translated and with its tab. The XML can only match if the tab
    // splits it into the action and one detail, as separate items.
    record_history(&history, QStringLiteral("Insert object\tCar(1)"));
    EXPECT_EQ(history.text(), keyed.text());
    EXPECT_EQ(history.xml(), keyed.xml());

    history.set_recording(false);
    record_history(&history, QStringLiteral("Play"));
    // The keyed writer still holds one event, so equality shows that the line sent while recording
    // was off added nothing.
    EXPECT_EQ(history.text(), keyed.text());
}

TEST_F(HistoryWriterTest, EventWithThreeItemsIsAnIdAndAVectorOfTwo)
{
    history.begin_event();
    history.add_text(QStringLiteral("\t"));
    history.add_elapsed();
    for (const char* item : {"Insert", "Car", "Speed"}) {
        history.add_text(QStringLiteral("\t"));
        history.add_text(QString::fromUtf8(item));
    }
    // Only the three words count. The tabs are separators under the item rule, and the time and
    // elapsed time have properties of their own.
    EXPECT_EQ(history.items(), 3);
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                               "<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">\r\n"
                                               "<string>Vantile History</string>\r\n<string>v0.8</string>");
    // The first item becomes the id and the later ones go into the vector. The event ends without
    // closing tags, because xml() returns the text as built so far and more items could still
    // follow.
    const QString event = QStringLiteral("\r\n\r\n\r\n<object class=\"HistoryEvent\">\r\n"
                                         "<void property=\"time1\">\r\n<string>9 : 05 : 03</string>\r\n</void>\r\n"
                                         "<void property=\"time2\">\r\n<string>00 : 00 : 00</string>\r\n</void>\r\n"
                                         "<void property=\"id\">\r\n<string>Insert</string>\r\n</void>\r\n"
                                         "<void property=\"attributes\">\r\n<object class=\"java.util.Vector\">\r\n"
                                         "<void method=\"add\"><string>Car</string>\r\n</void>\r\n"
                                         "<void method=\"add\"><string>Speed</string>\r\n</void>\r\n");
    EXPECT_EQ(history.xml(), declaration + event);

    // Starting the next event closes the vector and the object of the previous one before it opens
    // its own, and the item count starts again at zero.
    history.begin_event();
    EXPECT_TRUE(history.xml().startsWith(
        declaration + event + QStringLiteral("</object></void>\r\n</object>\r\n\r\n\r\n\r\n<object")))
        << history.xml().toStdString();
    EXPECT_EQ(history.items(), 0);
}

TEST_F(HistoryWriterTest, HeaderGoesIntoTextAndOnceIntoTheXml)
{
    history.write_header(QStringLiteral("maria"));
    // Day and month carry no leading zeros, as the second header with 2 - 1 - 2025 shows. The text
    // puts a hyphen between label and user name, while the XML joins them directly.
    EXPECT_EQ(history.text(), QStringLiteral("\r\n\r\n\r\nDate:15 - 12 - 2024\r\nUser actions-maria\r\n"));
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                               "<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">\r\n"
                                               "<string>Vantile History</string>\r\n<string>v0.8</string>");
    const QString date = QStringLiteral("\r\n\r\n<string>Date:15 - 12 - 2024</string>\r\n"
                                        "<string>User actionsmaria</string>\r\n");
    EXPECT_EQ(history.xml(), declaration + date);

    clock.set(at(2025, 1, 2, 8, 0, 0));
    history.write_header(QStringLiteral("nikos"));
    // A second header adds a new date and user, but the XML declaration may appear only once, at
    // the start of the document.
    EXPECT_EQ(history.xml().count(QStringLiteral("<?xml")), 1);
    EXPECT_TRUE(history.xml().endsWith(QStringLiteral("<string>Date:2 - 1 - 2025</string>\r\n"
                                                      "<string>User actionsnikos</string>\r\n")));
}

TEST_F(HistoryWriterTest, GreekIsSingleByteInTheTextAndUtf8InTheXml)
{
    history.write_header(QStringLiteral("Μαρία"));
    history.begin_event();
    history.add_text(QStringLiteral("Αθήνα <&>"));
    const QByteArray text = history.text_bytes();
    // The five bytes are the user name in Windows-1253, one byte for each letter. In UTF-8 each
    // letter would take two.
    EXPECT_TRUE(text.contains("\xcc\xe1\xf1\xdf\xe1")) << text.toHex().toStdString();
    EXPECT_EQ(decode_stored_text(text), history.text());
    const QByteArray xml = history.xml_document();
    // Escaping applies to the XML only. The text keeps the raw characters, which is why it decodes
    // back to exactly what was added.
    EXPECT_TRUE(xml.contains(QStringLiteral("<string>Αθήνα &lt;&amp;&gt;</string>").toUtf8()));
    EXPECT_EQ(xml_error(xml), QString());
}

TEST_F(HistoryWriterTest, TextOutsideTheSingleByteCodePageIsStoredAsUtf8)
{
    history.begin_event();
    // Windows-1253 has no accented e of this kind, so the whole history switches to UTF-8 instead
    // of losing the letters.
    history.add_text(QStringLiteral("élève — ok"));
    EXPECT_FALSE(fits_windows_1253(history.text()));
    EXPECT_EQ(history.text_bytes(), history.text().toUtf8());
}

TEST_F(HistoryWriterTest, NothingIsRecordedWhileRecordingIsOff)
{
    history.set_recording(false);
    // The switch covers the header as well as events, and the XML stays completely empty, without
    // even its declaration.
    history.write_header(QStringLiteral("maria"));
    history.record(QStringLiteral("Play"), {QStringLiteral("x")});
    EXPECT_TRUE(history.text().isEmpty());
    EXPECT_TRUE(history.xml().isEmpty());

    history.set_recording(true);
    history.record(QStringLiteral("Play"));
    EXPECT_FALSE(history.text().isEmpty());
}

TEST_F(HistoryWriterTest, ItemsOutsideAnEventStayInTheText)
{
    history.write_header(QStringLiteral("maria"));
    // After the header no event is open, so the XML has no element that could take this item.
    // Writing it there anyway would put stray text between the elements.
    history.add_text(QStringLiteral("stray"));
    EXPECT_TRUE(history.text().endsWith(QStringLiteral("stray")));
    EXPECT_FALSE(history.xml().contains(QStringLiteral("stray")));
    EXPECT_EQ(xml_error(history.xml_document()), QString());
}

TEST_F(HistoryWriterTest, ClearEmptiesBothHistories)
{
    history.write_header(QStringLiteral("maria"));
    history.record(QStringLiteral("Play"), {QStringLiteral("a"), QStringLiteral("b")});
    history.clear();
    EXPECT_TRUE(history.text().isEmpty());
    EXPECT_TRUE(history.xml().isEmpty());
    EXPECT_EQ(history.items(), 0);
    // The event recorded before clear was still open. If clear kept that state, this event would
    // begin with closing tags for an object that is no longer in the XML. The new event itself
    // stays open, so no closing tag is expected at all.
    history.record(QStringLiteral("Play"));
    EXPECT_FALSE(history.xml().contains(QStringLiteral("</object>")));
}

// The document written to the companion file must parse, however the last
// event ended and whatever came before it.
TEST_F(HistoryWriterTest, CompanionXmlIsWellFormedInEveryCase)
{
    struct Case {
        const char* name;
        bool header;
        std::vector<int> items_per_event;
        const char* ending;
    };
    // With no item or one item there is no vector, so only the object is closed. From two items
    // on, the vector and its property are closed first. The mixed case ends with a one-item event
    // and therefore has the short ending, although earlier events had vectors.
    const Case cases[] = {
        {"empty history", false, {}, "<string>v0.8</string>\r\n</java>"},
        {"header only", true, {}, "User actionsmaria</string>\r\n</java>"},
        {"event without items", true, {0}, "</void>\r\n</object>\r\n</java>"},
        {"event with one item", true, {1}, "</void>\r\n</object>\r\n</java>"},
        {"event with two items", true, {2}, "</void>\r\n</object></void></object>\r\n</java>"},
        {"event with four items", true, {4}, "</void>\r\n</object></void></object>\r\n</java>"},
        {"mixed events", true, {3, 0, 1, 2, 1}, "</void>\r\n</object>\r\n</java>"},
        {"events without a header", false, {2, 1}, "</void>\r\n</object>\r\n</java>"},
    };
    for (const Case& c : cases) {
        // The writer is shared by all cases, so an event left open by the previous case must not
        // leak into this one.
        history.clear();
        if (c.header)
            history.write_header(QStringLiteral("maria"));
        for (const int items : c.items_per_event) {
            history.begin_event();
            history.add_elapsed();
            for (int i = 0; i < items; ++i) {
                history.add_text(QStringLiteral("\t"));
                history.add_text(QStringLiteral("item") + QString::number(i));
            }
            history.add_text(QStringLiteral("\r\n"));
        }
        // Unlike xml(), the document has the open event and the root element closed, so it can be
        // parsed at any moment.
        const QByteArray document = history.xml_document();
        EXPECT_EQ(xml_error(document), QString()) << c.name << "\n" << document.toStdString();
        EXPECT_TRUE(document.endsWith(c.ending)) << c.name << "\n" << document.toStdString();
        // Parsing alone would not notice a lost event, so the opening tags are counted against the
        // number of events begun.
        EXPECT_EQ(
            testing::count_of(document, "<object class=\"HistoryEvent\">"), static_cast<int>(c.items_per_event.size()))
            << c.name;
    }
}

TEST_F(HistoryWriterTest, HeaderInTheMiddleOfAnEventClosesItFirst)
{
    history.write_header(QStringLiteral("maria"));
    history.record(QStringLiteral("Play"), {QStringLiteral("a")});
    history.begin_event();
    // This item leaves an event open when the next header arrives.
    history.add_text(QStringLiteral("b"));
    history.write_header(QStringLiteral("nikos"));
    history.record(QStringLiteral("Play"));
    const QByteArray document = history.xml_document();
    EXPECT_EQ(xml_error(document), QString()) << document.toStdString();
    // The closing tags must come before the date, otherwise the header strings would end up inside
    // the event object instead of beside it.
    EXPECT_TRUE(document.contains("<string>b</string>\r\n</void>\r\n</object>\r\n\r\n\r\n<string>Date:"));
}

} // namespace
} // namespace tessary
