// File operations that tell the system's reason and the file that failed.
#include "platform/errors.h"
#include "platform/files.h"
#include "common/fifowatch.h"
#include "common/filelimits.h"
#include "common/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zx;

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.LED");
    ASSERT_TRUE(zxtest::writeFile(path, "old"));
    EXPECT_FALSE(files::writeAtomically(path, "new bytes"));
    EXPECT_EQ(zxtest::readFile(path), QByteArray("new bytes"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.LED"});
    const files::Fault missing = files::writeAtomically(dir.filePath("missing/folder/p.LED"), "x");
    EXPECT_EQ(missing.code, ENOENT);
    EXPECT_EQ(missing.file, dir.filePath("missing/folder/p.LED"));

    // A write that does not fit: the old file stays whole, nothing else is left.
    {
        zxtest::FileSizeLimit limit(4096);
        const files::Fault full = files::writeAtomically(path, QByteArray(10000, 'x'));
        EXPECT_EQ(full.code, EFBIG);
    }
    EXPECT_EQ(zxtest::readFile(path), QByteArray("new bytes"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.LED"});
    // A read-only folder.
    {
        zxtest::ReadOnlyFolder readOnly(dir.path());
        EXPECT_EQ(files::writeAtomically(path, "x").code, EACCES);
    }
    EXPECT_EQ(zxtest::readFile(path), QByteArray("new bytes"));
}

// Each failure names the file that failed, and a copy that fails half-way
// leaves nothing of its target.
TEST(Files, CopyToANewFileTellsWhichFileFailedAndWhy)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src.bin");
    ASSERT_TRUE(zxtest::writeFile(src, QByteArray(200000, 'a')));
    const QString to = dir.filePath("copy.bin");
    EXPECT_FALSE(files::copyToNewFile(src, to));
    EXPECT_EQ(zxtest::readFile(to), zxtest::readFile(src));
    // Never over a file that is there.
    const files::Fault exists = files::copyToNewFile(src, to);
    EXPECT_EQ(exists.code, EEXIST);
    EXPECT_EQ(exists.file, to);

    // Files whose bytes only a read gives (procfs reports no size), and an
    // empty file.
    QFile version("/proc/version");
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    const QByteArray versionBytes = version.readAll();
    ASSERT_FALSE(versionBytes.isEmpty());
    EXPECT_FALSE(files::copyToNewFile("/proc/version", dir.filePath("version.txt")));
    EXPECT_EQ(zxtest::readFile(dir.filePath("version.txt")), versionBytes);
    ASSERT_TRUE(zxtest::writeFile(dir.filePath("empty.bin"), ""));
    EXPECT_FALSE(files::copyToNewFile(dir.filePath("empty.bin"), dir.filePath("empty2.bin")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("empty2.bin")));
    EXPECT_EQ(QFileInfo(dir.filePath("empty2.bin")).size(), 0);

    const files::Fault gone = files::copyToNewFile(dir.filePath("gone.bin"), dir.filePath("x.bin"));
    EXPECT_EQ(gone.code, ENOENT);
    EXPECT_EQ(gone.file, dir.filePath("gone.bin"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.bin")));

    // The disk fills up during the copy: the target is taken away again.
    {
        zxtest::FileSizeLimit limit(100000);
        const files::Fault full = files::copyToNewFile(src, dir.filePath("full.bin"));
        EXPECT_EQ(full.code, EFBIG);
        EXPECT_EQ(full.file, dir.filePath("full.bin"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("full.bin")));
    QDir().mkpath(dir.filePath("ro"));
    {
        zxtest::ReadOnlyFolder readOnly(dir.filePath("ro"));
        const files::Fault denied = files::copyToNewFile(src, dir.filePath("ro/c.bin"));
        EXPECT_EQ(denied.code, EACCES);
        EXPECT_EQ(denied.file, dir.filePath("ro/c.bin"));
        QString made;
        const files::Fault folder = files::makeFolders(dir.filePath("ro/IMG/deeper"), &made);
        EXPECT_EQ(folder.code, EACCES);
        EXPECT_EQ(folder.file, dir.filePath("ro/IMG"));
        EXPECT_TRUE(made.isEmpty());
    }
    QString made;
    EXPECT_FALSE(files::makeFolders(dir.filePath("a/b/c"), &made));
    EXPECT_EQ(made, dir.filePath("a"));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    // A file where a folder goes, the folder itself or one above it: that file is named.
    ASSERT_TRUE(zxtest::writeFile(dir.filePath("IMG"), "x"));
    for (const char *folder : {"IMG", "IMG/deeper"}) {
        const files::Fault inTheWay = files::makeFolders(dir.filePath(folder), &made);
        EXPECT_EQ(inTheWay.code, EEXIST) << folder;
        EXPECT_EQ(inTheWay.file, dir.filePath("IMG")) << folder;
        EXPECT_TRUE(made.isEmpty()) << folder;
    }
}

// What is no regular file is refused, for a read and as the source of a
// copy, without waiting on it: a FIFO (whose open would wait for a writer;
// the watch counts a reader that opened it), a symbolic link to one, a
// socket, a device that never ends and a folder. No target of a copy is
// made. A regular file opens, whole, and so does one a symbolic link leads
// to (the kind looked at is that of the file the link leads to).
TEST(Files, WhatIsNoRegularFileIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    zxtest::FifoWatch watch({fifo});
    ASSERT_TRUE(watch.ok());
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("pipe link")));
    ASSERT_EQ(::mknod(QFile::encodeName(dir.filePath("socket")).constData(), S_IFSOCK | 0600, 0), 0);
    for (const QString &source :
         {fifo, dir.filePath("pipe link"), dir.filePath("socket"), QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(source.toStdString());
        EXPECT_TRUE(files::isNotRegular(source));
        QFile f;
        const files::Fault read = files::openForReading(f, source);
        EXPECT_EQ(read.code, files::NotRegularFile);
        EXPECT_EQ(read.file, source);
        EXPECT_FALSE(f.isOpen());
        const files::Fault copied = files::copyToNewFile(source, dir.filePath("copy"));
        EXPECT_EQ(copied.code, files::NotRegularFile);
        EXPECT_EQ(copied.file, source);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy")));
    }
    EXPECT_EQ(watch.readers(), 0);

    ASSERT_TRUE(zxtest::writeFile(dir.filePath("plain.bin"), "plain bytes"));
    ASSERT_TRUE(QFile::link(dir.filePath("plain.bin"), dir.filePath("plain link.bin")));
    EXPECT_FALSE(files::isNotRegular(dir.filePath("gone.bin"))); // not there: no kind at all
    for (const char *plain : {"plain.bin", "plain link.bin"}) {
        SCOPED_TRACE(plain);
        EXPECT_FALSE(files::isNotRegular(dir.filePath(plain)));
        QFile f;
        EXPECT_FALSE(files::openForReading(f, dir.filePath(plain)));
        EXPECT_EQ(f.readAll(), QByteArray("plain bytes"));
        const QString copy = dir.filePath(QStringLiteral("copy of ") + QLatin1String(plain));
        EXPECT_FALSE(files::copyToNewFile(dir.filePath(plain), copy));
        EXPECT_EQ(zxtest::readFile(copy), QByteArray("plain bytes"));
    }
    QFile gone;
    EXPECT_EQ(files::openForReading(gone, dir.filePath("gone.bin")).code, ENOENT);
}

TEST(Files, SystemCodesGiveTheRunTimeErrorNumberOfTheirReason)
{
    const struct {
        int code, number;
    } cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70}, {EROFS, 19}, {EEXIST, 58},
                 {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},   {ENAMETOOLONG, 64}, {EIO, 75}, {EISDIR, 75},
                 {files::NotRegularFile, 320}};
    for (const auto &c : cases)
        EXPECT_EQ(errorNumberOfSystemCode(c.code), c.number) << c.code;
}
