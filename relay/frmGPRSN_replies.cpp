// Answers of the modules and of the relay server that have no event of their
// own: confirmations and errors of card frames, card type and version,
// start-up texts, status reports and text-command answers.
#include "relay/frmGPRSN.h"

#include "app/base64.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/ModelTable.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "relay/StartupTexts.h"
#include "relay/UserData.h"
#include "relay/RelayDialogs.h"

using namespace zx::com;

namespace zx::relay {

namespace {


// Colour of the send-state column for error answers.
const QColor kRed(255, 0, 0);

} // namespace

// Maps a user code to a name through names. When there is no names object it returns an empty
// string.
std::function<QString(const QString &)> frmGPRSN::nameLookup()
{
    return [this](const QString &code) { return names ? names->UserName(code) : QString(); };
}

void frmGPRSN::showUserData(const QString &number, const QByteArray &data, const QString &text, const QDateTime &time,
                            bool earlierDay)
{
    const int row = model->rowOfNumber(number);
    if (row < 0 || data.isEmpty())
        return;
    // A first byte of 2 marks a user code. A user code of the current day goes to the sign-in
    // column, and anything else goes to the user-data column. The time prefix, such as "03-15
    // 08:30:00 ", is added only when m_showTime is on, the record is a user code or from an
    // earlier day, and the time is valid.
    const bool userCode = quint8(data.at(0)) == 2;
    const bool signIn = userCode && !earlierDay;
    const QString stamp = (m_showTime && (userCode || earlierDay) && time.isValid())
                              ? time.toString(QStringLiteral("MM-dd HH:mm:ss")) + QLatin1Char(' ')
                              : QString();
    model->update(row, [&](ModuleRow &r) { (signIn ? r.signIn : r.userData) = stamp + text; });
}

void frmGPRSN::net_evtDataArrival(qint32 byteTotal, qint16 cmdType, const QString &source, const QByteArray &data)
{
    if (byteTotal == 0)
        return;
    const auto byte = [&](int i) { return quint8(data.at(i)); };
    // An empty source means the answer comes from the relay server. Otherwise it comes from a
    // module, which must have a row in the list.
    if (source.isEmpty()) {
        switch (cmdType) {
        case 17:
            // The delete answer removes the module that was asked for.
            if (!m_pendingDelete.isEmpty()) {
                model->removeNumber(m_pendingDelete);
                m_pendingDelete.clear();
                showCount();
            }
            return;
        case 42:
        case 43: {
            // Answers of the viewer's own requests go to the viewer.
            const bool forViewer = cmdType == 42 && !m_userDataAsks.isEmpty() && m_userDataAsks.takeFirst() &&
                                   recordsDialog;
            // A lone zero byte means the server has no records. Only the viewer is told.
            if (cmdType == 42 && data.size() == 1 && data.at(0) == 0) {
                if (forViewer)
                    relayInfo(recordsDialog, Text(txt::NoUserRecords)); // no records
                return;
            }
            const QDate today = zx::clock::now().date();
            for (const UserDataRecord &r : SplitData(data)) {
                const int kind = cmdType == 42 ? UserDataKind(r.data) : -1;
                const DecodedUserData d = DecodeUserData(r.data, kind, nameLookup());
                if (d.text.isEmpty())
                    continue;
                if (forViewer)
                    recordsDialog->addRecord(kind, r.time, d.raw, d.text);
                const QDateTime t = RecordTime(r.time);
                // Dates compare as dates: a record of an earlier day goes to the state column.
                const bool earlier = cmdType == 43 && t.isValid() && t.date() < today;
                showUserData(r.number, r.data, d.text, t, earlier);
            }
            return;
        }
        // An unknown server answer is shown with each byte as a decimal of at least two digits;
        // bytes 5 and 200 read " 05 200".
        default: {
            QString text = Text(txt::UserDataTypeIs).replace(QLatin1String("@N"), QString::number(cmdType));
            for (char c : data)
                text += QLatin1Char(' ') + QStringLiteral("%1").arg(quint8(c), 2, 10, QLatin1Char('0'));
            relayInfo(this, text);
            return;
        }
        }
    }
    const int row = model->rowOfNumber(source);
    if (row < 0)
        return;
    // Settings are written under the module number as the section name only when ValidSectionName
    // accepts it.
    const bool sectionOk = ValidSectionName(source);
    switch (cmdType) {
    case 16:
        // A one-byte answer counts only when it is 0x88. That confirms the send: the time is
        // stored as dt and the stored error is cleared.
        if (data.size() == 1) {
            if (byte(0) != 0x88)
                return;
            const QDateTime now = zx::clock::now();
            const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            model->update(row, [&](ModuleRow &r) {
                r.sendState = (m_showTime ? stamp + QLatin1Char(':') : QString()) + Text(txt::ModuleSendDone);
                r.sendStateColor = QColor();
            });
            if (sectionOk) {
                WriteIni(source, QStringLiteral("dt"), stamp);
                WriteIni(source, QStringLiteral("Error"), QString());
            }
        } else if (data.size() == 2) {
            // A two-byte answer paints the state red even when neither pair matches. The first
            // byte is stored as upper-case hex, so 0xA0 becomes "A0".
            model->update(row, [&](ModuleRow &r) {
                if (byte(0) == 0xA0 && byte(1) == 0xA0)
                    r.sendState = Text(txt::ModuleCardTypeWrong);
                else if (byte(0) == 0xB0 && byte(1) == 0xB0)
                    r.sendState = Text(txt::ModuleScanningWrong);
                r.sendStateColor = kRed;
            });
            if (sectionOk)
                WriteIni(source, QStringLiteral("Error"), QString::number(byte(0), 16).toUpper());
        } else if (data.size() == 3) {
            if (data == "+++")
                return;
            // A three-byte answer other than "+++" gives the card type and version. Byte 0 selects
            // the model name, and bytes 1 and 2 form a hex version, so 0x01 and 0x0A read "1.A".
            relayInfo(this, QStringLiteral("卡类型为:") + ModelName(qint16(byte(0)), 0) + QStringLiteral("   版本号为:") +
                           QString::number(byte(1), 16).toUpper() + QLatin1Char('.') +
                           QString::number(byte(2), 16).toUpper());
        } else if (data.size() >= 5) {
            // A reply of five or more bytes may carry a start-up text, which is saved
            // base64-encoded under the module's number. A four-byte reply is ignored.
            if (const auto text = StartupTextOfReply(data))
                SaveStartupMsg(model->row(row).number, Base64EncodeString(*text));
        }
        return;
    case 24: {
        // A status report shorter than its fixed part carries nothing usable.
        if (data.size() < 15)
            return;
        model->update(row, [&](ModuleRow &r) {
            // Each error is a pair of equal bytes. The master's pair starts at byte 0 and the
            // slave's at byte 7.
            const auto pair = [&](int i, quint8 v) { return byte(i) == v && byte(i + 1) == v; };
            int slot = txt::RelayLoginCaption;
            if (pair(0, 0xA0))
                slot = txt::MasterCardTypeWrong;
            else if (pair(0, 0xB0))
                slot = txt::MasterScanningWrong;
            else if (pair(7, 0xA0))
                slot = txt::SlaveCardTypeWrong;
            else if (pair(7, 0xB0))
                slot = txt::SlaveScanningWrong;
            if (slot) {
                r.sendState = Text(slot);
                r.sendStateColor = kRed;
            } else {
                r.sendStateColor = QColor(0, 0, 0);
            }
            // Byte 14 holds the signal, which is why reports shorter than 15 bytes are dropped.
            // Any accepted report also marks the module online.
            r.signal = SignalWord(byte(14));
            r.state = OnlineState::Online;
        });
        showCount();
        return;
    }
    case 33:
        // The insert acknowledged: only a module that was asked gets the image.
        if (data.size() == 1 && byte(0) == 2 && bInsertPending && m_insertAsked.contains(source) && net &&
            succeeded(net->SendData(QVariant(InsertData), qint32(InsertData.size()), source, 132, 1)))
            model->update(row, [](ModuleRow &r) { r.sendState = Text(txt::InsertedProgramSent); });
        return;
    case 34:
        // A first byte of 0x88 confirms a setting. Any other answer is decoded and shown as text.
        relayInfo(this, byte(0) == 0x88 ? Text(txt::ModuleSettingDone) : zx::ansi::decode(data));
        return;
    case 255: {
        // User data pushed by a module is stamped with the current time. It is never treated as
        // from an earlier day.
        const DecodedUserData d = DecodeUserData(data, -1, nameLookup());
        if (!d.text.isEmpty())
            showUserData(source, data, d.text, zx::clock::now(), false);
        return;
    }
    default: return;
    }
}

} // namespace zx::relay
