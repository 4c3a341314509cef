/*
 * Converts GUIDs to and from their braced registry text, and fetches error information from an
 * object through ISupportErrorInfo.
 */
#include "platform/com/com.h"

namespace zx::com {

QString guidToString(const GUID &g)
{
    // The first two bytes of data4 form the fourth group, and the remaining six form the last
    // group.
    QString s = QString::asprintf("{%08X-%04X-%04X-%02X%02X-", g.data1, g.data2, g.data3, g.data4[0], g.data4[1]);
    for (int i = 2; i < 8; ++i)
        s += QString::asprintf("%02X", g.data4[i]);
    s += QLatin1Char('}');
    return s;
}

bool guidFromString(const QString &text, GUID *out)
{
    // The braced form is exactly 38 characters, with dashes at 9, 14, 19 and 24.
    if (text.size() != 38 || text.at(0) != QLatin1Char('{') || text.at(37) != QLatin1Char('}'))
        return false;
    const int dashes[] = {9, 14, 19, 24};
    for (int d : dashes)
        if (text.at(d) != QLatin1Char('-'))
            return false;
    auto field = [&](int from, int n, quint64 *v) {
        bool ok = false;
        const QStringView digits = QStringView(text).mid(from, n);
        // Every character is checked as a hexadecimal digit before conversion, so a field passes
        // only when all of its n characters are digits. A character outside Latin-1 becomes 0 and
        // fails.
        for (QChar c : digits)
            if (!isxdigit(c.toLatin1()))
                return false;
        *v = digits.toULongLong(&ok, 16);
        return ok;
    };
    GUID g;
    quint64 v = 0;
    if (!field(1, 8, &v))
        return false;
    g.data1 = quint32(v);
    if (!field(10, 4, &v))
        return false;
    g.data2 = quint16(v);
    if (!field(15, 4, &v))
        return false;
    g.data3 = quint16(v);
    for (int i = 0; i < 2; ++i) {
        if (!field(20 + 2 * i, 2, &v))
            return false;
        g.data4[i] = quint8(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!field(25 + 2 * i, 2, &v))
            return false;
        g.data4[2 + i] = quint8(v);
    }
    *out = g;
    return true;
}

ErrorInfo takeErrorInfo(IUnknown *obj)
{
    ErrorInfo info;
    if (!obj)
        return info;
    ComPtr<ISupportErrorInfo> support;
    // Returns an empty ErrorInfo when obj is null or does not offer ISupportErrorInfo. The
    // interface is released when `support` goes out of scope.
    if (failed(obj->QueryInterface(ISupportErrorInfo::iid, support.putVoid())) || !support)
        return info;
    support->GetErrorInfo(&info);
    return info;
}

} // namespace zx::com
