/*
 * Checks the hand-over between two starts that share a key: it fails while nobody listens, and
 * afterwards the path, Greek letters and space included, arrives through the listener's signal.
 */
#include "app/single_instance.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(SingleInstance, ASecondStartHandsItsFileToTheFirst)
{
    const QString key = QUuid::createUuid().toString();
    SingleInstance second(key);
    EXPECT_FALSE(second.hand_over(QStringLiteral("/tmp/a.mdl"), 200)); // nobody runs yet

    SingleInstance first(key);
    ASSERT_TRUE(first.listen());
    QSignalSpy requested(&first, &SingleInstance::file_requested);
    EXPECT_TRUE(second.hand_over(QStringLiteral("/tmp/Μοντέλο 1.mdl")));
    // The signal may already have come during hand_over, and wait() sees only later ones.
    ASSERT_TRUE(requested.wait(2000) || requested.count() == 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("/tmp/Μοντέλο 1.mdl"));

    // Other keys (other settings, other users) are other instances.
    EXPECT_NE(SingleInstance::socket_name(key), SingleInstance::socket_name(key + QLatin1Char('x')));
}

} // namespace
} // namespace tessary
