/*
 * Parses the server's user-data lists into records and turns one record's data bytes into display
 * text. SplitData yields the records, and UserDataKind or the kind -1 of DecodeUserData decides
 * how the bytes are read. A nameOf function supplied by the caller maps a user code to a name,
 * while UserDataColumns and RecordTime serve the list that shows the records.
 */
#include "relay/UserData.h"

#include "platform/ansi.h"

namespace zx::relay {

QVector<UserDataRecord> SplitData(const QByteArray &payload)
{
    QVector<UserDataRecord> out;
    qsizetype at = 0;
    while (at + 4 <= payload.size()) {
        const int l1 = quint8(payload.at(at));
        const int l2 = quint8(payload.at(at + 1));
        const int n = (quint8(payload.at(at + 2)) << 8) | quint8(payload.at(at + 3));
        // A truncated last record is dropped, and so is any leftover shorter than a four-byte
        // header.
        if (at + 4 + l1 + l2 + n > payload.size())
            break;
        UserDataRecord r;
        r.time = zx::ansi::decode(payload.mid(at + 4, l1));
        r.number = zx::ansi::decode(payload.mid(at + 4 + l1, l2));
        r.data = payload.mid(at + 4 + l1 + l2, n);
        out.push_back(r);
        // Header 02 01 00 03, then "ab", "7" and three data bytes, gives time "ab", number "7" and
        // moves on ten bytes.
        at += 4 + l1 + l2 + n;
    }
    return out;
}

int UserDataKind(const QByteArray &data)
{
    return !data.isEmpty() && quint8(data.at(0)) == 0x24 ? 1 : 0;
}

static QString stateWord(int code)
{
    static const char *const words[] = {"锁定", "掉电", "时间到", "复位", "手动", "运行母带", "位置校正", "正常",
                                        "上翻页", "同步", "下翻页", "堵转", "时钟仿真", "睡眠", "欠费", "ID码设定"};
    return code >= 0 && code < 16 ? QString::fromUtf8(words[code]) : QStringLiteral("未知");
}

DecodedUserData DecodeUserData(const QByteArray &data, int kind, const std::function<QString(const QString &)> &nameOf)
{
    DecodedUserData out;
    if (kind == -1) {
        if (data.size() <= 4)
            return out;
        const quint8 first = quint8(data.at(0));
        // Any other first byte becomes -2, which neither branch handles, so the result stays
        // empty.
        kind = first == 2 ? 0 : first == 0x24 ? 1 : -2;
    }
    if (kind == 0) {
        if (data.size() < 6)
            return out;
        // The code is every byte after the first except the last three, so eight bytes give bytes
        // 1 to 4.
        const QString code = zx::ansi::decode(data.mid(1, data.size() - 4));
        const QString name = nameOf ? nameOf(code) : QString();
        if (name.isEmpty())
            return out;
        out.raw = code;
        out.text = name;
    } else if (kind == 1) {
        if (data.size() < 8)
            return out;
        // Byte 128 gives 21.32 and byte 0 gives 0.07, shown as ".07"; state codes above 15 get the
        // fallback word.
        const double volts = quint8(data.at(6)) * 85.0 / 512.0 + 0.07;
        QString v = QString::number(volts, 'f', 2);
        if (v.startsWith(QLatin1String("0.")))
            v.remove(0, 1); // ".00" format: no leading zero
        out.text = QStringLiteral("电压：") + v + QStringLiteral("  ") + stateWord(quint8(data.at(1)));
    }
    return out;
}

QVector<UserDataColumn> UserDataColumns(int kind)
{
    // Title and width of each column, as "title,width|title,width".
    static const char *const specs[] = {"时间,2000|签到,1440", "时间,2000|电压,2880"};
    if (kind < 0 || kind > 1)
        return {};
    QVector<UserDataColumn> out;
    // Each "title,width" part becomes one column, so kind 0 gives widths 2000 and 1440.
    for (const QString &c : QString::fromUtf8(specs[kind]).split(QLatin1Char('|')))
        out.push_back({c.section(QLatin1Char(','), 0, 0), c.section(QLatin1Char(','), 1, 1).toInt()});
    return out;
}

QDateTime RecordTime(const QString &text)
{
    // The formats are tried in order on the trimmed text, and the date-only form gives that day at
    // midnight.
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy/M/d H:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(text.trimmed(), QString::fromLatin1(f));
        if (t.isValid())
            return t;
    }
    return {};
}

} // namespace zx::relay
