/*
 * Holds the relay module table: ModuleRow carries one module's columns, and ModuleListModel
 * exposes the rows to a Qt view, with a tick box on the name column and colours taken from the
 * send state or the online state. Server device records arrive through applyDeviceRecord, which
 * finds or adds the row by module number and then fills one program slot, the package binding, the
 * send state from the per-module config and the property columns. Free helper functions map status
 * codes, signal values and remarks to the texts and colours that are shown.
 */
#include "relay/ModuleList.h"

#include "app/mdlLan.h"
#include "app/textids.h"

namespace zx::relay {

OnlineState OnlineStateOf(int status)
{
    // Server status codes 0, 1 and 2 are mapped; any other value is Other, which has no text and
    // shows in black.
    switch (status) {
    case 0: return OnlineState::Offline;
    case 1: return OnlineState::Online;
    case 2: return OnlineState::Busy;
    default: return OnlineState::Other;
    }
}

QString OnlineStateText(OnlineState state)
{
    switch (state) {
    case OnlineState::Offline: return zx::Text(txt::ModuleOffline);
    case OnlineState::Online: return zx::Text(txt::ModuleOnline);
    case OnlineState::Busy: return zx::Text(txt::ModuleBusy);
    case OnlineState::Other: break;
    }
    return QString();
}

QColor OnlineStateColor(OnlineState state)
{
    switch (state) {
    case OnlineState::Offline: return QColor(128, 128, 128);
    case OnlineState::Online: return QColor(0, 0, 255);
    case OnlineState::Busy: return QColor(128, 0, 0);
    case OnlineState::Other: break;
    }
    return QColor(0, 0, 0);
}

QString SignalWord(int value)
{
    // Thresholds: 26 and up is excellent, 21..25 strong, 16..20 medium, 11..15 weak, and 10 or
    // below very weak.
    if (value > 25)
        return zx::Text(txt::WifiSignalExcellent);
    if (value >= 21)
        return zx::Text(txt::WifiSignalStrong);
    if (value >= 16)
        return zx::Text(txt::WifiSignalMedium);
    if (value >= 11)
        return zx::Text(txt::WifiSignalWeak);
    return zx::Text(txt::WifiSignalVeryWeak);
}

QString RemarkTip(const QString &master, const QString &slave)
{
    // There is no tooltip when neither slot has a remark; otherwise both slots are listed, and an
    // empty one shows the "none" text.
    if (master.isEmpty() && slave.isEmpty())
        return QString();
    const QString none = zx::Text(txt::RemarkNone);
    return zx::Text(txt::RemarkTitle) + QLatin1Char('\n') + zx::Text(txt::MasterProgram) + QStringLiteral(":\n") +
        (master.isEmpty() ? none : master) + QLatin1Char('\n') + zx::Text(txt::SlaveProgram) + QStringLiteral(":\n") +
        (slave.isEmpty() ? none : slave);
}

bool ModuleRow::propertyColumnsFilled() const
{
    return !cardTypeName.isEmpty() && !widthText.isEmpty() && !heightText.isEmpty() && !scanText.isEmpty() &&
           !properties.isEmpty() && !rowOrderText.isEmpty();
}

static QString flag(bool stored)
{
    // A stored slot shows "1" and any other "-1", matching the "-1|-1" form of an empty pair.
    return stored ? QStringLiteral("1") : QStringLiteral("-1");
}

QString ModuleRow::programFlagsText() const
{
    return flag(master.stored) + QLatin1Char('|') + flag(slave.stored);
}

QString ModuleRow::attachmentsText() const
{
    return master.attachment + QLatin1Char('|') + slave.attachment;
}

ModuleListModel::ModuleListModel(QObject *parent) : QAbstractTableModel(parent) {}

int ModuleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ModuleListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ModuleColumnCount;
}

static QString cellText(const ModuleRow &r, int column)
{
    switch (column) {
    case ColName: return r.name;
    case ColState: return OnlineStateText(r.state);
    case ColUserData: return r.userData;
    case ColSignIn: return r.signIn;
    case ColPackageName: return r.packageName;
    case ColSendState: return r.sendState;
    case ColSignal: return r.signal;
    case ColCardType: return r.cardTypeName;
    case ColWidth: return r.widthText;
    case ColHeight: return r.heightText;
    case ColScanText: return r.scanText;
    case ColProperties: return r.properties;
    case ColRowOrder: return r.rowOrderText;
    // A negative bound screen shows as a blank cell.
    case ColBoundScreen: return r.boundScreen < 0 ? QString() : QString::number(r.boundScreen);
    case ColProgramFlags: return r.programFlagsText();
    case ColAttachments: return r.attachmentsText();
    case ColMasterRemark: return r.master.remark;
    case ColSlaveRemark: return r.slave.remark;
    case ColDeleteTime:
        return r.deleteTime.isValid() ? r.deleteTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    default: return QString();
    }
}

QVariant ModuleListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ModuleRow &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellText(r, index.column());
    case Qt::CheckStateRole:
        if (index.column() == ColName)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // Colour order: an explicit send-state colour on that column, then an explicit text colour
        // on the name column, else the online-state colour for every cell.
        if (index.column() == ColSendState && r.sendStateColor.isValid())
            return r.sendStateColor;
        if (index.column() == ColName && r.textColor.isValid())
            return r.textColor;
        return OnlineStateColor(r.state);
    // The module number, which is the row's key, is handed to views through UserRole.
    case Qt::UserRole: return r.number;
    case Qt::ToolTipRole: {
        const QString tip = RemarkTip(r.master.remark, r.slave.remark);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: return {};
    }
}

bool ModuleListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != ColName || role != Qt::CheckStateRole || index.row() >= m_rows.size())
        return false;
    const bool on = value.toInt() == Qt::Checked;
    // Setting the same state again succeeds without signals, so rowChecked fires only on a real
    // change.
    if (m_rows[index.row()].checked == on)
        return true;
    m_rows[index.row()].checked = on;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit rowChecked(index.row(), on);
    return true;
}

Qt::ItemFlags ModuleListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColName)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModuleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const fixed[] = {"master", "slave", "remark", "sremark", "Deltime"};
    // Sections 0..15 take consecutive text ids starting at ModuleNameColumn; the later columns
    // have fixed, untranslated titles.
    if (section >= 0 && section <= 15)
        return zx::Text(txt::ModuleNameColumn + section);
    if (section >= 16 && section < ModuleColumnCount)
        return QString::fromLatin1(fixed[section - 16]);
    return {};
}

void ModuleListModel::update(int i, const std::function<void(ModuleRow &)> &change)
{
    if (i < 0 || i >= m_rows.size())
        return;
    change(m_rows[i]);
    // The whole row is reported as changed, since the change function may touch any field.
    emit dataChanged(index(i, 0), index(i, ModuleColumnCount - 1));
}

int ModuleListModel::rowOfNumber(const QString &number) const
{
    // Linear search: the first row with the number is returned, or -1 when there is none.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).number == number)
            return i;
    return -1;
}

int ModuleListModel::addRow(const QString &number, const QString &name, bool atTop)
{
    const int at = atTop ? 0 : int(m_rows.size());
    // Going through begin/endInsertRows lets attached views shift their rows; when inserted at the
    // top, the new row becomes row 0 and every earlier index moves down by one.
    beginInsertRows({}, at, at);
    ModuleRow r;
    r.number = number;
    r.name = name;
    m_rows.insert(at, r);
    endInsertRows();
    return at;
}

bool ModuleListModel::removeNumber(const QString &number)
{
    const int i = rowOfNumber(number);
    if (i < 0)
        return false;
    beginRemoveRows({}, i, i);
    m_rows.removeAt(i);
    endRemoveRows();
    return true;
}

void ModuleListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ModuleListModel::resetProgramSlots()
{
    for (ModuleRow &r : m_rows) {
        r.master.stored = r.slave.stored = false;
        r.master.attachment.clear();
        r.slave.attachment.clear();
    }
    // Nothing is signalled for an empty table, where the row range would be invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ColProgramFlags), index(int(m_rows.size()) - 1, ColAttachments));
}

int ModuleListModel::applyDeviceRecord(const DeviceRecord &rec, const DeviceRecordContext &ctx, bool *added)
{
    int i = rowOfNumber(rec.number);
    // *added is set from the lookup before the row is created, so it tells the caller whether this
    // record brought a new module.
    if (added)
        *added = i < 0;
    const OnlineState state = OnlineStateOf(rec.status);
    if (i < 0) {
        // A module that is online or busy (any status other than 0) is added at the top; an
        // offline one is added at the end.
        i = addRow(rec.number, rec.name, rec.status != 0);
        if (ctx.userDataShown)
            m_rows[i].userData.clear();
    }
    // A property string without exactly five fields is stored as empty.
    const QString props = HasFiveFields(rec.properties) ? rec.properties : QString();
    update(i, [&](ModuleRow &r) {
        r.properties = props;
        // Each record fills one program slot, master when mos is 1 and slave for any other value;
        // the other slot keeps what an earlier record gave it.
        ProgramSlot &slot = rec.mos == 1 ? r.master : r.slave;
        slot.remark = rec.remark;
        r.state = state;
        // The slot counts as stored exactly when the record brings a remark.
        slot.stored = !rec.remark.isEmpty();
        slot.attachment = rec.attachment;

        // The first package whose binding list holds the module number sets the screen, the
        // package name and the tick; with no match, these keep their earlier values.
        for (const PackageBinding &p : ctx.packages) {
            if (BindingListContains(p.bindingList, rec.number)) {
                r.boundScreen = p.screen;
                r.packageName = p.name;
                r.checked = p.checked;
                break;
            }
        }

        if (ctx.readConfig) {
            // A non-empty dt marks a finished send, which is shown with its time when showTime is
            // set.
            const QString dt = ctx.readConfig(rec.number, QStringLiteral("dt"));
            if (!dt.isEmpty())
                r.sendState = (ctx.showTime ? dt : QString()) + zx::Text(txt::ModuleSendDone);
            const QString error = ctx.readConfig(rec.number, QStringLiteral("Error")).toUpper();
            // Error codes A0 and B0, compared in upper case, replace the send text with a red
            // card-type or scanning message, even after dt has set it.
            if (error == QLatin1String("A0")) {
                r.sendState = zx::Text(txt::ModuleCardTypeWrong);
                r.sendStateColor = QColor(255, 0, 0);
            } else if (error == QLatin1String("B0")) {
                r.sendState = zx::Text(txt::ModuleScanningWrong);
                r.sendStateColor = QColor(255, 0, 0);
            } else {
                r.sendStateColor = QColor(0, 0, 0);
            }
        }

        // When the properties do not parse, the empty string included, the derived columns keep
        // their earlier texts.
        if (const auto p = ParseModuleProperties(props)) {
            r.cardTypeName = ctx.cardTypeName ? ctx.cardTypeName(p->cardType) : QString();
            r.widthText = QString::number(p->width);
            r.heightText = QString::number(p->height);
            r.scanText = ctx.scanText ? ctx.scanText(p->scan) : QString();
            // A row-order index beyond the given texts yields an empty text.
            r.rowOrderText = ctx.rowOrderTexts.value(p->rowOrder);
        }
    });
    return i;
}

int ModuleListModel::find(const QString &text) const
{
    // Empty search text finds nothing; otherwise the first row whose name or number contains the
    // text, compared case-sensitively, is returned.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).name.contains(text) || m_rows.at(i).number.contains(text))
            return i;
    return -1;
}

int ModuleListModel::onlineCount() const
{
    int n = 0;
    for (const ModuleRow &r : m_rows)
        n += r.state == OnlineState::Online;
    return n;
}

QString ModuleListModel::countText() const
{
    const int total = int(m_rows.size());
    const int online = onlineCount();
    // The third figure is total minus online, so busy and other modules count with the offline
    // ones: 5 rows with 2 online give ":5\2\3" after the label.
    return zx::Text(txt::ModuleCount) + QLatin1Char(':') + QString::number(total) + QLatin1Char('\\') +
        QString::number(online) + QLatin1Char('\\') + QString::number(total - online);
}

QStringList ModuleListModel::checkedNumbers() const
{
    QStringList out;
    // Numbers come back in table order.
    for (const ModuleRow &r : m_rows)
        if (r.checked)
            out << r.number;
    return out;
}

} // namespace zx::relay
