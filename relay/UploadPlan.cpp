/*
 * Pure helpers for relay uploads: a memory-size check, the insert request frame and an attachment
 * name cut down to something storable.
 */
#include "relay/UploadPlan.h"

namespace zx::relay {

bool ImageFitsMemory(double romMegabytes, qint64 imageLength)
{
    // A megabyte is 1048576 bytes here, so a 2 MB card takes 2097152 bytes but not 2097153.
    return double(imageLength) <= romMegabytes * 1048576.0;
}

QByteArray InsertRequestFrame(int playCount)
{
    QByteArray f = QByteArray::fromHex("AA55AA550000");
    f.append(char(0x76));
    // Only the low eight bits of the count are sent, so 300 becomes 44.
    f.append(char(quint8(playCount)));
    return f;
}

QString SafeAttachmentName(const QString &stored)
{
    QString name = stored;
    const qsizetype cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1String("..")))
        return {};
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char(':'))
            return {};
    return name;
}

} // namespace zx::relay
