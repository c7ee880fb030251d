/*
 * Tests the log's store of lines: how many it holds, how long a line may be, and which colour and
 * beep a level brings. Lines are read back by age, with 0 as the oldest.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(LogRing, KeepsTheLast500LinesAndDropsTheOldest)
{
    LogRing ring;
    // The 501st line takes the slot of line "0". Slot 1 is then both the next to be written and
    // the oldest, as the last two checks say.
    for (int i = 0; i < 501; ++i)
        ring.append(0, 0, QString::number(i));
    EXPECT_EQ(ring.count(), 500);
    EXPECT_EQ(ring.line_from_oldest(0).text, QStringLiteral("1"));
    EXPECT_EQ(ring.line_from_oldest(499).text, QStringLiteral("500"));
    EXPECT_EQ(ring.next(), 1);
    EXPECT_EQ(ring.oldest(), 1);
}

TEST(LogRing, CutsLongLinesAt254CharactersOnACharacterBoundary)
{
    LogRing ring;
    ring.append(0, 0, QString(300, QLatin1Char('x')));
    EXPECT_EQ(ring.line_from_oldest(0).text.size(), 254);

    // A character outside the BMP straddling the cut is dropped whole.
    QString text(253, QLatin1Char('a'));
    // This character takes two UTF-16 units, which makes 255. A cut at 254 would leave half of it,
    // so 253 remain.
    text += QString::fromUcs4(U"\U0001F600");
    ring.append(0, 0, text);
    EXPECT_EQ(ring.line_from_oldest(1).text, QString(253, QLatin1Char('a')));
}

TEST(LogRing, LevelsChooseColourAndOnlyLevelOneBeeps)
{
    LogRing ring;
    int beeps = 0;
    ring.set_beep_callback([&] { ++beeps; });
    struct Case {
        int level;
        QColor colour;
        int beeps_after;
    };
    // Levels other than 1 and 2 get the colour of level 0. The beeps are a running total, so 1
    // stays 1 after the second row.
    const Case cases[] = {
        {0, QColor(255, 255, 0), 0},
        {1, QColor(0, 255, 0), 1},
        {2, QColor(255, 0, 0), 1},
        {7, QColor(255, 255, 0), 1},
        {-1, QColor(255, 255, 0), 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        ring.append(c.level, 0, QStringLiteral("x"));
        EXPECT_EQ(ring.line_from_oldest(index++).colour, c.colour) << "level " << c.level;
        EXPECT_EQ(beeps, c.beeps_after) << "level " << c.level;
    }
}

} // namespace
} // namespace tessary
