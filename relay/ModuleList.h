#pragma once
// The module list of the relay send window: one row per relay module of the
// logged-in account, kept as typed state (online state, bound package, program
// slots, property fields) and shown through a table model whose columns are
// the list's fixed column numbers: 0 the name, 1..20 the sub-items.
#include "relay/ModuleBinding.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QVector>

#include <functional>

namespace zx::relay {

enum class OnlineState { Offline, Online, Busy, Other };
OnlineState OnlineStateOf(int status);
// Status word of a state (ModuleOffline, ModuleOnline, ModuleBusy; "" for Other).
QString OnlineStateText(OnlineState state);
// Row colour of a state: grey, blue, dark red, black.
QColor OnlineStateColor(OnlineState state);

// Signal-strength word of a module's signal value (five words, very strong to very weak).
QString SignalWord(int value);

// Tooltip of a row: its master and slave program remarks ("" when both are empty).
QString RemarkTip(const QString &master, const QString &slave);

// Column numbers of the list (column k shows sub-item k, column 0 the name).
enum ModuleColumn : int {
    ColName = 0,
    ColState = 1,
    ColUserData = 2,
    ColSignIn = 3,
    ColPackageName = 4,
    ColSendState = 5,
    ColSignal = 6,
    ColCardType = 7, // the property columns start here
    ColWidth = 8,
    ColHeight = 9,
    ColScanText = 10,
    ColProperties = 11,
    ColColours = 12,
    ColRowOrder = 13,
    ColPolarity = 14,
    ColBoundScreen = 15,
    ColProgramFlags = 16,
    ColAttachments = 17,
    ColMasterRemark = 18,
    ColSlaveRemark = 19,
    ColDeleteTime = 20,
    ModuleColumnCount = 21
};

// One stored program of a module on the server (master or slave).
struct ProgramSlot {
    bool stored = false;
    QString attachment;
    QString remark;
};

struct ModuleRow {
    QString number; // the module number: identifies the row
    QString name;
    bool checked = false;
    OnlineState state = OnlineState::Offline;
    QString userData;
    QString signIn;
    QString packageName;
    QString sendState;
    QColor sendStateColor; // invalid: the row's colour
    QString signal;
    QString cardTypeName;
    QString widthText;
    QString heightText;
    QString scanText;
    QString properties; // the whole property string ("" when unusable)
    QString rowOrderText;
    int boundScreen = -1; // screen index of the bound package; -1 not bound
    ProgramSlot master;
    ProgramSlot slave;
    QDateTime deleteTime; // last program delete; invalid when none
    QColor textColor; // set by the package list; invalid: the state colour

    bool hasAnyProgram() const { return master.stored || slave.stored; }
    bool propertyColumnsFilled() const;
    // Sub-item 16 and 17 texts ("1|-1", "a.7z|").
    QString programFlagsText() const;
    QString attachmentsText() const;
};

// One package of the package list as the device records see it.
struct PackageBinding {
    int screen = -1;
    QString name;
    bool checked = false;
    QString bindingList; // the window's part of the screen's GPRSMK
};

// What a device record needs beyond the record itself.
struct DeviceRecordContext {
    QVector<PackageBinding> packages;
    bool showTime = false;  // bShowTime: the confirmed time goes before "done"
    bool userDataShown = false;
    // Keys dt / Error of the module's section of LedCfg.ini.
    std::function<QString(const QString &number, const QString &key)> readConfig;
    std::function<QString(qint16 code)> cardTypeName;
    std::function<QString(qint16 scan)> scanText;
    QStringList rowOrderTexts; // option list 7
};

// One device record of the server's list (one per module and program slot).
struct DeviceRecord {
    QString number;
    QString name;
    QString properties;
    int status = 0;
    QString remark;
    int mos = 0; // 1 the master program's record, else the slave's
    QString attachment;
};

class ModuleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModuleListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const QVector<ModuleRow> &rows() const { return m_rows; }
    const ModuleRow &row(int i) const { return m_rows.at(i); }
    // Changes one row and reports it to the views.
    void update(int i, const std::function<void(ModuleRow &)> &change);
    // Row of the module number (whole comparison), -1 when none.
    int rowOfNumber(const QString &number) const;
    // Adds a row with number and name, at the top or the end; returns its index.
    int addRow(const QString &number, const QString &name, bool atTop);
    // Removes the row of that module number; false when there is none.
    bool removeNumber(const QString &number);
    void clear();
    // A refresh: every row's program flags and attachment names read "-1|-1".
    void resetProgramSlots();
    // Applies one device record; returns the row index. A new module goes to
    // the top when reported online or busy, else to the end; an existing row
    // keeps its name.
    int applyDeviceRecord(const DeviceRecord &record, const DeviceRecordContext &context, bool *added = nullptr);
    // First row whose name or number contains the text, -1 when none.
    int find(const QString &text) const;
    int onlineCount() const;
    // The counter text "总数\在线\离线:total\online\offline".
    QString countText() const;
    // Numbers of the checked rows, in list order.
    QStringList checkedNumbers() const;

signals:
    // A row's check box was changed by the user (through setData).
    void rowChecked(int row, bool checked);

private:
    QVector<ModuleRow> m_rows;
};

} // namespace zx::relay
