/*
 * Checks that a file is replaced as a whole or not at all, and that reading one respects a size
 * cap. Writers go through open, write, optionally sync, then commit; the target keeps its old
 * bytes until commit succeeds. Each test runs in its own temporary folder and compares both the
 * bytes of the target and the folder's list of entries, so a leftover temporary file fails it as
 * well. A full disk is imitated with the process's file size limit, and a file of unknown size
 * with a Linux kernel file.
 */
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <csignal>
#include <sys/resource.h>

namespace tessary {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes with a plain QFile, so the starting state does not depend on the writer being tested.
    // The bytes are flushed when the file closes at the end of the function. A failed assertion
    // leaves this helper but not the calling test.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that cannot be opened looks the same as an empty one, so comparing against known,
    // non-empty bytes is what proves it exists.
    QByteArray bytes_of(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // No temporary file may stay behind, committed or not.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Removed with its contents when the fixture is destroyed, which happens after each test.
    QTemporaryDir dir;
};

TEST_F(AtomicFileTest, PiecesReplaceTheFileOnlyWhenCommitted)
{
    put(QStringLiteral("rows.csv"), "old");
    {
        AtomicFileWriter file;
        ASSERT_TRUE(file.open(path(QStringLiteral("rows.csv"))).ok());
        ASSERT_TRUE(file.write("a,b\n").ok());
        // Bytes put on the disk early are still not the file's.
        ASSERT_TRUE(file.sync().ok());
        EXPECT_EQ(bytes_of(QStringLiteral("rows.csv")), QByteArray("old"));
        // The length is given because the piece holds a zero byte, where a plain string would end.
        // Four bytes here after four before make the 8 expected at the end.
        ASSERT_TRUE(file.write(QByteArray("1,\0\n", 4)).ok());
        EXPECT_EQ(bytes_of(QStringLiteral("rows.csv")), QByteArray("old"));
        ASSERT_TRUE(file.commit().ok());
    }
    EXPECT_EQ(bytes_of(QStringLiteral("rows.csv")), QByteArray("a,b\n1,\0\n", 8));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("rows.csv")});
}

TEST_F(AtomicFileTest, AWriterDroppedWithoutCommitLeavesTheOldFile)
{
    put(QStringLiteral("model.xml"), "old");
    {
        AtomicFileWriter file;
        ASSERT_TRUE(file.open(path(QStringLiteral("model.xml"))).ok());
        ASSERT_TRUE(file.write("new").ok());
    }
    // The writer has left its scope by now, so its destructor has had its chance to touch the
    // target or leave something behind.
    EXPECT_EQ(bytes_of(QStringLiteral("model.xml")), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("model.xml")});
}

TEST_F(AtomicFileTest, AMissingFolderIsNotCreatedAndTheFailureStays)
{
    const QString target = path(QStringLiteral("missing/file.txt"));
    const Status whole = write_file_atomically(target, "x");
    EXPECT_EQ(whole.code(), ErrorCode::WriteFailed);
    EXPECT_FALSE(whole.message().isEmpty());

    AtomicFileWriter file;
    const Status opened = file.open(target);
    ASSERT_FALSE(opened.ok());
    // Once opening has failed, later calls repeat that first message, so a caller may check the
    // commit alone and still learn the real cause.
    EXPECT_EQ(file.write("x").message(), opened.message());
    EXPECT_EQ(file.commit().message(), opened.message());
    EXPECT_TRUE(entries().isEmpty());
}

// No file may grow beyond `bytes` while it lives: the disk is full.
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with EFBIG instead. Only the soft limit is lowered, since an ordinary process may
    // raise that again up to the hard one. The signal stays ignored afterwards.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    // A copy would put the saved limit back when it was destroyed, while the original was still
    // meant to hold it down.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// The disk fills while the new file is written: through a large piece that
// fails at once, and through a small one that fails only when flushed.
TEST_F(AtomicFileTest, AWriteCutShortKeepsTheOldFile)
{
    // Both sizes exceed the 600 bytes allowed below, so neither can succeed; they differ in when
    // the failure shows.
    for (const qsizetype piece : {qsizetype{100000}, qsizetype{2000}}) {
        for (const bool synced_first : {false, true}) {
            SCOPED_TRACE(piece);
            SCOPED_TRACE(synced_first ? "synced first" : "committed at once");
            put(QStringLiteral("model"), "old");
            Status committed;
            {
                // Declared before the writer and so destroyed after it: the writer's own clean-up
                // still runs under the limit, and the limit is gone before the checks and the next
                // put.
                const FileSizeLimit limit(600);
                AtomicFileWriter file;
                Status status = file.open(path(QStringLiteral("model")));
                if (status)
                    status = file.write(QByteArray(piece, 'x'));
                if (synced_first) {
                    const Status synced = file.sync();
                    EXPECT_EQ(synced.code(), ErrorCode::WriteFailed);
                }
                // After a failed sync the commit must fail too, or a cut-off file would replace
                // the old one.
                committed = file.commit();
            }

            EXPECT_EQ(committed.code(), ErrorCode::WriteFailed);
            // The system's reason, never a bare "short write".
            EXPECT_TRUE(committed.message().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << committed.message().toStdString();
            EXPECT_EQ(bytes_of(QStringLiteral("model")), QByteArray("old"));
            EXPECT_EQ(entries(), QStringList{QStringLiteral("model")});
        }
    }
}

TEST_F(AtomicFileTest, AWholeFileIsReadUpToItsCap)
{
    put(QStringLiteral("four"), "1234");
    put(QStringLiteral("empty"), {});
    const QByteArray big(100000, 'x');
    put(QStringLiteral("big"), big);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    struct Case {
        const char* name;
        qint64 cap;
        ErrorCode code;
        QByteArray bytes;
    };
    // The cap is inclusive: four bytes pass with a cap of 4 and fail with 3, and an empty file
    // passes with 0. A folder exists but cannot be read, so it is told apart from a missing name.
    const Case cases[] = {
        {"four", 4, ErrorCode::None, "1234"},
        {"four", 3, ErrorCode::TooLarge, {}},
        {"empty", 0, ErrorCode::None, {}},
        {"big", 100000, ErrorCode::None, big},
        {"big", 99999, ErrorCode::TooLarge, {}},
        {"missing", 10, ErrorCode::NotFound, {}},
        {"folder", 10, ErrorCode::ReadFailed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Expected<QByteArray> read = read_whole_file(path(QString::fromLatin1(c.name)), c.cap);
        EXPECT_EQ(read.status().code(), c.code);
        if (read) {
            EXPECT_EQ(*read, c.bytes);
        }
    }
    // Asking for a missing file must not create it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing"))));
}

// A file that holds more than its measured size (here a kernel file that
// measures 0 bytes) is read to its end, and still refused beyond the cap.
TEST_F(AtomicFileTest, AFileLargerThanMeasuredIsReadToItsEndWithinTheCap)
{
    const QString status = QStringLiteral("/proc/self/status");
    // The test rests on this size: if the system reported a real one, the case would prove
    // nothing.
    ASSERT_EQ(QFileInfo(status).size(), 0);
    const Expected<QByteArray> whole = read_whole_file(status, 1 << 20);
    ASSERT_TRUE(whole) << whole.status().message().toStdString();
    EXPECT_TRUE(whole->startsWith("Name:"));
    EXPECT_TRUE(whole->contains("\nPid:"));
    // The measured size of 0 is within any cap, so 16 can be enforced only by counting the bytes
    // as they are read.
    EXPECT_EQ(read_whole_file(status, 16).status().code(), ErrorCode::TooLarge);
}

} // namespace
} // namespace tessary
