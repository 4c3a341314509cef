/*
 * Dialogs and helpers of the relay send window, all working on the owning frmGPRSN's module model,
 * its `net` connection and its `names` database. frmMore builds one channel-2 command and sends it
 * to every checked online module. frmPara loads the current row's property string
 * "type|width|height|scan|order", shows the pixel sizes as multiples of the scanning's module size
 * from Scanning0.ini, and writes the edited string back to the model and the server. frmADC asks
 * the owner for one module's user records from a start time, takes rows through addRecord and
 * renames users, and frmUserEdit edits the code/name pairs of the names database.
 */
#include "relay/RelayDialogs.h"

#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/ModelTable.h"
#include "comm/clsSetting.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"
#include "platform/programfolder.h"
#include "relay/ModuleBinding.h"
#include "relay/ModuleCommands.h"
#include "relay/UserData.h"
#include "relay/frmGPRSN.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace zx::com;
using namespace zx::qvk;

namespace zx::relay {

namespace {
// Selects the whole text of a box whenever it gets the focus. The selection
// is made once the event that brought the focus is done, so that the press
// of a mouse click (which places the caret) does not undo it.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;
    // Only FocusIn on a QLineEdit is acted on, and false is returned for every event, so the box
    // still gets its own focus handling.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(o)) {
                // The immediate selection covers focus from Tab or code; the queued one selects
                // again after a click's caret placement, and only while the box still has the
                // focus.
                box->selectAll();
                QMetaObject::invokeMethod(
                    box, [box] { if (box->hasFocus()) box->selectAll(); }, Qt::QueuedConnection);
            }
        return false;
    }
};
} // namespace

void ChainEnter(QDialog *dialog, const QList<QLineEdit *> &boxes, const std::function<void()> &ok)
{
    // findChildren also reaches buttons inside nested widgets, but only those that exist now: call
    // this after the dialog's buttons are created.
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // One filter serves all boxes; it is parented to the dialog, so it is deleted with it.
    auto *select = new SelectOnFocus(dialog);
    for (QLineEdit *box : boxes)
        box->installEventFilter(select);
    // With three boxes, Enter in box 0 focuses box 1, Enter in box 1 focuses box 2, and Enter in
    // box 2 runs `ok`. An empty list connects nothing, and the buttons are still made non-default.
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (i + 1 < boxes.size())
            QObject::connect(boxes[i], &QLineEdit::returnPressed, boxes[i + 1], qOverload<>(&QWidget::setFocus));
        else
            QObject::connect(boxes[i], &QLineEdit::returnPressed, dialog, ok);
    }
}

QString ChannelTwoCommand(const QString &baud, bool flowControl, bool userData)
{
    // '#' and '@' separate the command's fields, so a baud text holding either is refused along
    // with what SafeCommandText rejects.
    if (!SafeCommandText(baud) || baud.contains(QLatin1Char('#')) || baud.contains(QLatin1Char('@')))
        return {};
    // Example: baud "9600", flow control on, user data off gives "*mode:9600#1@a;".
    return QStringLiteral("*mode:") + baud + QLatin1Char('#') + (flowControl ? u'1' : u'0') + QLatin1Char('@') +
           (userData ? u'b' : u'a') + QLatin1Char(';');
}

// ---- channel 2 ------------------------------------------------------------------

frmMore::frmMore(frmGPRSN *owner) : QDialog(owner), m_owner(owner)
{
    setWindowTitle(Text(txt::ChannelTwoCaption));
    flowControlCheck = new QCheckBox(Text(txt::ChannelTwoFlowControl), this);
    userDataCheck = new QCheckBox(Text(txt::ChannelTwoUserData), this);
    baudList = new QComboBox(this);
    // Editable, so a rate not in the list can be typed; ChannelTwoCommand checks it when sending.
    baudList->setEditable(true);
    baudList->addItems({QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                        QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")});
    // Index 1 preselects 9600.
    baudList->setCurrentIndex(1);
    okButton = new QPushButton(Text(txt::ChannelTwoOk), this);
    closeButton = new QPushButton(Text(txt::ChannelTwoClose), this);
    auto *baudLabel = new QLabel(Text(txt::ChannelTwoBaud), this);
    zx::setObjectNames({{flowControlCheck, "chk0"}, {userDataCheck, "chk1"}, {baudLabel, "lb"}, {baudList, "cmb"},
                        {okButton, "cmd0"}, {closeButton, "cmd1"}});
    auto *g = new QGridLayout(this);
    g->addWidget(flowControlCheck, 0, 0, 1, 2);
    g->addWidget(userDataCheck, 1, 0, 1, 2);
    g->addWidget(baudLabel, 2, 0);
    g->addWidget(baudList, 2, 1);
    g->addWidget(okButton, 3, 0);
    g->addWidget(closeButton, 3, 1);
    connect(okButton, &QPushButton::clicked, this, &frmMore::send);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void frmMore::send()
{
    const QString text =
        ChannelTwoCommand(baudList->currentText(), flowControlCheck->isChecked(), userDataCheck->isChecked());
    // An empty command means the baud text was refused; nothing is sent.
    if (text.isEmpty()) {
        relayInfo(this, Text(txt::RelayInputInvalid));
        return;
    }
    // Encoded once and the same bytes go to every chosen module.
    const QByteArray bytes = zx::ansi::encode(text);
    const ModuleListModel *model = m_owner->model;
    for (int i = 0; i < model->rowCount(); ++i) {
        const ModuleRow &r = model->row(i);
        // Only rows that are both checked and online get the command; busy, offline and other rows
        // are skipped.
        if (!r.checked || r.state != OnlineState::Online)
            continue;
        // Without a connection the result is E_FAIL, so the failure message below is shown. The
        // command goes by module number as text.
        const HRESULT hr = m_owner->net ? m_owner->net->SendData(QVariant(bytes), qint32(bytes.size()), r.number,
                                                                  CmdTypeText, 1)
                                        : E_FAIL;
        if (failed(hr)) {
            relayInfo(this, m_owner->lastFailure());
            // Modules before the failing row have already been sent the command.
            return; // the dialog stays
        }
    }
    // Reached when every send succeeded, including when no row was checked and online.
    close();
}

// ---- card parameters ----------------------------------------------------------

frmPara::frmPara(frmGPRSN *owner) : QDialog(owner), m_owner(owner)
{
    // The row is fixed when the dialog is made; choosing another row in the list afterwards does
    // not change which module OK writes.
    m_row = owner->moduleList->currentIndex().isValid() ? owner->moduleList->currentIndex().row() : -1;
    setWindowTitle(Text(txt::ModuleParametersCaption));
    cardTypeList = new QComboBox(this);
    scanningList = new QComboBox(this);
    widthModulesList = new QComboBox(this);
    heightModulesList = new QComboBox(this);
    widthModulesList->setEditable(true);
    heightModulesList->setEditable(true);
    widthPixelsLabel = new QLabel(this);
    heightPixelsLabel = new QLabel(this);
    // Option k is labelled orders[k] and stored as k, so "-1" is 0 and "+1" is 2.
    const char *orders[3] = {"-1", "0", "+1"};
    for (int i = 0; i < 3; ++i)
        rowOrderOptions[i] = new QRadioButton(QString::fromLatin1(orders[i]), this);
    applyAllButton = new QPushButton(Text(txt::ModuleParametersApplyAll), this);
    okButton = new QPushButton(Text(txt::ModuleParametersOk), this);
    closeButton = new QPushButton(Text(txt::ModuleParametersClose), this);
    zx::setObjectNames({{cardTypeList, "cmbCT"}, {scanningList, "cmbTP"}, {widthModulesList, "cW"},
                        {heightModulesList, "cH"}, {widthPixelsLabel, "w"}, {heightPixelsLabel, "h"},
                        {rowOrderOptions[0], "oph0"}, {rowOrderOptions[1], "oph1"}, {rowOrderOptions[2], "oph2"},
                        {applyAllButton, "cmdAll"}, {okButton, "cmdOK"}, {closeButton, "cmdClose"}});
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(Text(txt::ModuleParametersCardType), this), 0, 0);
    g->addWidget(cardTypeList, 0, 1, 1, 3);
    g->addWidget(new QLabel(Text(txt::ModuleParametersModule), this), 1, 0);
    g->addWidget(scanningList, 1, 1, 1, 3);
    g->addWidget(new QLabel(Text(txt::ModuleParametersWidth), this), 2, 0);
    g->addWidget(widthModulesList, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("="), this), 2, 2);
    g->addWidget(widthPixelsLabel, 2, 3);
    g->addWidget(new QLabel(Text(txt::ModuleParametersHeight), this), 3, 0);
    g->addWidget(heightModulesList, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("="), this), 3, 2);
    g->addWidget(heightPixelsLabel, 3, 3);
    auto *order = new QHBoxLayout;
    order->addWidget(new QLabel(Text(txt::ModuleParametersRowOrder), this));
    for (QRadioButton *b : rowOrderOptions)
        order->addWidget(b);
    g->addLayout(order, 4, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(applyAllButton);
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    g->addLayout(buttons, 5, 0, 1, 4);

    m_loading = true;
    // The scannings are those of the program's current card-capability controller.
    clsSetting &cs = zx::Capabilities();
    scanningList->addItems(cs.GetAllScanning());
    for (const ControllerModel &m : ModelTable)
        cardTypeList->addItem(m.name);
    // Multiples 1 to 100 are offered, but the boxes are editable, so fractions or larger numbers
    // can be typed.
    for (int i = 1; i <= 100; ++i) {
        widthModulesList->addItem(QString::number(i));
        heightModulesList->addItem(QString::number(i));
    }
    // All four lists start with no choice, so a row without a usable property string shows empty
    // controls until showEvent picks first entries.
    cardTypeList->setCurrentIndex(-1);
    scanningList->setCurrentIndex(-1);
    widthModulesList->setCurrentIndex(-1);
    heightModulesList->setCurrentIndex(-1);
    const QString stored = m_row >= 0 ? owner->model->row(m_row).properties : QString();
    const QStringList f = stored.split(QLatin1Char('|'));
    // Only a five-field string is loaded, for example "3|128|32|5|1": type 3, 128×32 pixels,
    // scanning 5, row order option 1.
    if (!stored.isEmpty() && f.size() == 5) {
        const qint16 type = ToInt(f[0]);
        const qint16 scan = ToInt(f[3]);
        // findText gives -1 when the name or scanning text is not in the list, which leaves that
        // list with no choice.
        cardTypeList->setCurrentIndex(cardTypeList->findText(ModelName(type, 0)));
        scanningList->setCurrentIndex(scanningList->findText(cs.GetScanningText(type, scan)));
        // The stored pixel sizes stay as they are until a multiple is edited.
        widthPixelsLabel->setText(f[1]);
        heightPixelsLabel->setText(f[2]);
        // Multiples are pixels divided by module size: 128 pixels with PerWidth 32 shows "4", 100
        // shows "3.125". A module size of 0 leaves the box empty.
        const int pw = perWidth(scan), ph = perHeight(scan);
        widthModulesList->setEditText(pw > 0 ? QString::number(double(ToInt(f[1])) / pw) : QString());
        heightModulesList->setEditText(ph > 0 ? QString::number(double(ToInt(f[2])) / ph) : QString());
        const int o = ToInt(f[4]);
        // An order outside 0..2 leaves every option unchecked.
        if (o >= 0 && o < 3)
            rowOrderOptions[o]->setChecked(true);
    }
    m_loading = false;
    // Connected only after loading, so filling the controls above does not run the recalculation.
    connect(widthModulesList, &QComboBox::editTextChanged, this, &frmPara::multiplesChanged);
    connect(heightModulesList, &QComboBox::editTextChanged, this, &frmPara::multiplesChanged);
    connect(scanningList, &QComboBox::currentIndexChanged, this, &frmPara::scanningChosen);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The row is checked against the current row count, since rows can be removed while the dialog
    // is open. The size check runs before anything is written.
    connect(okButton, &QPushButton::clicked, this, [this] {
        if (m_row < 0 || m_row >= m_owner->model->rowCount() || !sizeFits())
            return;
        apply(m_row, properties());
        zx::MsgRequest r{
            this, Text(txt::ModuleParametersDone), windowTitle(), zx::MsgIcon::Question, zx::MsgButtons::YesNo};
        // Yes closes the dialog; No keeps it open for further changes.
        if (zx::MsgBox(r) == zx::MsgResult::Yes)
            close();
    });
    // The same property string goes to every row, online or not, each with its own server write.
    connect(applyAllButton, &QPushButton::clicked, this, [this] {
        if (!sizeFits())
            return;
        const QString props = properties();
        for (int i = 0; i < m_owner->model->rowCount(); ++i)
            apply(i, props);
        zx::MsgRequest r{
            this, Text(txt::ModuleParametersDone), windowTitle(), zx::MsgIcon::Question, zx::MsgButtons::YesNo};
        if (zx::MsgBox(r) == zx::MsgResult::Yes)
            close();
    });
}

void frmPara::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Choosing scanning 0 from no choice emits currentIndexChanged, so scanningChosen recomputes
    // the multiples from the loaded pixel sizes.
    if (cardTypeList->currentIndex() < 0 && cardTypeList->count() > 0)
        cardTypeList->setCurrentIndex(0);
    if (scanningList->currentIndex() < 0 && scanningList->count() > 0)
        scanningList->setCurrentIndex(0);
}

int frmPara::scanNumber() const
{
    // The scanning list's position is taken as the position in the list GetSupportScanning(-1)
    // returns; no choice or a position past its end gives scanning 0.
    const QStringList supported = zx::Capabilities().GetSupportScanning(-1);
    const int pos = scanningList->currentIndex();
    return pos >= 0 && pos < supported.size() ? ToInt(supported.at(pos)) : 0;
}

namespace {
// Module size of a scanning, from the capability file of language 0.
int moduleSize(int scan, const char *key)
{
    // The ini file is read on every call; nothing is cached.
    return ToInt(zx::ini::read(zx::folder::inProgramFolder(QStringLiteral("Scanning0.ini")),
                               QStringLiteral("Scan") + QString::number(scan), QString::fromLatin1(key)));
}
} // namespace

int frmPara::perWidth(int scan) const { return moduleSize(scan, "PerWidth"); }
int frmPara::perHeight(int scan) const { return moduleSize(scan, "PerHeight"); }

void frmPara::multiplesChanged()
{
    // Set while scanningChosen rewrites the multiples, so this runs once afterwards and not once
    // per box.
    if (m_loading)
        return;
    // A scanning without a module size leaves the pixel sizes as they are.
    const int scan = scanNumber();
    // Multiples are rounded half to even before multiplying: 4.4 modules × 32 gives 128, 2.5 × 32
    // gives 64. Text that is not a number counts as 0.
    if (const int pw = perWidth(scan); pw > 0)
        widthPixelsLabel->setText(
            QString::number(pw * int(RoundHalfEven(widthModulesList->currentText().toDouble()))));
    if (const int ph = perHeight(scan); ph > 0)
        heightPixelsLabel->setText(
            QString::number(ph * int(RoundHalfEven(heightModulesList->currentText().toDouble()))));
}

void frmPara::scanningChosen()
{
    if (m_loading)
        return;
    // The pixel sizes stay and the multiples are recomputed for the new module size: 128 pixels
    // with PerWidth 16 gives "8".
    const int scan = scanNumber();
    const int pw = perWidth(scan), ph = perHeight(scan);
    // A module size of 0 is not divided by: the multiples stay.
    m_loading = true;
    if (pw > 0)
        widthModulesList->setEditText(QString::number(double(widthPixelsLabel->text().toInt()) / pw));
    if (ph > 0)
        heightModulesList->setEditText(QString::number(double(heightPixelsLabel->text().toInt()) / ph));
    m_loading = false;
    // The recalculation rounds fractional multiples, so the pixel size can change: 100 pixels with
    // PerWidth 16 gives 6.25, rounded to 6, showing 96.
    multiplesChanged();
}

bool frmPara::sizeFits()
{
    // Screen sizes are 16-bit: a larger one would reach the compiler cut short.
    if (widthPixelsLabel->text().toInt() <= 32767 && heightPixelsLabel->text().toInt() <= 32767)
        return true;
    relayInfo(this, Text(txt::ModuleSizeTooLarge));
    return false;
}

QString frmPara::properties() const
{
    // With no option checked (an unloaded or out-of-range order), the order is 2.
    const int order = rowOrderOptions[0]->isChecked() ? 0 : rowOrderOptions[1]->isChecked() ? 1 : 2;
    // Example: card type code 3, 128×32 pixels, scanning 5 and the middle option give
    // "3|128|32|5|1".
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(ModelCode(cardTypeList->currentText()))
        .arg(widthPixelsLabel->text().toInt())
        .arg(heightPixelsLabel->text().toInt())
        .arg(scanNumber())
        .arg(order);
}

void frmPara::apply(int row, const QString &props)
{
    const QStringList f = props.split(QLatin1Char('|'));
    // The number is read before the update so the server call has it even if the change callback
    // alters the row.
    const QString number = m_owner->model->row(row).number;
    m_owner->model->update(row, [&](ModuleRow &r) {
        r.cardTypeName = cardTypeList->currentText();
        r.widthText = widthPixelsLabel->text();
        r.heightText = heightPixelsLabel->text();
        r.scanText = scanningList->currentText();
        r.properties = props;
        // Field 4 selects the text from option list 7, whose order matches the stored 0..2.
        r.rowOrderText = OptionItems(7).value(ToInt(f.value(4)));
    });
    // The model row is changed even without a connection; the server write happens only when there
    // is one, and its result is not checked.
    if (m_owner->net)
        m_owner->net->SetDevProperties(number, props, DEV_Prop);
}

// ---- records ------------------------------------------------------------------

frmADC::frmADC(frmGPRSN *owner) : QDialog(owner), m_owner(owner)
{
    setWindowTitle(QStringLiteral("查看考勤记录"));
    moduleChoice = new QComboBox(this);
    // One entry per model row, in row order, so the choice's index is the row index; rows added or
    // removed later are not reflected here.
    for (const ModuleRow &r : owner->model->rows())
        moduleChoice->addItem(r.name);
    if (owner->moduleList->currentIndex().isValid())
        moduleChoice->setCurrentIndex(owner->moduleList->currentIndex().row());
    // The default start is midnight of the current day by zx::clock.
    startTime = new QDateTimeEdit(QDateTime(zx::clock::now().date(), QTime(0, 0)), this);
    startTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    cmdView = new QPushButton(QStringLiteral("查看"), this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(moduleChoice);
    bar->addWidget(new QLabel(QStringLiteral("从"), this));
    bar->addWidget(startTime);
    bar->addWidget(new QLabel(QStringLiteral("开始"), this));
    bar->addWidget(cmdView);
    auto *lists = new QHBoxLayout;
    signInList = new QTreeWidget(this);
    stateList = new QTreeWidget(this);
    // List 0 gets the sign-in columns and list 1 the state columns, both from UserDataColumns(k).
    for (int k = 0; k < 2; ++k) {
        QTreeWidget *list = k == 0 ? signInList : stateList;
        list->setRootIsDecorated(false);
        const QVector<UserDataColumn> columns = UserDataColumns(k);
        QStringList titles;
        for (const UserDataColumn &c : columns)
            titles << c.title;
        list->setHeaderLabels(titles);
        for (int i = 0; i < columns.size(); ++i)
            list->setColumnWidth(i, columns[i].twips / 15); // twips to pixels
        lists->addWidget(list);
    }
    signInMenu = new QMenu(this);
    mnuRegister = signInMenu->addAction(QStringLiteral("登记用户"));
    mnuRename = signInMenu->addAction(QStringLiteral("修改名称"));
    zx::setObjectNames({{moduleChoice, "cmb"}, {startTime, "dt1"}, {signInList, "lv0"}, {stateList, "lv1"},
                        {signInMenu, "mnu"}});
    signInList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(signInList, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // Rename needs a chosen sign-in; Register is always enabled.
        mnuRename->setEnabled(signInList->currentItem() != nullptr);
        signInMenu->popup(signInList->viewport()->mapToGlobal(p));
    });
    auto *l = new QVBoxLayout(this);
    l->addLayout(bar);
    l->addLayout(lists);
    connect(cmdView, &QPushButton::clicked, this, &frmADC::cmdView_Click);
    connect(mnuRegister, &QAction::triggered, this, &frmADC::mnuRegister_Click);
    connect(mnuRename, &QAction::triggered, this, &frmADC::mnuRename_Click);
}

void frmADC::addRecord(int list, const QString &time, const QString &code, const QString &text)
{
    // List numbers other than 0 and 1 are ignored.
    if (list < 0 || list > 1)
        return;
    auto *it = new QTreeWidgetItem(list == 0 ? signInList : stateList, {time, text});
    // The user code rides in column 0's user data, so a rename can find every sign-in of the same
    // user.
    it->setData(0, Qt::UserRole, code);
}

void frmADC::cmdView_Click()
{
    // Both lists are cleared first, even when no request can be made.
    signInList->clear();
    stateList->clear();
    const int i = moduleChoice->currentIndex();
    if (i < 0 || i >= m_owner->model->rowCount() || !m_owner->net)
        return;
    const QDateTime start = startTime->dateTime();
    // The start becomes an OLE automation date: whole days from the 1899 base day plus the
    // fraction of the day, so noon on the day after the base is 1.5.
    const double days = double(QDate(1899, 12, 30).daysTo(start.date())) + start.time().msecsSinceStartOfDay() / 86400000.0;
    // A false answer shows the owner's last failure; the lists stay empty.
    if (!m_owner->askUserData(m_owner->model->row(i).number, days, true))
        relayInfo(this, m_owner->lastFailure());
}

void frmADC::mnuRename_Click()
{
    QTreeWidgetItem *sel = signInList->currentItem();
    if (!sel || !m_owner->names)
        return;
    const QString suffix = Text(txt::SignInSuffix); // the sign-in suffix
    QString current = sel->text(1);
    // The suffix is removed so the prompt shows the bare name.
    if (!suffix.isEmpty() && current.endsWith(suffix))
        current.chop(suffix.size());
    const QString code = sel->data(0, Qt::UserRole).toString();
    // The question repeats until a usable name is saved, the answer is empty or the save fails.
    for (;;) {
        const QString answer =
            m_owner->askText(Text(txt::RenameTerminalUser).replace(QLatin1String("@NAME"), current), QString())
                .trimmed();
        if (answer.isEmpty())
            return;
        // Commas and semicolons are refused and the question is asked again.
        if (answer.contains(QLatin1Char(',')) || answer.contains(QLatin1Char(';'))) {
            relayInfo(this, Text(txt::TerminalUserNameInvalid));
            continue;
        }
        // A failed save is said, and the rows keep the old name.
        if (!m_owner->names->SaveUserName(code, answer)) {
            relayInfo(this, m_owner->names->lastError());
            return;
        }
        // Every sign-in row with the same user code gets the new name and the suffix.
        for (int r = 0; r < signInList->topLevelItemCount(); ++r)
            if (signInList->topLevelItem(r)->data(0, Qt::UserRole).toString() == code)
                signInList->topLevelItem(r)->setText(1, answer + suffix);
        return;
    }
}

void frmADC::mnuRegister_Click()
{
    // Modal; the sign-in list is not refreshed after it closes.
    frmUserEdit d(m_owner, this);
    d.exec();
}

// ---- user-name editor -------------------------------------------------------

frmUserEdit::frmUserEdit(frmGPRSN *window, QWidget *owner) : QDialog(owner), m_window(window)
{
    setWindowTitle(QStringLiteral("用户登记"));
    userList = new QListWidget(this);
    userList->setObjectName(QStringLiteral("lst"));
    txtCode = new QLineEdit(this);
    txtName = new QLineEdit(this);
    cmdAdd = new QPushButton(QStringLiteral("添加"), this);
    cmdModify = new QPushButton(QStringLiteral("修改"), this);
    cmdDelete = new QPushButton(QStringLiteral("删除"), this);
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    auto *g = new QGridLayout(this);
    g->addWidget(userList, 0, 0, 1, 4);
    g->addWidget(txtCode, 1, 0, 1, 2);
    g->addWidget(txtName, 1, 2, 1, 2);
    g->addWidget(cmdAdd, 2, 0);
    g->addWidget(cmdModify, 2, 1);
    g->addWidget(cmdDelete, 2, 2);
    g->addWidget(cmdClose, 2, 3);
    // Four spaces join code and name in each list entry and are split on again to read them back.
    const QString sep = QStringLiteral("    ");
    // The list is filled only when a names database exists and loading it succeeds.
    if (m_window->names && m_window->names->LoadUserNames())
        for (const auto &[code, name] : m_window->names->entries())
            userList->addItem(code + sep + name);
    connect(userList, &QListWidget::itemClicked, this, [this, sep](QListWidgetItem *it) {
        const QStringList parts = it->text().split(sep);
        txtCode->setText(parts.value(0));
        txtName->setText(parts.value(1));
    });
    const auto filled = [this] {
        if (txtCode->text().isEmpty()) {
            relayInfo(this, QStringLiteral("请输入编号！"));
            return false;
        }
        if (txtName->text().isEmpty()) {
            relayInfo(this, QStringLiteral("请输入名称！"));
            return false;
        }
        return true;
    };
    connect(cmdAdd, &QPushButton::clicked, this, [this, filled, sep] {
        if (!filled())
            return;
        // A code already in the list is refused before anything is saved.
        for (int i = 0; i < userList->count(); ++i)
            if (userList->item(i)->text().split(sep).value(0) == txtCode->text()) {
                relayInfo(this, QStringLiteral("该编号已添加！"));
                return;
            }
        // The entry is added only after the database accepts it.
        if (save(txtCode->text(), txtName->text()))
            userList->addItem(txtCode->text() + sep + txtName->text());
    });
    connect(cmdModify, &QPushButton::clicked, this, [this, filled, sep] {
        if (!filled())
            return;
        // The typed code is saved whether or not a list entry is chosen; the chosen entry is
        // rewritten only when the save succeeds.
        if (save(txtCode->text(), txtName->text()) && userList->currentItem())
            userList->currentItem()->setText(txtCode->text() + sep + txtName->text());
    });
    connect(cmdDelete, &QPushButton::clicked, this, [this, sep] {
        QListWidgetItem *it = userList->currentItem();
        // Deleting saves an empty name for the chosen code; the entry is removed only when that
        // succeeds.
        if (it && save(it->text().split(sep).value(0), QString()))
            delete it;
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

bool frmUserEdit::save(const QString &code, const QString &name)
{
    // A failed save is said and the list keeps what the database has.
    if (m_window->names && m_window->names->SaveUserName(code, name))
        return true;
    // Without a names database the fixed message is shown instead of the database error.
    relayInfo(this, m_window->names ? m_window->names->lastError() : QStringLiteral("未设置终端用户名数据库"));
    return false;
}

} // namespace zx::relay
