/*
 * Builds the payloads of client requests and the time text of GetUserData. Each builder chains
 * Packer calls, all big-endian: fixed fields first, then length fields, then the strings in the
 * same order. done() returns nullopt when any string was too long for its length field. The size
 * passed to Packer counts the fixed and length bytes plus the string sizes, so the buffer is
 * reserved once.
 */
#include "libs/relayclient/RelayRequests.h"

#include <cmath>

namespace zx::qvk {
namespace {

// Appends fields; once a string does not fit its length field the payload is void.
class Packer {
public:
    explicit Packer(qsizetype size) { m_p.reserve(size); }
    Packer &u8(quint32 v) { m_p.append(char(v & 0xFF)); return *this; }
    // Big-endian with higher bits dropped: u16(0x1234) appends 0x12, then 0x34.
    Packer &u16(quint32 v) { return u8(v >> 8).u8(v); }
    Packer &u32(quint32 v) { return u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); }
    // The length byte is still written for an oversized string (its low byte), but the flag makes
    // done() discard the whole payload.
    Packer &len8(QByteArrayView s) { m_ok = m_ok && s.size() <= 255; return u8(quint32(s.size())); }
    Packer &len16(QByteArrayView s) { m_ok = m_ok && s.size() <= 0xFFFF; return u16(quint32(s.size())); }
    Packer &len32(QByteArrayView s) { m_ok = m_ok && qint64(s.size()) <= qint64(0xFFFFFFFFu); return u32(quint32(s.size())); }
    Packer &bytes(QByteArrayView s) { m_p.append(s.data(), s.size()); return *this; }
    Payload done() { return m_ok ? Payload(std::move(m_p)) : std::nullopt; }

private:
    QByteArray m_p;
    bool m_ok = true;
};

} // namespace

quint8 privilegeByte(qint32 user, qint32 dev, qint32 scr, qint32 update, qint32 send)
{
    quint8 b = 0;
    // A flag counts as set only at -1; any other value, 1 included, leaves its bit clear. Example:
    // user -1 and send -1 give 0x21. Bit 0x08 is never set here.
    if (user == -1) b |= 0x20;
    if (dev == -1) b |= 0x10;
    if (scr == -1) b |= 0x04;
    if (update == -1) b |= 0x02;
    if (send == -1) b |= 0x01;
    return b;
}

QByteArray noneText()
{
    return QByteArray("\xCE\xDE", 2);
}

Payload loginPayload(QByteArrayView code, QByteArrayView pwd)
{
    return Packer(2 + code.size() + pwd.size()).len8(code).len8(pwd).bytes(code).bytes(pwd).done();
}

Payload lengthPrefixed(QByteArrayView s)
{
    return Packer(1 + s.size()).len8(s).bytes(s).done();
}

Payload getUserPayload(QByteArrayView userCode)
{
    // The user code is sent raw, with no length byte, yet it is still held to 255 bytes.
    if (userCode.size() > 255)
        return std::nullopt;
    return userCode.toByteArray();
}

Payload changePwdPayload(quint8 type, QByteArrayView userCode, QByteArrayView oldPwd, QByteArrayView newPwd)
{
    return Packer(4 + userCode.size() + oldPwd.size() + newPwd.size())
        .u8(type).len8(userCode).len8(oldPwd).len8(newPwd).bytes(userCode).bytes(oldPwd).bytes(newPwd).done();
}

Payload verifyAdvPwdPayload(QByteArrayView userCode, QByteArrayView advPwd)
{
    return Packer(2 + userCode.size() + advPwd.size()).len8(userCode).len8(advPwd).bytes(userCode).bytes(advPwd).done();
}

Payload setDevStatusPayload(quint8 type, QByteArrayView number, quint8 status)
{
    // Status goes in the high four bits and type in the low ones: status 3 and type 1 give 0x31.
    return Packer(2 + number.size()).u8(quint32(status) << 4 | type).len8(number).bytes(number).done();
}

Payload addUserPayload(quint8 privilege, qint32 availableDays, QByteArrayView code, QByteArrayView name,
                       QByteArrayView pwd, QByteArrayView advPwd)
{
    // Seven fixed bytes: privilege, the two-byte day count and four length bytes. Only the low 16
    // bits of the days are sent, so 70000 goes out as 4464.
    return Packer(7 + code.size() + name.size() + pwd.size() + advPwd.size())
        .u8(privilege).u16(quint32(availableDays)).len8(code).len8(name).len8(pwd).len8(advPwd)
        .bytes(code).bytes(name).bytes(pwd).bytes(advPwd).done();
}

Payload addDevicePayload(QByteArrayView num, QByteArrayView name, QByteArrayView properties)
{
    // An empty properties string is replaced by noneText(), so this payload never carries a zero
    // properties length.
    const QByteArray props = properties.isEmpty() ? noneText() : properties.toByteArray();
    return Packer(3 + num.size() + name.size() + props.size())
        .len8(num).len8(name).len8(props).bytes(num).bytes(name).bytes(props).done();
}

Payload setUserDevicePayload(QByteArrayView user, QByteArrayView devices)
{
    // An empty devices string is replaced by a fixed default. The devices length takes four bytes,
    // which with the user length byte makes the 5 fixed bytes.
    const QByteArray devs = devices.isEmpty() ? QByteArray("01010101010") : devices.toByteArray();
    return Packer(5 + user.size() + devs.size()).len8(user).len32(devs).bytes(user).bytes(devs).done();
}

Payload setDevPropertiesPayload(qint32 setType, QByteArrayView num, QByteArrayView properties)
{
    const QByteArray props = properties.isEmpty() ? noneText() : properties.toByteArray();
    // Number and properties both take two-byte lengths here, so each may be up to 65535 bytes.
    return Packer(5 + num.size() + props.size())
        .u8(quint32(setType)).len16(num).len16(props).bytes(num).bytes(props).done();
}

Payload setUserPrivilegePayload(QByteArrayView code, quint8 privilege, quint8 mos)
{
    // Unlike the other builders, the privilege and MOS bytes come after the string.
    return Packer(3 + code.size()).len8(code).bytes(code).u8(privilege).u8(mos).done();
}

Payload setUserAvailableDaysPayload(qint32 days, QByteArrayView code)
{
    return Packer(3 + code.size()).u16(quint32(days)).len8(code).bytes(code).done();
}

Payload mosAndNumberPayload(quint8 mos, QByteArrayView num)
{
    return Packer(2 + num.size()).u8(mos).len8(num).bytes(num).done();
}

Payload getUserDataPayload(QByteArrayView num, QByteArrayView timeText)
{
    return Packer(2 + num.size() + timeText.size()).len8(num).len8(timeText).bytes(num).bytes(timeText).done();
}

Payload lockPayload(bool lock, QByteArrayView num)
{
    // 2 locks, 1 unlocks.
    return Packer(2 + num.size()).u8(lock ? 2 : 1).len8(num).bytes(num).done();
}

bool userDataTimeText(double date, QByteArray *out)
{
    // Automation dates run from 1 January 100 to 31 December 9999.
    if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0)
        return false;
    // The whole part counts days from 30 December 1899; for negative dates
    // the fraction is still the time of that day.
    double days = std::trunc(date);
    // The fraction is taken unsigned: -1.25 gives day -1 at 06:00, that is 1899-12-29
    // 06:00:00.000, and 1.5 gives 1899-12-31 12:00:00.000.
    double frac = std::fabs(date - days);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // Rounding to milliseconds can reach a whole day when the fraction is just under 1. The time
    // then becomes midnight and the day moves one step away from day 0.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += date < 0 ? -1 : 1;
    }
    // Civil date from a day count (days since 1970-01-01 of the proleptic calendar).
    qint64 z = qint64(days) - 25569 + 719468;
    // Floor division into 400-year eras of 146097 days, so negative counts round down rather than
    // toward zero.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year in this March-based count.
    if (m <= 2)
        ++y;
    *out = QString::asprintf("%d-%02d-%02d %02d:%02d:%02d.%03d", int(y), int(m), int(d), int(ms / 3600000),
                                int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000))
               .toLatin1();
    return true;
}

Payload uploadPayload(const UploadParts &u)
{
    if (u.attachmentName.size() > 255)
        return std::nullopt;
    // 18 fixed bytes: the type byte, four four-byte lengths and one name length byte.
    const qint64 total = 18 + qint64(u.data.size()) + u.remark.size() + u.attachmentName.size()
                       + u.attachment.size() + u.devices.size();
    // Totals near the 32-bit limit are refused before any buffer is reserved.
    if (total > qint64(0xFFFFFFFFu) - 16)
        return std::nullopt;
    return Packer(qsizetype(total))
        .u8(quint32(u.type))
        .len32(u.data).len32(u.remark).len8(u.attachmentName).len32(u.attachment).len32(u.devices)
        .bytes(u.data).bytes(u.remark).bytes(u.attachmentName).bytes(u.attachment).bytes(u.devices)
        .done();
}

} // namespace zx::qvk
