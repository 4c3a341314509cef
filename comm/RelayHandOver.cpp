/*
 * Prepares a project for the relay send path. CanAdpGPRS checks the current screen against the
 * adaptive template and rewrites its areas and size in place to a fixed 512 x 64 layout.
 * C_And_Dec_Prj either packs the project file with its area media into one archive or unpacks a
 * received one. Both directions run an external archiver found by archiverPath through run7z,
 * which blocks until the process exits. Unpacking first lists the archive, then extracts into a
 * fresh temporary folder, refuses any symbolic link, and only then replaces
 * Project/TMP/GPRSDataFile.
 */
#include "comm/RelayHandOver.h"

#include "comm/ArchiveListing.h"

#include "app/globals.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zx {

namespace {
const char *kClockFormat = "YYYY年MM月DD日|星期|HH时mm分ss秒|0|0|12|12|12";

void refuse(const char *text) { comm::message(QString::fromUtf8(text), MsgIcon::Information); }
} // namespace

// Any layout that cannot be fitted is refused with a message and false. A screen with no programs,
// or one program without areas, passes with only its size changed.
bool CanAdpGPRS(TemplateScreen &s, ScreenRecord &record)
{
    if (!s.found)
        return false;
    if (s.programs.size() >= 2) {
        refuse("当前选择显示屏节目数大于1，无法作为模板，请新建一个显示屏或者删除多余的节目发送!");
        return false;
    }
    if (s.programs.size() == 1) {
        const auto &areas = s.programs.first();
        if (areas.isEmpty())
            return true;
        if (areas.size() == 1) {
            TemplateArea &a = *areas[0];
            switch (a.kind) {
            case KindSubtitle: a.width = 512; a.height = 64; a.left = 0; a.top = 0; break;
            // The analog clock takes the rightmost 64 x 64 square: left 448 = 512 - 64.
            case KindAnalogClock: a.width = 64; a.height = 64; a.left = 448; a.top = 0; break;
            case KindDigitalClock:
                a.height = 64;
                a.prtMsg = QString::fromUtf8(kClockFormat);
                // The digital clock keeps its width and is right-aligned: a width of 128 gives
                // left 384.
                a.left = 512 - a.width;
                a.top = 0;
                break;
            default: refuse("自适应模式目前只支持字幕或者模拟时钟分区，请修改分区后继续"); return false;
            }
        } else if (areas.size() == 2) {
            TemplateArea *a0 = areas[0], *a1 = areas[1];
            auto isClock = [](const TemplateArea *a) { return KindHas(a->kind, &ContentKindInfo::clock); };
            TemplateArea *clock = nullptr, *sub = nullptr;
            if (a0->kind == KindSubtitle && isClock(a1)) {
                clock = a1;
                sub = a0;
            } else if (a1->kind == KindSubtitle && isClock(a0)) {
                clock = a0;
                sub = a1;
            } else {
                refuse("自适应模式目前只支持一个字幕分区和一个时钟分区，请修改分区后继续");
                return false;
            }
            // The clock goes to the left edge and the subtitle fills the rest. A digital clock 96
            // wide leaves the subtitle at left 96 with width 416. An analog clock is first forced
            // to 64 x 64, which leaves 448.
            if (clock->kind == KindDigitalClock) {
                clock->prtMsg = QString::fromUtf8(kClockFormat);
            } else {
                clock->width = 64;
                clock->height = 64;
            }
            clock->left = 0;
            clock->top = 0;
            sub->left = clock->width;
            sub->top = 0;
            sub->width = 512 - clock->width;
            sub->height = 64;
        } else {
            refuse("自适应模式目前最多支持两个分区，请修改分区后继续");
            return false;
        }
    }
    s.width = 512;
    s.height = 64;
    record.Width = 512;
    record.Height = 64;
    return true;
}

QString comm::archiverPath()
{
    const QString configured = readCfg(QStringLiteral("Comm"), QStringLiteral("Archiver"));
    // A configured path wins outright: if it is not executable, the result is empty and the PATH
    // is not searched.
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    for (const char *name : {"7z", "7zz", "7za"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

namespace {
bool run7z(const QString &exe, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // The archiver gets ten seconds to start, then an unlimited wait to finish. Its stderr is
    // merged into the captured listing.
    if (!p.waitForStarted(10000))
        return false;
    p.waitForFinished(-1);
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool unpack(const QString &exe, const QString &archive)
{
    QByteArray listing;
    if (!run7z(exe, {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-ba"), QStringLiteral("--"), archive},
               &listing))
        return false;
    // The listing is checked before anything is written, so a rejected archive is never extracted.
    if (!listingStaysInside(listing))
        return false;
    const QString tmpRoot = folder::inProgramFolder(QStringLiteral("Project/TMP"));
    QDir().mkpath(tmpRoot);
    QTemporaryDir fresh(tmpRoot + QStringLiteral("/unpack-XXXXXX"));
    if (!fresh.isValid())
        return false;
    if (!run7z(exe, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-snl-"),
                     QStringLiteral("-o") + fresh.path(), QStringLiteral("--"), archive}))
        return false;
    // Nothing unpacked may lead outside: no links at all.
    QDirIterator it(fresh.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            return false;
    }
    const QString target = tmpRoot + QStringLiteral("/GPRSDataFile");
    // The fresh folder replaces the old one by rename. Auto-removal is turned off only after a
    // successful rename, so every earlier return deletes the temporary folder.
    QDir(target).removeRecursively();
    if (!QDir().rename(fresh.path(), target))
        return false;
    fresh.setAutoRemove(false);
    return true;
}
} // namespace

bool C_And_Dec_Prj(qint16 bz, const QString &strPrj, const QVector<PackArea> &areas)
{
    const QString exe = comm::archiverPath();
    if (exe.isEmpty()) {
        refuse("未找到压缩程序，请联系公司解决!");
        return false;
    }
    if (bz != 0) {
        if (strPrj.isEmpty() || !QFileInfo(strPrj).isFile())
            return false;
        return unpack(exe, strPrj);
    }
    // The project file is moved off a name ending in 7z before packing, so it never shares the
    // archive's name: x.prj7z becomes x.prj and is archived into x.prj7z.
    if (ProjectPath.endsWith(QLatin1String("7z"))) {
        const QString shortened = ProjectPath.left(ProjectPath.size() - 2);
        QFile::remove(shortened);
        QFile::copy(ProjectPath, shortened);
        QFile::remove(ProjectPath);
        ProjectPath = shortened;
    }
    QStringList files{ProjectPath};
    auto addIfExists = [&](const QString &f) {
        if (QFileInfo(f).isFile())
            files << f;
    };
    // Each existing loc is listed once. A rich-text area with a '|' adds its first two parts, and
    // contentNamesFiles kinds add prtMsg as a file, each only if it exists.
    for (const PackArea &a : areas) {
        if (!KindHas(a.kind, &ContentKindInfo::locationIsMedia))
            continue;
        if (QFileInfo(a.loc).isFile() && !files.contains(a.loc))
            files << a.loc;
        if (a.kind == KindRichText && a.prtMsg.contains(u'|')) {
            const QStringList pages = a.prtMsg.split(u'|');
            addIfExists(pages.value(0));
            addIfExists(pages.value(1));
        } else if (KindHas(a.kind, &ContentKindInfo::contentNamesFiles)) {
            addIfExists(a.prtMsg);
        }
    }
    const QString archive = ProjectPath + QStringLiteral("7z");
    QFile::remove(archive); // a fresh archive, not files added to an old one
    QStringList args{QStringLiteral("a"), QStringLiteral("-y"), QStringLiteral("--"), archive};
    args << files;
    return run7z(exe, args);
}

} // namespace zx
