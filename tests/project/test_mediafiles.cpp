// Copying media files into the project's folders: never overwriting another
// file's bytes, and keeping the editing and the saved folder in step.
#include "project/MediaFiles.h"
#include "project/SaveMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zx::media;

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Whether both paths name one file: the same device and inode.
bool oneFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the disk under `dir` allows a hard link there.
bool linksAllowed(const QString &dir)
{
    const QString probe = dir + QStringLiteral("/.probe"), link = dir + QStringLiteral("/.probe-link");
    put(probe, "x");
    const bool linked = ::link(QFile::encodeName(probe).constData(), QFile::encodeName(link).constData()) == 0;
    QFile::remove(link);
    QFile::remove(probe);
    return linked;
}

TEST(MediaFiles, CopyIntoNeverOverwritesOtherBytes)
{
    const struct {
        const char *name;
        QList<QPair<const char *, QByteArray>> present; // files already in the folder
        const char *want;
    } cases[] = {
        {"p.bmp", {}, "p.bmp"},
        {"p.bmp", {{"p.bmp", "new"}}, "p.bmp"},                        // same bytes: used as it is
        {"p.bmp", {{"p.bmp", "old"}}, "p_1.bmp"},                      // other bytes: next free name
        {"p.bmp", {{"p.bmp", "old"}, {"p_1.bmp", "older"}}, "p_2.bmp"},
        {"p.bmp", {{"p.bmp", "old"}, {"p_1.bmp", "new"}}, "p_1.bmp"},
        {"table", {{"table", "old"}}, "table_1"},                      // no extension
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src/in.bin"));
        put(src, "new");
        const QString media = dir.filePath(QStringLiteral("IMG"));
        for (const auto &[file, bytes] : c.present)
            put(media + u'/' + QLatin1String(file), bytes);
        const QString got = copyInto(src, media, QLatin1String(c.name));
        EXPECT_EQ(got, media + u'/' + QLatin1String(c.want)) << c.name << ' ' << c.present.size();
        EXPECT_EQ(bytesOf(got), QByteArray("new"));
        for (const auto &[file, bytes] : c.present) // nothing else changed
            if (media + u'/' + QLatin1String(file) != got)
                EXPECT_EQ(bytesOf(media + u'/' + QLatin1String(file)), bytes) << file;
    }
    // A file already at the target is its own copy.
    QTemporaryDir dir;
    put(dir.filePath(QStringLiteral("IMG/a.png")), "a");
    EXPECT_EQ(copyInto(dir.filePath(QStringLiteral("IMG/a.png")), dir.filePath(QStringLiteral("IMG")), QStringLiteral("a.png")),
              dir.filePath(QStringLiteral("IMG/a.png")));
}

// One save's copies into one folder: each gets the name a copy on its own
// would get, among files found there (of the same and of other sizes), the
// copies the save made itself and a file of the folder copied onto itself.
TEST(MediaFiles, CopiesOfOneSaveGetTheNamesOfSingleCopies)
{
    QTemporaryDir dir;
    const QString media = dir.filePath(QStringLiteral("IMG"));
    put(media + QStringLiteral("/p.bmp"), "old");
    put(media + QStringLiteral("/p_1.bmp"), "newer");
    put(media + QStringLiteral("/p_2.bmp"), "older");
    put(media + QStringLiteral("/p_4.bmp"), "mine");
    const struct {
        QByteArray bytes; // of a file elsewhere, or "" for p_4.bmp itself
        const char *want;
        bool made;
    } copies[] = {
        {"old", "p.bmp", false},
        {"abc", "p_3.bmp", true},    // as long as p.bmp, other bytes
        {"newer", "p_1.bmp", false}, // a file passed over before, of another size
        {"older", "p_2.bmp", false},
        {"abc", "p_3.bmp", false},   // the copy made before
        {"", "p_4.bmp", false},      // the file of the folder
        {"xyz", "p_5.bmp", true},
    };
    FolderCopies folder(media);
    int n = 0;
    for (const auto &c : copies) {
        SCOPED_TRACE(c.want);
        QString src = media + QStringLiteral("/p_4.bmp");
        if (!c.bytes.isEmpty()) {
            src = dir.filePath(QStringLiteral("src%1/p.bmp").arg(n++));
            put(src, c.bytes);
        }
        bool created = false;
        EXPECT_EQ(folder.copy(src, QStringLiteral("p.bmp"), &created), media + u'/' + QLatin1String(c.want));
        EXPECT_EQ(bytesOf(media + u'/' + QLatin1String(c.want)), c.bytes.isEmpty() ? QByteArray("mine") : c.bytes);
        EXPECT_EQ(created, c.made);
    }
    EXPECT_EQ(QDir(media).entryList(QDir::Files).size(), 6);

    // A name new to the folder: the first file is copied without being read
    // twice; a second file of that name with its bytes takes its copy, one
    // with other bytes of the same size the next name.
    bool created = false;
    put(dir.filePath(QStringLiteral("q1/q.bmp")), "same");
    put(dir.filePath(QStringLiteral("q2/q.bmp")), "same");
    put(dir.filePath(QStringLiteral("q3/q.bmp")), "else");
    EXPECT_EQ(folder.copy(dir.filePath(QStringLiteral("q1/q.bmp")), QStringLiteral("q.bmp"), &created), media + QStringLiteral("/q.bmp"));
    EXPECT_TRUE(created);
    EXPECT_EQ(folder.copy(dir.filePath(QStringLiteral("q2/q.bmp")), QStringLiteral("q.bmp"), &created), media + QStringLiteral("/q.bmp"));
    EXPECT_FALSE(created);
    EXPECT_EQ(folder.copy(dir.filePath(QStringLiteral("q3/q.bmp")), QStringLiteral("q.bmp"), &created), media + QStringLiteral("/q_1.bmp"));
    EXPECT_TRUE(created);
    EXPECT_EQ(folder.copy(dir.filePath(QStringLiteral("q1/q.bmp")), QStringLiteral("q.bmp"), &created), media + QStringLiteral("/q.bmp"));
    EXPECT_FALSE(created);
    EXPECT_EQ(bytesOf(media + QStringLiteral("/q_1.bmp")), QByteArray("else"));
}

// The media a save used, made present beside Last.LED (`img`, the
// program's own media folder): a missing file is made with the medium's
// bytes, as the same file (a hard link) where the disk allows one; a file
// of its name with its bytes is used; one with other bytes stays as it is
// and the medium takes the next free name, which Last.LED must store, for
// what the area names and for the copy alike. A medium an open found only
// as no regular file (a folder here, a FIFO to a user) is stored by the name
// the project file wrote, by the save and beside Last.LED. Nothing is done
// when the project's media folder is that folder.
TEST(MediaFiles, AProjectsMediaArePutBesideLastLedWithoutReplacingAFile)
{
    enum There { Missing, SameBytes, OtherBytes, OwnFolder };
    const struct {
        There there;
        const char *placed; // the medium's name in img, "" for none
        bool renamed;
        bool linked; // made there as the project's copy itself, where the disk allows a link
    } rows[] = {{Missing, "q.png", false, true},
                {SameBytes, "q.png", false, false},
                {OtherBytes, "q_1.png", true, true},
                {OwnFolder, "", false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.there));
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("pics/q.png"));
        put(source, "mine");
        const QString img = dir.filePath(QStringLiteral("Project/IMG"));
        QDir().mkpath(img);
        if (row.there == SameBytes)
            put(img + QStringLiteral("/q.png"), "mine");
        if (row.there == OtherBytes)
            put(img + QStringLiteral("/q.png"), "else");
        SavedCopies record;
        MediaSave save(record, row.there == OwnFolder ? img : dir.filePath(QStringLiteral("shop/IMG")));
        const QString copy = save.copy(source, QStringLiteral("q.png"));
        const QString unread = dir.filePath(QStringLiteral("shop/logo 1.bmp")), written = QStringLiteral("D:\\show\\logo 1.bmp");
        QDir().mkpath(unread);
        record.foundUnread(unread, written);
        EXPECT_EQ(save.copy(unread, QStringLiteral("logo 1.bmp")), unread);
        EXPECT_EQ(save.names().value(unread), written);
        const MediaSave::ProgramMedia beside = save.keepInProgramFolder(img);
        EXPECT_TRUE(beside.faults.isEmpty());
        EXPECT_EQ(beside.renamed, row.renamed);
        if (row.there == OwnFolder) {
            EXPECT_TRUE(beside.names.isEmpty());
            EXPECT_EQ(QDir(img).entryList(QDir::Files), QStringList{QStringLiteral("q.png")});
            continue;
        }
        EXPECT_EQ(bytesOf(img + u'/' + QLatin1String(row.placed)), QByteArray("mine"));
        if (linksAllowed(img))
            EXPECT_EQ(oneFile(img + u'/' + QLatin1String(row.placed), copy), row.linked);
        EXPECT_EQ(beside.names.value(source), QLatin1String(row.placed));
        EXPECT_EQ(beside.names.value(copy), QLatin1String(row.placed));
        EXPECT_EQ(beside.names.value(unread), written);
        if (row.there == OtherBytes)
            EXPECT_EQ(bytesOf(img + QStringLiteral("/q.png")), QByteArray("else"));
    }

    // A copy put there by an open (with the same bytes, a file of its own)
    // is used while both stay as they were; once the project's file has
    // changed since, it no longer stands for it and the medium takes a new
    // name.
    QTemporaryDir dir;
    const QString img = dir.filePath(QStringLiteral("Project/IMG"));
    const QString file = dir.filePath(QStringLiteral("shop/IMG/p.png"));
    put(file, "old");
    put(img + QStringLiteral("/p.png"), "old");
    SavedCopies record;
    record.placed(file, img + QStringLiteral("/p.png"));
    const auto besideLast = [&] {
        MediaSave save(record, dir.filePath(QStringLiteral("shop/IMG")));
        save.copy(file, QStringLiteral("p.png"));
        return save.keepInProgramFolder(img);
    };
    EXPECT_EQ(besideLast().names.value(file), QStringLiteral("p.png"));
    put(file, "new"); // rewritten in place by another program
    const MediaSave::ProgramMedia changed = besideLast();
    EXPECT_TRUE(changed.renamed);
    EXPECT_EQ(changed.names.value(file), QStringLiteral("p_1.png"));
    EXPECT_EQ(bytesOf(img + QStringLiteral("/p_1.png")), QByteArray("new"));
    EXPECT_EQ(bytesOf(img + QStringLiteral("/p.png")), QByteArray("old"));
}

TEST(MediaFiles, BothProjectFoldersHoldTheFile)
{
    enum Where { Outside, InImg, InTmp, NameInImg, NameInTmp, Nowhere, BadName };
    const struct {
        Where where;
        bool found;
    } cases[] = {{Outside, true}, {InImg, true}, {InTmp, true}, {NameInImg, true},
                 {NameInTmp, true}, {Nowhere, false}, {BadName, false}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString img = dir.filePath(QStringLiteral("IMG")), tmp = dir.filePath(QStringLiteral("TMP"));
        QString name;
        switch (c.where) {
        case Outside: name = dir.filePath(QStringLiteral("elsewhere/p.bmp")); put(name, "x"); break;
        case InImg: name = img + QStringLiteral("/p.bmp"); put(name, "x"); break;
        case InTmp: name = tmp + QStringLiteral("/p.bmp"); put(name, "x"); break;
        case NameInImg: put(img + QStringLiteral("/p.bmp"), "x"); name = QStringLiteral("p.bmp"); break;
        case NameInTmp: put(tmp + QStringLiteral("/p.bmp"), "x"); name = QStringLiteral("p.bmp"); break;
        case Nowhere: name = QStringLiteral("p.bmp"); break;
        case BadName: name = QStringLiteral("../p.bmp"); put(dir.filePath(QStringLiteral("p.bmp")), "x"); break;
        }
        const QString got = keepInProjectFolders(name, img, tmp);
        EXPECT_EQ(got, c.found ? tmp + QStringLiteral("/p.bmp") : QString()) << int(c.where);
        EXPECT_EQ(QFile::exists(img + QStringLiteral("/p.bmp")), c.found) << int(c.where);
        EXPECT_EQ(QFile::exists(tmp + QStringLiteral("/p.bmp")), c.found) << int(c.where);
    }
    // A newer file replaces the one in both folders.
    QTemporaryDir dir;
    const QString img = dir.filePath(QStringLiteral("IMG")), tmp = dir.filePath(QStringLiteral("TMP"));
    put(img + QStringLiteral("/p.bmp"), "old");
    put(tmp + QStringLiteral("/p.bmp"), "old");
    put(dir.filePath(QStringLiteral("new/p.bmp")), "new");
    keepInProjectFolders(dir.filePath(QStringLiteral("new/p.bmp")), img, tmp);
    EXPECT_EQ(bytesOf(img + QStringLiteral("/p.bmp")), QByteArray("new"));
    EXPECT_EQ(bytesOf(tmp + QStringLiteral("/p.bmp")), QByteArray("new"));
    // A namesake in img that is the file itself (a hard link a save made)
    // stays that file; the working copy is a file of its own.
    const QString linked = dir.filePath(QStringLiteral("shop/q.bmp"));
    put(linked, "q");
    if (::link(QFile::encodeName(linked).constData(), QFile::encodeName(img + QStringLiteral("/q.bmp")).constData()) == 0) {
        keepInProjectFolders(linked, img, tmp);
        EXPECT_TRUE(oneFile(img + QStringLiteral("/q.bmp"), linked));
        EXPECT_FALSE(oneFile(tmp + QStringLiteral("/q.bmp"), linked));
        EXPECT_EQ(bytesOf(tmp + QStringLiteral("/q.bmp")), QByteArray("q"));
    }
}

} // namespace
