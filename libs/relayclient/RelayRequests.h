#pragma once
// Payloads of the relay client's requests. Strings are ANSI bytes; a string
// longer than its length field (255 bytes for one length byte, 65535 for
// two) makes the payload impossible and the builder answers nullopt.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zx::qvk {

using Payload = std::optional<QByteArray>;

// Command codes of the requests.
enum : quint8 {
    CMD_LOGIN = 1, CMD_GETDEVICE = 4, CMD_GETUSER = 5, CMD_CHANGEPWD = 6, CMD_VERIFYADVPWD = 7,
    CMD_SETDEVSTATUS = 8, CMD_ADDUSER = 9, CMD_DELETEUSER = 10, CMD_ADDDEVICE = 11, CMD_DELETEDEVICE = 12,
    CMD_SETUSERDEVICE = 13, CMD_SETDEVPROPERTIES = 14, CMD_SETUSERPRIVILEGE = 15, CMD_GETDEVATTACHMENT = 18,
    CMD_GETUSERDEVICE = 19, CMD_UPLOADDEVICEDATA = 20, CMD_SETUSERAVAILABLEDAYS = 25, CMD_DELSCREENDATA = 41,
    CMD_GETUSERDATA = 42, CMD_GETLASTUSERDATA = 43, CMD_LOCK = 100,
};

// Data of an upload at most 20 MiB; remark at most 1000 ANSI bytes.
constexpr qint64 kMaxSendData = 20971520;
constexpr int kMaxRemark = 1000;

// Privilege byte from five automation flags: a flag is set only when it is -1.
quint8 privilegeByte(qint32 user, qint32 dev, qint32 scr, qint32 update, qint32 send);

// "无": sent where a device's properties are empty.
QByteArray noneText();

Payload loginPayload(QByteArrayView code, QByteArrayView pwd);
// One length byte and the string (GetDevice, DeleteUser, DeleteDevice,
// GetUserDevice, GetLastUserData).
Payload lengthPrefixed(QByteArrayView s);
Payload getUserPayload(QByteArrayView userCode);
Payload changePwdPayload(quint8 type, QByteArrayView userCode, QByteArrayView oldPwd, QByteArrayView newPwd);
Payload verifyAdvPwdPayload(QByteArrayView userCode, QByteArrayView advPwd);
Payload setDevStatusPayload(quint8 type, QByteArrayView number, quint8 status);
Payload addUserPayload(quint8 privilege, qint32 availableDays, QByteArrayView code, QByteArrayView name,
                       QByteArrayView pwd, QByteArrayView advPwd);
Payload addDevicePayload(QByteArrayView num, QByteArrayView name, QByteArrayView properties);
Payload setUserDevicePayload(QByteArrayView user, QByteArrayView devices);
Payload setDevPropertiesPayload(qint32 setType, QByteArrayView num, QByteArrayView properties);
Payload setUserPrivilegePayload(QByteArrayView code, quint8 privilege, quint8 mos);
Payload setUserAvailableDaysPayload(qint32 days, QByteArrayView code);
// Also the payload of GetDevAttachment.
Payload mosAndNumberPayload(quint8 mos, QByteArrayView num);
Payload getUserDataPayload(QByteArrayView num, QByteArrayView timeText);
Payload lockPayload(bool lock, QByteArrayView num);

// Start time of GetUserData: "%d-%02d-%02d %02d:%02d:%02d.%03d"; false for a
// date outside years 100 to 9999 or not a number.
bool userDataTimeText(double date, QByteArray *out);

struct UploadParts {
    qint32 type = 0;
    QByteArrayView data;
    QByteArrayView remark;
    QByteArrayView attachmentName; // final path component, empty when none
    QByteArrayView attachment;
    QByteArrayView devices;
};
// Exactly sized; nullopt when the name is over 255 bytes or a length does not fit its field.
Payload uploadPayload(const UploadParts &parts);

} // namespace zx::qvk
