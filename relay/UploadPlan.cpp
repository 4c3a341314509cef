#include "relay/UploadPlan.h"

#include "app/mdlLan.h"
#include "platform/ansi.h"

namespace zx::relay {

QString LimitRemark(const QString &remark)
{
    if (zx::ansi::byteLength(remark) <= kRemarkLimit)
        return remark;
    // Whole characters (surrogate pairs kept together) while they fit 999 bytes.
    QString kept;
    int bytes = 0;
    for (qsizetype i = 0; i < remark.size();) {
        const qsizetype n = (remark.at(i).isHighSurrogate() && i + 1 < remark.size()) ? 2 : 1;
        const QString ch = remark.mid(i, n);
        const int len = zx::ansi::byteLength(ch);
        if (bytes + len > kRemarkLimit - 1)
            break;
        kept += ch;
        bytes += len;
        i += n;
    }
    return kept + QLatin1Char(';');
}

QString BuildUploadRemark(const QString &packageRemark, const QVector<RelayProgram> &programs)
{
    if (!packageRemark.isEmpty())
        return LimitRemark(packageRemark);
    QString out;
    for (const RelayProgram &p : programs) {
        out += p.text + QLatin1Char(':');
        for (const RelayArea &a : p.areas) {
            if (!a.isArea || a.kind < 1 || a.kind > 9)
                continue;
            out += ContentKindPrefix(a.kind);
            if (a.kind == 1)
                out += QLatin1Char('(') + a.prtMsg + QStringLiteral(");");
            else
                out += QLatin1Char(';');
        }
        out += QLatin1Char('\n');
    }
    return LimitRemark(out);
}

bool ImageFitsMemory(double romMegabytes, qint64 imageLength)
{
    return double(imageLength) <= romMegabytes * 1048576.0;
}

QByteArray InsertRequestFrame(int playCount)
{
    QByteArray f = QByteArray::fromHex("AA55AA550000");
    f.append(char(0x76));
    f.append(char(quint8(playCount)));
    return f;
}

int TemplateRefusal(const QVector<RelayProgram> &programs, int width, int height)
{
    if (programs.isEmpty())
        return 279;
    bool accepted = false;
    for (const RelayProgram &p : programs) {
        if (p.areas.size() == 1) {
            if (!p.areas[0].isArea || p.areas[0].kind != 1)
                return 280;
            accepted = true;
        } else if (p.areas.size() == 2) {
            const RelayArea &a = p.areas[0], &b = p.areas[1];
            if (!a.isArea || !b.isArea)
                continue; // passed over, neither accepted nor refused
            const auto clock = [](qint16 k) { return k == 3 || k == 4; };
            if (!((a.kind == 1 && clock(b.kind)) || (b.kind == 1 && clock(a.kind))))
                return 281;
            accepted = true;
        } else {
            return 281;
        }
    }
    if (!accepted)
        return 282;
    if (width < height)
        return 276;
    if (width == 0 || height == 0)
        return -1;
    return 0;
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
