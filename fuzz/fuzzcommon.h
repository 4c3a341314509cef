#pragma once
// Shared set-up of the fuzz harnesses: one offscreen application and a
// private program folder for the whole run, and a scratch file for the
// readers that only take a path.
#include "platform/programfolder.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zxfuzz {

// The folder the program folder of the run is made in. Readers that write
// back (the ini files, the settings at start) commit every file to disk; in
// memory-backed storage (/dev/shm) that costs nothing, so a harness runs at
// the speed of the code under test, not of the disk. ZXFUZZ_SCRATCH names
// another parent folder.
inline QString scratchParent()
{
    const QString parent = qEnvironmentVariable("ZXFUZZ_SCRATCH");
    if (!parent.isEmpty())
        return parent;
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

// The program folder of the run. When it cannot be made (the parent is not
// there, is a file or cannot be written), the harness stops with a message
// and a non-zero exit before anything is written: without it the program
// folder would be "" and the files of the run would land in the root folder.
inline QTemporaryDir &scratchDir()
{
    static QTemporaryDir dir(scratchParent() + QStringLiteral("/zxfuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr,
                     "zxfuzz: cannot make the scratch folder in %s (%s); set ZXFUZZ_SCRATCH to a folder that exists "
                     "and can be written\n",
                     qPrintable(scratchParent()), qPrintable(dir.errorString()));
        std::exit(2);
    }
    return dir;
}

// Starts the application once (offscreen) with a fresh program folder.
inline void initApp()
{
    static QApplication *app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ZENTRIX_HOME", scratchDir().path().toLocal8Bit());
    zx::folder::setProgramFolder(scratchDir().path());
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes the input to a file of that name in the program folder.
inline QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = scratchDir().path() + u'/' + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

} // namespace zxfuzz

#define ZXFUZZ_INIT                                                                                                    \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                               \
    {                                                                                                                  \
        zxfuzz::initApp();                                                                                             \
        return 0;                                                                                                      \
    }

// A broken property of the code under test: reported as a crash.
#define ZXFUZZ_CHECK(cond)                                                                                             \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                            \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
