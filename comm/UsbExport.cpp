/*
 * Finds removable drives, writes the ConRom settings file into the export folder and runs the send
 * command in the save-only mode. Mount points come from a replaceable source, or else from mounted
 * /dev volumes whose whole disk has its sysfs removable flag set; onRemovableDrive matches a path
 * against them. ExportFolder is shared state: WriteConRomFile asks for it when it is empty, and
 * ConRomPath builds the file path from it.
 */
#include "comm/UsbExport.h"

#include "app/globals.h"
#include "comm/commhost.h"
#include "comm/commutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace zx {

namespace {
std::function<QStringList()> &mountSource()
{
    // An empty function means the real sysfs lookup is used.
    static std::function<QStringList()> s;
    return s;
}

QStringList realRemovableMounts()
{
    QStringList out;
    for (const QStorageInfo &si : QStorageInfo::mountedVolumes()) {
        QString dev = QString::fromLocal8Bit(si.device());
        if (!dev.startsWith(QLatin1String("/dev/")))
            continue;
        // Resolving links turns names like /dev/disk/by-... into the kernel name after "/dev/".
        dev = QFileInfo(dev).canonicalFilePath().mid(5); // e.g. sdb1
        // The whole disk of a partition: sdb1 -> sdb, mmcblk0p1 -> mmcblk0.
        QString disk = dev;
        // A partition's sysfs entry holds a "partition" file, and its parent directory is the
        // whole disk, whose removable flag is the one read.
        if (QDir(QStringLiteral("/sys/class/block/") + dev).exists(QStringLiteral("partition")))
            disk = QFileInfo(QStringLiteral("/sys/class/block/") + dev + QStringLiteral("/..")).canonicalFilePath().section(u'/', -1);
        QFile f(QStringLiteral("/sys/block/") + disk + QStringLiteral("/removable"));
        // A volume whose flag cannot be read is skipped.
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1")
            out << si.rootPath();
    }
    return out;
}
} // namespace

QStringList comm::removableMounts() { return mountSource() ? mountSource()() : realRemovableMounts(); }
void comm::setRemovableMountSource(const std::function<QStringList()> &s) { mountSource() = s; }

bool comm::onRemovableDrive(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString &m : removableMounts()) {
        const QString root = QDir::cleanPath(m);
        // Adding '/' stops /media/usb from matching /media/usb2; a root that already ends in '/'
        // is used as it is.
        if (p == root || p.startsWith(root.endsWith(u'/') ? root : root + u'/'))
            return true;
    }
    return false;
}

bool comm::screenHasConRomSettings(const ScreenRecord &s)
{
    // True when the dot choice differs from the default 7, a power pair or the clock correction is
    // ticked, or a brightness mode is stored.
    return s.LedSM != 7.0f || s.ZDKJ1 == 1 || s.ZDKJ2 == 1 || s.TJS == 1 || s.BR > 0;
}

QString BrowseFolder() { return comm::commUi().browseFolder(comm::text(920)); }

ConRomWrite WriteConRomFile(const QByteArray &block)
{
    if (ExportFolder.isEmpty())
        ExportFolder = BrowseFolder();
    // A cancelled dialog leaves ExportFolder empty, so the next write asks again.
    if (ExportFolder.isEmpty())
        return ConRomWrite::NoFolder;
    if (!QDir(ExportFolder).exists())
        return ConRomWrite::Failed; // the disk was removed
    QSaveFile f(ConRomPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(block) != block.size())
        return ConRomWrite::Failed; // the destructor drops the temporary file
    return f.commit() ? ConRomWrite::Written : ConRomWrite::Failed;
}

// NoFolder and Failed both become -1.
qint16 WriteConRom(const QByteArray &block) { return WriteConRomFile(block) == ConRomWrite::Written ? 0 : -1; }

QString ConRomPath()
{
    return ExportFolder.isEmpty() ? QString() : QDir::cleanPath(ExportFolder + QStringLiteral("/ConRom"));
}

void SaveGPRSData(const std::function<void()> &pressSend)
{
    comm::DeliveryMode = 5;
    // The destructor puts DeliveryMode back to 0 even when pressSend throws.
    struct Reset {
        ~Reset() { comm::DeliveryMode = 0; }
    } reset;
    if (pressSend)
        pressSend();
}

} // namespace zx
