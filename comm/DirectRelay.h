#pragma once
// The legacy relay protocol: packets the client sends to the relay server
// (AA 55 AA 55, an address byte written twice, a command, a sub-command or
// first payload byte, then the payload) and the server's replies (FF, a
// reply code, some with a 24-bit length), cut out of the received stream.
// Texts are ANSI; 24-bit numbers are big-endian.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace zx::direct {

enum Address : quint8 { ToServer = 0xFF, ToModule = 0x01 };

enum Command : quint8 {
    CmdLogin = 1,
    CmdFileSize = 3,
    CmdFileData = 4,
    CmdSend = 7, // sub-command 10 request, 11 targets
    CmdHeartbeatInterval = 10,
    CmdListModules = 14,
    CmdChangePassword = 16,
    CmdModule = 17, // sub-command 10 add, 11 rename
    CmdDeleteModule = 18,
    CmdSecondPassword = 21,
    CmdCancelSend = 37,
};

enum Reply : quint8 {
    RpReadyForData = 3,
    RpDeliveryFailed = 4,
    RpUploaded = 5,
    RpSendAck = 7,
    RpDelivered = 8,
    RpLoginResult = 9,
    RpNotSent = 10,
    RpLength12 = 12,
    RpModuleList = 13,
    RpLength15 = 15,
    RpPasswordResult = 16,
    RpAddResult = 17,
    RpMemberList = 19,
    RpModuleStatus = 20,
    RpSignalStrength = 21,
    RpSecondPasswordResult = 22,
    RpSignalList = 24,
    RpStatus25 = 25,
    RpProgress = 27,
    RpLoginRequest = 0x55,
    RpLoggedInElsewhere = 0x99,
};

// Bytes 0..5 of a packet: AA 55 AA 55 and the address twice (buf must hold them).
void WriteRelayHeader(QByteArray &buf, quint8 address);

// Largest number a 24-bit length field holds.
constexpr qint64 Max24 = 0xFFFFFF;

QByteArray LoginPacket(const QString &loginText);            // 1: user code "|" password
std::optional<QByteArray> FileSizePacket(qint64 size);        // 3 (nothing beyond 24 bits)
QByteArray FileDataPacket(const QByteArray &file);            // 4
std::optional<QByteArray> SendRequestPacket(qint64 targetBytes); // 7/10: length of the target text
QByteArray SendTargetsPacket(const QString &targets);         // 7/11: module numbers joined by "|"
QByteArray ListModulesPacket(bool throughWideArea);           // 14
QByteArray ChangePasswordPacket(quint8 kind, const QString &text); // 16: 1 access, 2 second-level
QByteArray AddModulePacket(const QString &user, const QString &number);     // 17/10
QByteArray RenameModulePacket(const QString &number, const QString &name);  // 17/11
QByteArray DeleteModulePacket(const QString &number);         // 18
QByteArray SecondPasswordPacket(const QString &user, const QString &password); // 21, closed by 00
QByteArray CancelSendPacket();                                // 37
QByteArray HeartbeatIntervalPacket(int seconds);              // module command 10, address 01 01

// Cuts the received stream into reply pieces. A reply with a length field
// (codes 12, 13, 15, 19, 24, 27) is collected until complete, its length
// field removed, and handed over whole; bytes after it in the same read are
// framed again. Reads of codes 4, 8, 20, 21 and 25 are cut at every FF (several
// such replies share a read); any other read is one reply.
class ReplyFramer {
public:
    // The complete pieces of one read, in order.
    QVector<QByteArray> take(const QByteArray &read);
    bool pending() const { return m_count > 0; }
    void reset();

private:
    void frame(QByteArray read, QVector<QByteArray> &out);
    static void handOut(const QByteArray &reply, QVector<QByteArray> &out);
    QByteArray m_buf;
    qsizetype m_count = 0;
    qint64 m_total = 0; // bytes of the pending reply; -1 while its length field is cut
};

bool IsLengthFramed(quint8 code);
// Whether a read of this code may hold several replies cut at FF.
bool IsCutAtFF(quint8 code);

// ---- reading pieces (bytes 0 and 1, then what the code carries) ----------

// Module list: part A (number, name, state) and part B (number, width,
// height, OE, scan, colour, row order, card type, data polarity). Nothing
// when the text has no "&".
struct ModuleListReply {
    QVector<QStringList> modules;    // number, name, state
    QVector<QStringList> properties; // nine fields
};
std::optional<ModuleListReply> ParseModuleList(const QByteArray &piece);

// Module numbers of a status piece: frames FF 14 s (s 1, 2 or 3), the text
// between the head and the frame's last byte. Nothing when no frame starts
// or a frame carries no text.
std::optional<QStringList> ModuleStatusNumbers(const QByteArray &piece);

// Signal strength: the module number (byte 2 up to two bytes before the
// first comma) and the last byte. Nothing without a comma.
struct Signal {
    QString number;
    quint8 value = 0;
};
std::optional<Signal> ParseSignalStrength(const QByteArray &piece);

// Entries of a text list that starts at `from`: "|" between entries, ","
// between fields.
QVector<QStringList> TextEntries(const QByteArray &piece, int from);

// Progress entries (number, state, text), after the optional repeated length.
QVector<QStringList> ProgressEntries(const QByteArray &piece);

// The module number that a delivery piece (codes 4 and 8) names.
QString DeliveryNumber(const QByteArray &piece);

} // namespace zx::direct
