/*
 * Edits the settings of each display screen in a dialog: a screen list built from the project
 * tree, the controller model, the link type with one page per link, the scanning mode and module
 * counts that make up the pixel size, the network mode, a serial card search, and replies read
 * back from a card. Form_Load begins a screen edit on the project and copies Settings into
 * EditSettings, so rec() and the changes point at the edit copy until reject or the destructor
 * ends the edit. Two flags steer the handlers. Opening is true until the first Form_Activate
 * finishes. ScreenLoaded is false while a screen is being shown, so the scanning and count
 * handlers keep the stored size instead of fitting it to the card. SetCurSX writes the controls
 * back into the record, and ShowLinkSettings fills them from it.
 */
#include "config/Frmst.h"
#include "config/Frmst_shared.h"

#include "app/LinkType.h"
#include "app/contentnumbers.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "comm/CardDetect.h"
#include "comm/CardSerial.h"
#include "comm/ConfigFrames.h"
#include "comm/ModelTable.h"
#include "comm/SendFrame.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "config/RelayEntry.h"
#include "config/frmNet.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/windowfit.h"
#include "project/ModelServices.h"
#include "project/TreeView.h"
#include "platform/objectnames.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <QVBoxLayout>

using namespace zx;
namespace frmst = zx::config::frmst;

namespace {

// A Yes/No box under the application title, with the question icon unless another is given.
MsgResult askYesNo(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::Question)
{
    return MsgBox({parent, text, QStringLiteral("Zentrix"), icon, MsgButtons::YesNo});
}

// The display name of link type cmod, taken from option list 1.
QString linkName(int cmod)
{
    return OptionItems(1).value(cmod);
}

// Exact text match: the first match, or the last one when last is set, and -1 when none matches.
// For items "A","B","A", "A" gives 0, or 2 with last.
int indexOfText(const QComboBox *box, const QString &text, bool last = false)
{
    int found = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text) {
            found = i;
            if (!last)
                break;
        }
    return found;
}

// The leading number of a text such as "8MHz" or "2.5MBytes".
double leadingNumber(const QString &text)
{
    int end = 0;
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.' || (end == 0 && text[end] == u'-')))
        ++end;
    return text.left(end).toDouble();
}

// Seven significant digits in 'g' form, so 8 gives "8" and 2.5 gives "2.5", matching the texts the
// option lists hold.
QString numberText(double v) { return QString::number(v, 'g', 7); }

} // namespace

QString zx::config::ChangeQuestion(const QString &changes)
{
    QString q = Text(txt::ChangeClearsPrograms);
    // The translated question carries an @MSG marker that the list of changes replaces.
    q.replace(QStringLiteral("@MSG"), changes);
    return q;
}

quint16 Frmst::readBackPort()
{
    const QString v = ReadIni(QStringLiteral("Comm"), QStringLiteral("ReadBackPort")).trimmed();
    bool ok = false;
    const int p = v.toInt(&ok);
    // A non-number, or a value outside 0..65535, in the ini falls back to port 25686.
    return ok && p >= 0 && p <= 65535 ? quint16(p) : quint16(25686);
}

Frmst::Frmst(zx::config::MainAccess &main, QWidget *parent)
    : QDialog(parent), m_main(main), m_project(main.model())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Controls exist before growWithContents and Form_Load use them.
    build();
    // Texts and frames that change while the window is open (the search
    // result, another link's frame) may need more room: the window grows.
    zx::ui::growWithContents(this);
    Form_Load();
}

// rec() reads the edit copy of the current screen and is valid only while the screen edit begun in
// Form_Load is open; live() is the project's current screen record.
ScreenRecord &Frmst::rec() { return m_project.editScreens()[size_t(m_project.currentScreen())]; }
ScreenRecord &Frmst::live() { return m_project.currentScreenRecord(); }

Frmst::~Frmst()
{
    // The same cleanup as reject, for a window destroyed without it.
    ParamFormOpen = 0;
    m_project.endScreenEdit();
    closeSocket();
}

void Frmst::showDip(int index, bool set)
{
    // An index outside the DIP switch list is ignored; a set switch shows an up arrow and also
    // carries the "set" property.
    if (index < 0 || index >= dipSwitches.size())
        return;
    dipSwitches[index]->setText(set ? QStringLiteral("▲") : QStringLiteral("▽"));
    dipSwitches[index]->setProperty("set", set);
}

void Frmst::setBusy(bool on)
{
    // A nesting count that never drops below zero: two setBusy(true) and one setBusy(false) still
    // leave the wait cursor, and only the last release restores it.
    m_busy = on ? m_busy + 1 : qMax(0, m_busy - 1);
    if (m_busy > 0)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

bool Frmst::setListText(QComboBox *box, const QString &text)
{
    const int i = indexOfText(box, text);
    // Text not in the list returns false and leaves the box as it was, with no handler run.
    if (i < 0)
        return false;
    return setListIndex(box, i);
}

bool Frmst::setListIndex(QComboBox *box, int index)
{
    if (index < 0 || index >= box->count())
        return false;
    // After a choice made in code, the box's handler is run directly, so the dependent controls
    // and record follow as they do for a user's choice.
    box->setCurrentIndex(index);
    if (box == cmbMK)
        cmbMK_Click();
    else if (box == cmbW)
        cmbW_Click();
    else if (box == cmbH)
        cmbH_Click();
    else if (box == modelList)
        chooseModel();
    else if (box == linkList)
        chooseLink();
    else if (box == oePolarityList)
        chooseOePolarity();
    return true;
}

void Frmst::setCountText(QComboBox *box, const QString &text)
{
    // Any box other than cmbW is handled as the height box.
    box->setEditText(text);
    if (box == cmbW)
        cmbW_Change();
    else
        cmbH_Change();
}

// ---- opening ----------------------------------------------------------------------
void Frmst::Form_Load()
{
    int step = 0;
    // step records how far loading got; in debug mode 1 each step number is also shown in a box.
    auto box = [&](int n) {
        step = n;
        if (DebugMode == 1)
            MsgBox({this, QString::number(n), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
    };
    try {
        box(1);
        setCaptions();
        ScreenLoaded = false;
        // The ini colour keeps its low 24 bits as six hex digits, so 255 gives "color: #0000ff".
        lPro->setStyleSheet(QStringLiteral("color: #%1").arg(
            QString::number(ToLong(ReadIni(QStringLiteral("Comm"), QStringLiteral("LPROF"))) & 0xFFFFFF, 16)
                .rightJustified(6, u'0')));
        box(2);
        lU->setText(linkName(4));
        Opening = true;
        // Changes go to EditSettings; Settings stays as it was while the window is open.
        EditSettings = Settings;
        // Must come before the first rec(), which reads the edit copy this opens.
        m_project.beginScreenEdit();
        box(3);
        // A nonzero SetPra means manual settings: the manual page is shown and the automatic page
        // hidden.
        const bool manual = rec().SetPra != 0;
        fAuto->setHidden(manual);
        fSet->setHidden(!manual);
        box(4);
        screenList->clear();
        if (TreeView *tree = m_main.tree()) {
            const auto &nodes = tree->Nodes();
            // Only nodes whose key is 'R' plus a screen number in range become list items; each
            // item keeps the screen number under UserRole and shows the stored name, or the node
            // text when that name is blank.
            for (int i = 1; i < nodes.size(); ++i) {
                TreeNode *n = nodes[i];
                if (!n->Key().startsWith(u'R'))
                    continue;
                const int s = ToInt(n->Key().mid(1));
                if (s < 0 || s >= ScreenCount)
                    continue;
                const QString name = m_project.editScreens()[size_t(s)].CtrName.trimmed();
                auto *it = new QListWidgetItem(name.isEmpty() ? n->Text() : name, screenList);
                it->setData(Qt::UserRole, s);
                if (s == m_project.currentScreen())
                    screenList->setCurrentItem(it);
            }
        }
        modelList->clear();
        for (const ControllerModel &m : ModelTable)
            modelList->addItem(m.name);
        box(5);
        // The option lists are filled before the model choice below fills controls from them.
        ReadProfile();
        box(6);
        SetProMsg();
        box(7);
        listSerialPorts();
        box(8);
        // Through setListIndex this runs chooseModel, which fills scanning, links and the
        // description for the stored model.
        setListText(modelList, ModelName(ValidModelOr83(rec().CurType), 0));
        box(9);
        ShowLinkSettings();
        box(10);
        txtName->setText(rec().CtrName.trimmed());
        txtAddr->setText(QString::number(rec().sAddr).trimmed());
        showMessagesCheck->setChecked(ShowMsg != 1);
        autoUpdateCheck->setChecked(EditSettings.AutoUpdate != 0);
        ParamFormOpen = 1;
    } catch (const RuntimeError &e) {
        // A failure is logged under 072 and the busy count reset to zero, so the window still
        // opens with what had loaded.
        LogError(QStringLiteral("072"), e);
        m_busy = 0;
        unsetCursor();
    }
    Q_UNUSED(step);
}

void Frmst::setVisible(bool visible)
{
    // Form_Activate runs only once the window is actually shown.
    QDialog::setVisible(visible);
    // The first activation looks for the card on the serial ports, which
    // takes a while: the window is on the screen at its full size by then.
    if (visible && isVisible())
        Form_Activate();
}

void Frmst::Form_Activate()
{
    // Only the first activation does the work; later shows find Opening false. An empty screen
    // list returns early and leaves Opening true.
    if (!Opening)
        return;
    try {
        if (screenList->count() == 0)
            return;
        // Locks chooseModel while the current screen is shown, so the model list change made here
        // does not rerun modelChange, which would reset the scanning choice and SetPra.
        m_modelLocked = true;
        for (int i = 0; i < screenList->count(); ++i)
            if (screenList->item(i)->data(Qt::UserRole).toInt() == m_project.currentScreen()) {
                lv_ItemClick(screenList->item(i));
                break;
            }
        m_modelLocked = false;
        // On the automatic page the scanning follows what the card capabilities report.
        if (rec().SetPra == 0)
            setListText(cmbMK, Capabilities().GetScanningText(-1, -1));
        const QString found = DetectedController.model;
        // The detected model is offered only when it is a known option, differs from the chosen
        // one, and the screen talks over RS232.
        if (!found.isEmpty() && OptionList(0).contains(found) && found != modelList->currentText() && isLink(rec(), LinkType::Rs232)) {
            if (askYesNo(this, Text(txt::UseFoundCardModel)) == MsgResult::Yes)
                setListText(modelList, found);
        }
        Opening = false;
        ScreenLoaded = true;
    } catch (const RuntimeError &e) {
        // On failure the window is marked loaded anyway, but Opening stays true.
        m_modelLocked = false;
        ScreenLoaded = true;
        frmst::info(this, ErrorDescription(e));
    }
}

// ---- screen list --------------------------------------------------------------------
void Frmst::lv_ItemClick(QListWidgetItem *item)
{
    if (!item)
        return;
    setBusy(true);
    // While false, the count and scanning handlers show the stored size as it is instead of
    // fitting or clamping it.
    ScreenLoaded = false;
    try {
        for (int i = 0; i < screenList->count(); ++i) {
            QFont f = screenList->item(i)->font();
            f.setBold(false);
            screenList->item(i)->setFont(f);
        }
        screenList->setCurrentItem(item);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
        const int tag = item->data(Qt::UserRole).toInt();
        // Switching to another screen first stores the controls into the record of the screen
        // being left, since rec() still names it here.
        if (tag != m_project.currentScreen())
            SetCurSX();
        m_project.setCurrentScreen(tag);
        ApplyScreenModel(m_project);
        clsSetting &cs = Capabilities();
        if (cmbMK->currentText() != cs.GetScanningText(-1, -1))
            setListText(cmbMK, cs.GetScanningText(-1, -1));
        ScreenRecord &r = rec();
        // The count lists are lengthened or shortened to the module counts the card drives for the
        // other dimension.
        adjustCountList(cmbW, cs.GetMaxW(r.Height) / moduleWidth());
        adjustCountList(cmbH, cs.GetMaxH(r.Width) / moduleHeight());
        const QString model = ModelName(ValidModelOr83(r.CurType), 0);
        if (modelList->currentText() != model)
            setListText(modelList, model);
        lvW->setText(QString::number(rec().Width));
        lvH->setText(QString::number(rec().Height));
        // Counts may be fractional when the size is not a whole number of modules: a width of 100
        // with 32-pixel modules shows 3.125.
        setCountText(cmbW, numberText(double(rec().Width) / moduleWidth()));
        setCountText(cmbH, numberText(double(rec().Height) / moduleHeight()));
        showSizeWarning();
        ShowLinkSettings();
        // Serial screens search for their card, except model 17.
        if (isLink(rec(), LinkType::Rs232) && rec().CurType != 17)
            SearchSerialCard();
    } catch (const RuntimeError &e) {
        setBusy(false);
        // After a failure ScreenLoaded is restored only while opening; otherwise it stays false.
        if (Opening)
            ScreenLoaded = true;
        LogError(QStringLiteral("038"), e);
        return;
    }
    setBusy(false);
    // After opening, a shown screen counts as loaded; while opening, Form_Activate sets it when it
    // finishes.
    ScreenLoaded = !Opening;
}

void Frmst::adjustCountList(QComboBox *box, int count)
{
    // Signals are blocked, so resizing the list runs no count handler; the typed text is put back
    // afterwards.
    const QSignalBlocker block(box);
    const QString keep = box->currentText();
    // The list is taken to hold consecutive numbers: with items 1..10, a count of 12 appends 11
    // and 12, and a count of 8 removes 9 and 10.
    int last = box->count() ? box->itemText(box->count() - 1).toInt() : 0;
    while (last < count)
        box->addItem(QString::number(++last));
    while (box->count() > 0 && box->itemText(box->count() - 1).toInt() > count)
        box->removeItem(box->count() - 1);
    box->setEditText(keep);
}

void Frmst::newScreen()
{
    // The first unused slot takes the new screen; with every slot in use nothing happens.
    int n = -1;
    for (int i = 0; i < ScreenCount; ++i)
        if (m_project.editScreens()[size_t(i)].InUse == 0) {
            n = i;
            break;
        }
    if (n < 0)
        return;
    ScreenRecord &r = m_project.editScreens()[size_t(n)];
    r.InUse = 1;
    // The defaults of a new screen.
    r.CurType = 84;
    setLink(r, LinkType::UsbDisk);
    r.LedType = 0;
    r.LedRL = 0;
    r.Height = 64;
    r.Width = 768;
    r.LedJX = 0;
    r.LedSJ = 1;
    r.LedOE = 0;
    r.LedH = 1;
    r.LedSM = 7;
    r.LedSMFS = 1;
    r.LedSMFSMX = 0;
    r.LedPnt = 0;
    r.MaxW = 1;
    r.MaxH = 0;
    r.MaxP = 0;
    r.MaxC = 0;
    r.Btns = 0;
    r.sAddr = 0;
    r.ProgramMax = 255;
    r.AreaMax = 8;
    r.CtrName = Text(txt::ScreenNamePrefix) + QString::number(n);
    EditSettings.BT = 0;
    EditSettings.Port = 1;
    EditSettings.Scs = 1;
    // One program entry per number from 0 to ProgramMax, so 256 entries.
    r.Programs = QVector<ProgramRecord>(r.ProgramMax + 1);
    auto *it = new QListWidgetItem(Text(txt::ScreenNamePrefix) + QString::number(n), screenList);
    it->setData(Qt::UserRole, n);
    // A tree-style key, 'R' plus the screen number, kept alongside the number.
    it->setData(Qt::UserRole + 1, QStringLiteral("R%1").arg(n));
    EditSettings.Scs = qint16(EditSettings.Scs + 1);
}

void Frmst::deleteScreen()
{
    // The last remaining screen cannot be deleted.
    if (screenList->count() == 1 || screenList->count() == 0)
        return;
    rec().InUse = 0;
    EditSettings.Scs = qint16(EditSettings.Scs - 1);
    const int row = screenList->currentRow() < 0 ? 0 : screenList->currentRow();
    delete screenList->takeItem(row);
    // The item now at the removed row is shown next, or the new last one when the last row was
    // removed.
    QListWidgetItem *next = screenList->item(qMin(row, screenList->count() - 1));
    screenList->setCurrentItem(next);
    m_project.setCurrentScreen(next->data(Qt::UserRole).toInt());
    lv_ItemClick(next);
    ShowLinkSettings();
}

// The main window shows its first screen again: the screen this window
// showed last may be one it added and never saved.
void Frmst::selectFirstScreenInTree()
{
    if (TreeView *tree = m_main.tree()) {
        // With at least two tree items the second is chosen, otherwise the first; errors are
        // logged under 038.
        TreeNode *n = tree->Count() >= 2 ? tree->Item(2) : tree->Item(1);
        RunTrapped(QStringLiteral("038"), [&] { m_main.model().select(n); });
    }
}

void Frmst::exitWindow()
{
    // No leaving while a search or load holds the busy count.
    if (Busy())
        return;
    selectFirstScreenInTree();
    accept();
}

// The close box: QDialog's close event rejects, as Escape does.
void Frmst::closeEvent(QCloseEvent *e)
{
    if (Busy()) {
        // A busy window refuses to close from its close box.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape and the close box leave the window as the exit button does.
void Frmst::reject()
{
    if (Busy())
        return;
    selectFirstScreenInTree();
    // Ends the screen edit, so rec() must not be called after this.
    ParamFormOpen = 0;
    m_project.endScreenEdit();
    closeSocket();
    QDialog::reject();
}

void Frmst::closeSocket()
{
    // Stops the network timer and drops the socket; sck is cleared, so a second call does nothing
    // with it.
    if (Tnet)
        Tnet->stop();
    if (sck) {
        sck->close();
        sck->deleteLater();
        sck = nullptr;
    }
}

// ---- option lists and capability text --------------------------------------------------
void Frmst::ReadProfile()
{
    baudList->clear();
    // The baud list has fixed entries that SearchSerialCard and ShowLinkSettings look up by text.
    baudList->addItems({QStringLiteral("115200"), QStringLiteral("38400"), QStringLiteral("9600")});
    colourList->clear();
    colourList->addItems(OptionItems(3).mid(0, 2));
    const std::pair<QComboBox *, int> options[] = {
        {pixelList, 4}, {dataFlowList, 5}, {dataPolarityList, 6}, {rowOrderList, 7}, {oePolarityList, 8}};
    // Each list takes all texts of its option list, so a list index equals the option position.
    for (const auto &[list, optionList] : options) {
        list->clear();
        list->addItems(OptionItems(optionList));
    }
    dotFrequencyList->clear();
    // Entries 1MHz to 8MHz, so index i stands for i+1 MHz.
    for (int i = 1; i <= 8; ++i)
        dotFrequencyList->addItem(QStringLiteral("%1MHz").arg(i));
}

void Frmst::SetProMsg()
{
    ScreenRecord &r = rec();
    clsSetting &cs = Capabilities();
    CapabilityText.clear();
    // Each capability line starts with a break and the title for its kind; kind 8 shows the ROM
    // size in MBytes, the others the option texts at the given positions for the model.
    auto add = [&](int kind, const QString &positions) {
        QString line = frmst::kBreak + Text(txt::CapabilityTitle + kind);
        if (kind == 8)
            line += numberText(cs.GetRomSize(r.CurType)) + QStringLiteral("MBytes");
        else
            line += OptionTexts(r.CurType, kind, positions);
        CapabilityText += line;
    };
    for (int kind = 2; kind <= 5; ++kind)
        add(kind, QStringLiteral("0,1"));
    add(6, QStringLiteral("0,1,2"));
    add(7, QStringLiteral("0,1"));
    add(8, QStringLiteral("0,1,2,3,4,5"));
    // The record keeps the model's ROM size in LedRL as a float.
    r.LedRL = float(cs.GetRomSize(r.CurType));
}

QString Frmst::LinkTypeNames()
{
    // The card reports its modes as a comma list of numbers; each becomes its link name, joined
    // with '|'. A blank answer gives an empty string.
    const QString modes = Capabilities().GetAllCommMode().trimmed();
    if (modes.isEmpty())
        return {};
    QStringList out;
    for (const QString &k : modes.split(u',', Qt::SkipEmptyParts))
        out << linkName(ToInt(k));
    return out.join(u'|');
}

qint16 Frmst::SelectedScanning()
{
    try {
        const QStringList nums = Capabilities().GetSupportScanning(-1);
        const int i = cmbMK->currentIndex();
        // An index past the supported list raises ErrSubscript; the handler shows the error and
        // answers scanning 0.
        if (i < 0 || i >= nums.size())
            zx::raise(ErrSubscript);
        return ToInt(nums[i]);
    } catch (const RuntimeError &e) {
        frmst::info(this, ErrorDescription(e));
        return 0;
    }
}

// Module sizes come from the properties cmbMK_Click stores; at least 1, so the divisions by them
// never divide by zero.
int Frmst::moduleWidth() const { return qMax(1, cmbMK->property("mw").toInt()); }
int Frmst::moduleHeight() const { return qMax(1, cmbMK->property("mh").toInt()); }

void Frmst::fillCount(QComboBox *box, int max)
{
    // Signals blocked: refilling runs no handler. A max of zero or less leaves the list empty.
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 1; i <= max; ++i)
        box->addItem(QString::number(i));
}

// ---- model, link, module ------------------------------------------------------------------
void Frmst::chooseModel()
{
    // Locked while Form_Activate shows the current screen.
    if (m_modelLocked)
        return;
    RunTrapped(QStringLiteral("034"), [&] { modelChange(); });
}

void Frmst::chooseLink() { RunTrapped(QStringLiteral("034"), [&] { linkChange(); }); }

// DIP switch 7 shows the output-enable polarity: set for list index 1.
void Frmst::chooseOePolarity() { showDip(7, oePolarityList->currentIndex() == 1); }

void Frmst::modelChange()
{
    ScreenRecord &r = rec();
    clsSetting &cs = Capabilities();
    r.CurType = ModelCode(modelList->currentText());
    // A code the capability table refuses falls back to the first model in ModelTable.
    if (!cs.SetControllerType(r.CurType) && !ModelTable.isEmpty()) {
        r.CurType = ModelTable.first().code;
        cs.SetControllerType(r.CurType);
    }
    {
        // The scanning list is rebuilt silently; setListIndex then runs cmbMK_Click once for the
        // choice. The last entry matching the card's scanning is taken, else the first.
        const QSignalBlocker block(cmbMK);
        cmbMK->clear();
        cmbMK->addItems(cs.GetAllScanning());
    }
    const int mk = indexOfText(cmbMK, cs.GetScanningText(-1, -1), true);
    setListIndex(cmbMK, mk < 0 ? 0 : mk);
    // A model change returns the screen to automatic settings.
    r.SetPra = 0;
    quickSettings();
    readBackButton->setEnabled(true);
    SetProMsg();
    lPro->clear();
    const QString links = LinkTypeNames();
    linkList->clear();
    if (!links.isEmpty())
        linkList->addItems(links.split(u'|'));
    // The screen's link stays chosen if the new model offers it, otherwise the first offered link
    // is taken.
    const int li = indexOfText(linkList, linkName(r.Type), true);
    setListIndex(linkList, li < 0 ? 0 : li);
    storeCardSize(r);
    // Description.
    QString d = Text(txt::ModelNameCaption) + modelList->currentText();
    QStringList offered;
    for (int i = 0; i < linkList->count(); ++i)
        offered << linkList->itemText(i);
    d += frmst::kBreak + Text(txt::CapabilityTitle) + offered.join(u',');
    // Only languages 0, 1 and 2 get a size heading.
    if (LanIndex == 0 || LanIndex == 1)
        d += frmst::kBreak + QStringLiteral("可用大小:");
    else if (LanIndex == 2)
        d += frmst::kBreak + QStringLiteral("Size:");
    // The size list follows in every language; a language file has no heading for it.
    const QStringList sizes = cs.GetAreaDesc().split(u',', Qt::SkipEmptyParts);
    // Continuation lines are indented to sit under the first size, wider for languages 0 and 1.
    const QString indent(LanIndex <= 1 ? 10 : 5, u' ');
    QString list;
    for (int i = 0; i < sizes.size(); ++i) {
        list += sizes[i] + u',';
        // Three sizes per line, with a break only when two or more sizes follow: 5 sizes give 3+2,
        // and 7 give 3+4, since after the sixth only one remains.
        if ((i + 1) % 3 == 0 && sizes.size() - (i + 1) >= 2)
            list += frmst::kBreak + indent;
    }
    if (list.endsWith(u','))
        list.chop(1);
    d += list;
    lPro->setText(d + CapabilityText);
    adaptMainWindowToModel();
    // Model 17 fixes its dot frequency: LedSM 4 and list index 4, which is 5MHz, with both
    // controls disabled.
    if (r.CurType == 17) {
        r.LedSM = 4;
        dotFrequencyList->setCurrentIndex(4);
        dotFrequencyList->setEnabled(false);
        dotFrequencyButton->setEnabled(false);
    } else {
        dotFrequencyList->setEnabled(true);
        dotFrequencyButton->setEnabled(true);
        const int fi = indexOfText(dotFrequencyList, QStringLiteral("%1MHz").arg(cs.GetFrequency()));
        if (fi >= 0)
            dotFrequencyList->setCurrentIndex(fi);
    }
}

// The card's size entry that holds the record's size (MaxW, MaxH). Worked out
// again whenever the controls are stored, since the size chosen after the
// model changes the entry: a save with nothing touched then keeps it.
void Frmst::storeCardSize(ScreenRecord &r)
{
    // Without a scanning choice the stored entry stays; an answer that is not two parts split at
    // '*' also leaves MaxW and MaxH unchanged.
    if (cmbMK->currentIndex() < 0)
        return;
    const QStringList wh = Capabilities().GetCurrentWH(r.Width, r.Height).split(u'*');
    if (wh.size() == 2) {
        r.MaxW = ToLong(wh[0]);
        r.MaxH = ToLong(wh[1]);
    }
}

void Frmst::adaptMainWindowToModel()
{
    ScreenRecord &r = rec();
    auto show = [this](int i, bool on) {
        m_main.showToolButton(i, on);
    };
    // Models 17 and 80 hide several main toolbar buttons; 11 to 13 stay only for 17. On the
    // automatic page a LedSMFS of 3 or more picks scanning by MaxW: entry 1 for 512, else entry 0.
    if (r.CurType == 17 || r.CurType == 80) {
        for (int i : {11, 12, 13})
            show(i, r.CurType == 17);
        for (int i : {14, 15, 19, 28, 29, 30, 31})
            show(i, false);
        if (!fAuto->isHidden()) {
            if (r.LedSMFS < 3)
                setListText(cmbMK, Capabilities().GetScanningText(-1, -1));
            else
                setListIndex(cmbMK, r.MaxW == 512 ? 1 : 0);
        }
    } else {
        for (int i : {11, 12, 13, 14, 15, 28, 29, 30, 31})
            show(i, true);
        // Button 19 is hidden for screens sent by USB disk.
        show(19, !isLink(r, LinkType::UsbDisk));
        if (IsARMCard(r.CurType)) {
            // ARM cards do not keep scanning mode 2; it becomes 0.
            if (r.LedSMFS == 2)
                r.LedSMFS = 0;
            setListText(cmbMK, Capabilities().GetScanningText(-1, -1));
        }
    }
}

void Frmst::linkChange()
{
    ScreenRecord &r = rec();
    // The link type is the position of the chosen text in option list 0; the DIP frame appears
    // only for RS485.
    r.Type = OptionIndex(0, linkList->currentText());
    DipFrame->setVisible(isLink(r, LinkType::Rs485));
    // Every link page is hidden before the one for the chosen link is shown.
    for (QGroupBox *f : {serialFrame, frameIP, fGPRS, fGPRSA, frameU, wifiFrame})
        f->hide();
    switch (linkType(r)) {
    case LinkType::Network:
        portList->setEnabled(false);
        baudList->setEnabled(false);
        findPortsButton->setEnabled(false);
        frameIP->show();
        showNetworkMode(r);
        break;
    case LinkType::Relay:
        // A relay screen without a port gets the default server port; its address fields can be
        // edited only when GPRSBT is set.
        if (r.STPORT.trimmed().isEmpty())
            r.STPORT = QString::number(GprsServerPort);
        txtGIP->setText(r.STIP);
        txtGPort->setText(r.STPORT);
        txtGIP->setEnabled(r.GPRSBT != 0);
        txtGPort->setEnabled(r.GPRSBT != 0);
        fGPRS->show();
        break;
    case LinkType::UsbDisk:
        frameU->show();
        break;
    case LinkType::Wifi:
        wifiFrame->show();
        break;
    // Any other link is treated as serial and gets the port, baud and search controls.
    default:
        portList->setEnabled(true);
        baudList->setEnabled(true);
        findPortsButton->setEnabled(true);
        serialFrame->show();
        break;
    }
}

void Frmst::showNetworkMode(const ScreenRecord &r)
{
    // NMODE 1 is the server mode; 0 and 2 are both the card mode, and 2 adds a direct connection
    // that needs no typed address.
    if (r.NMODE == 1) {
        oI->setChecked(true);
        addressLabel->setText(Text(txt::ServerIpCaption));
        directConnectCheck->setChecked(false);
        directConnectCheck->setEnabled(false);
        txtIP->setEnabled(true);
    } else {
        oE->setChecked(true);
        addressLabel->setText(Text(txt::CardIpCaption));
        directConnectCheck->setEnabled(true);
        directConnectCheck->setChecked(r.NMODE != 0);
        txtIP->setEnabled(r.NMODE == 0);
    }
}

void Frmst::cmbMK_Click()
{
    ScreenRecord &r = rec();
    clsSetting &cs = Capabilities();
    // A failed lookup answers scanning 0, which is still applied.
    const qint16 scan = SelectedScanning();
    cs.SetScanning(scan);
    r.LedSMFS = scan;
    const int mw = cs.PerW(), mh = cs.perH(), oe = cs.oE();
    // Missing module sizes are reported but the handler goes on; moduleWidth and moduleHeight then
    // clamp them to 1.
    if (mw <= 0 || mh <= 0)
        frmst::info(this, Own(OwnText::ModuleSizeMissing));
    cmbMK->setProperty("mw", mw);
    cmbMK->setProperty("mh", mh);
    cmbMK->setToolTip(QStringLiteral("%1|%2").arg(mw).arg(mh));
    showDip(7, oe == 1);
    // On the manual page only the module size and DIP 7 change; the automatic page also takes the
    // card's defaults.
    if (fAuto->isHidden())
        return;
    oePolarityList->setCurrentIndex(oe);
    dataPolarityList->setCurrentIndex(cs.Polarity());
    colourList->setCurrentIndex(cs.Colors());
    pixelList->setCurrentIndex(r.LedPnt);
    dataFlowList->setCurrentIndex(r.LedSJ);
    rowOrderList->setCurrentIndex(r.LedH);
    // While a screen is being shown, polarity and OE come from its record rather than the card
    // defaults.
    if (!ScreenLoaded) {
        dataPolarityList->setCurrentIndex(r.LedJX);
        oePolarityList->setCurrentIndex(r.LedOE);
    }
    showDip(7, oePolarityList->currentIndex() == 1);
    // A scanning the user chooses lowers the size to what the card drives in
    // it. While a screen is only being shown its size stays as stored: a save
    // with nothing touched must not resize the screen (and so drop its
    // programs); the warning below the counts names what the card cannot drive.
    const bool fitToCard = ScreenLoaded;
    const int w = moduleWidth(), h = moduleHeight();
    const int maxW = cs.GetMaxW(r.Height);
    // A width above the card's maximum is lowered only for a user's choice.
    if (fitToCard && maxW < r.Width)
        r.Width = maxW;
    fillCount(cmbW, maxW / w);
    const int maxH = cs.GetMaxH(r.Width);
    if (fitToCard && maxH < r.Height)
        r.Height = maxH;
    // The height list keeps at least one entry even when the card reports less than one module.
    fillCount(cmbH, qMax(1, maxH / h));
    // Counts round up: a width of 100 with 32-pixel modules gives 3 plus 1, so 4.
    const qint32 cw = r.Width / w + (r.Width % w ? 1 : 0);
    const qint32 ch = r.Height / h + (r.Height % h ? 1 : 0);
    setCountText(cmbW, QString::number(cw));
    setCountText(cmbH, QString::number(ch));
    lvW->setText(QString::number(rec().Width));
    lvH->setText(QString::number(rec().Height));
    showSizeWarning();
}

bool Frmst::sizeBeyondCard()
{
    const ScreenRecord &r = rec();
    clsSetting &cs = Capabilities();
    const int maxW = cs.GetMaxW(r.Height), maxH = cs.GetMaxH(r.Width);
    // No limits at all (no capability entry) is told elsewhere.
    return maxW > 0 && maxH > 0 && (r.Width > maxW || r.Height > maxH);
}

QString Frmst::sizeBeyondCardText(int textId)
{
    const ScreenRecord &r = rec();
    // The text takes the size as "W × H" and the model name.
    return Text(textId).arg(QStringLiteral("%1 × %2").arg(r.Width).arg(r.Height), ModelName(ValidModelOr83(r.CurType), 0));
}

void Frmst::showSizeWarning()
{
    const bool beyond = sizeBeyondCard();
    if (beyond)
        sizeWarning->setText(sizeBeyondCardText(txt::SizeBeyondCard));
    sizeWarning->setVisible(beyond);
}

namespace {
// The number of the last entry, or 0 for an empty list.
int lastEntry(const QComboBox *b) { return b->count() ? ToInt(b->itemText(b->count() - 1)) : 0; }
} // namespace

// A count the user types is held to the list; a count shown for a stored
// screen (while it loads) is shown as it is.
void Frmst::cmbW_Change()
{
    // Only after loading is a typed count held to the list; while a screen is shown its count
    // stays unclamped.
    if (ScreenLoaded && ToInt(cmbW->currentText()) > lastEntry(cmbW))
        cmbW->setEditText(cmbW->itemText(cmbW->count() - 1));
    // The width written to the label and record is the module width times the count.
    lvW->setText(QString::number(qint64(ToLong(QString::number(moduleWidth()))) * ToLong(cmbW->currentText())));
    rec().Width = ToInt(lvW->text());
    showSizeWarning();
}

void Frmst::cmbH_Change()
{
    if (ScreenLoaded && ToInt(cmbH->currentText()) > lastEntry(cmbH))
        cmbH->setEditText(cmbH->itemText(cmbH->count() - 1));
    lvH->setText(QString::number(qint64(moduleHeight()) * ToLong(cmbH->currentText())));
    rec().Height = ToInt(lvH->text());
    showSizeWarning();
}

void Frmst::cmbW_LostFocus()
{
    const int v = ToInt(cmbW->currentText());
    // On leaving the box, a count above the list or of zero becomes the last entry, even while
    // loading.
    if ((v > lastEntry(cmbW) || v == 0) && cmbW->count() > 0)
        cmbW->setEditText(cmbW->itemText(cmbW->count() - 1));
    lvW->setText(QString::number(moduleWidth() * ToInt(cmbW->currentText())));
    rec().Width = ToInt(lvW->text());
    showSizeWarning();
}

void Frmst::cmbH_LostFocus()
{
    const int v = ToInt(cmbH->currentText());
    if ((v > lastEntry(cmbH) || v == 0) && cmbH->count() > 0)
        cmbH->setEditText(cmbH->itemText(cmbH->count() - 1));
    lvH->setText(QString::number(moduleHeight() * ToInt(cmbH->currentText())));
    rec().Height = ToInt(lvH->text());
    showSizeWarning();
}

void Frmst::cmbW_Click()
{
    ScreenRecord &r = rec();
    const int mw = moduleWidth(), mh = moduleHeight();
    // A new width changes the height limit; the height list is refilled only when its last entry
    // no longer matches that limit, keeping the earlier count capped at the new last entry: with
    // 16-pixel modules and a limit of 128, a count of 10 becomes 8.
    const int w = mw * ToInt(cmbW->currentText());
    int keep = ToInt(cmbH->currentText());
    // An unreadable height count falls back to the record's height in modules.
    if (keep == 0)
        keep = r.Height / mh;
    const int maxH = Capabilities().GetMaxH(w);
    if (mh * lastEntry(cmbH) != maxH) {
        fillCount(cmbH, maxH / mh);
        cmbH->setEditText(QString::number(keep > lastEntry(cmbH) ? lastEntry(cmbH) : keep));
    }
    const int shown = ToInt(cmbH->currentText());
    lvH->setText(QString::number(mh * shown));
    r.Height = mh * shown;
    lvW->setText(QString::number(w));
    r.Width = w;
    showSizeWarning();
}

void Frmst::cmbH_Click()
{
    ScreenRecord &r = rec();
    const int mw = moduleWidth(), mh = moduleHeight();
    const int h = mh * ToInt(cmbH->currentText());
    // An unreadable width count falls back to the record's width in modules.
    int keep = ToInt(cmbW->currentText());
    if (keep == 0)
        keep = r.Width / mw;
    const int maxW = Capabilities().GetMaxW(h);
    // The width list is refilled, as in cmbW_Click, when the limit for the new height differs from
    // its last entry.
    if (mw * lastEntry(cmbW) != maxW) {
        fillCount(cmbW, maxW / mw);
        cmbW->setEditText(QString::number(keep > lastEntry(cmbW) ? lastEntry(cmbW) : keep));
    }
    const int shown = ToInt(cmbW->currentText());
    lvW->setText(QString::number(mw * shown));
    r.Width = mw * shown;
    lvH->setText(QString::number(h));
    r.Height = h;
    showSizeWarning();
}

bool Frmst::eventFilter(QObject *o, QEvent *e)
{
    // A count box loses the focus also when the window closes after a save
    // has ended the screen edit: then there is nothing left to write into.
    if (e->type() == QEvent::FocusOut && m_project.screenEditOpen()) {
        // The box or its line edit may hold the focus; both count.
        if (o == cmbW || o == cmbW->lineEdit())
            cmbW_LostFocus();
        else if (o == cmbH || o == cmbH->lineEdit())
            cmbH_LostFocus();
    } else if (e->type() == QEvent::MouseButtonPress && (o == fGPRS || o->parent() == fGPRS)) {
        auto *me = static_cast<QMouseEvent *>(e);
        fGPRS_MouseDown(me->button(), me->modifiers());
    }
    return QDialog::eventFilter(o, e);
}

void Frmst::fGPRS_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    // A right click with Shift alone, without Ctrl or Alt, swaps in the other relay page.
    if (button == Qt::RightButton && (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier) {
        fGPRS->hide();
        fGPRSA->show();
    }
}

// ---- network mode ---------------------------------------------------------------------------
void Frmst::oE_Click()
{
    ScreenRecord &r = rec();
    // Already in card mode: nothing changes.
    if (r.NMODE == 0)
        return;
    // Back on the local network: the card's own port (TCP delivery uses it).
    if (r.NMODE == 1)
        r.STPORT = QStringLiteral("8003");
    r.NMODE = 0;
    addressLabel->setText(Text(txt::CardIpCaption));
    directConnectCheck->setEnabled(true);
    txtIP->setEnabled(!directConnectCheck->isChecked());
}

void Frmst::oI_Click()
{
    ScreenRecord &r = rec();
    // Entering server mode sets the default server port and turns direct connect off.
    if (r.NMODE == 1)
        return;
    r.NMODE = 1;
    r.STPORT = QString::number(GprsServerPort);
    addressLabel->setText(Text(txt::ServerIpCaption));
    directConnectCheck->setChecked(false);
    directConnectCheck->setEnabled(false);
    txtIP->setEnabled(true);
}

void Frmst::chooseDirectConnect()
{
    txtIP->setEnabled(!directConnectCheck->isChecked());
    // The note is shown only after opening and when messages are on (ShowMsg 0).
    if (directConnectCheck->isChecked() && !Opening && ShowMsg == 0)
        frmst::info(this, Text(txt::DirectConnectNote));
}

// ---- searches ---------------------------------------------------------------------------
void Frmst::listSerialPorts()
{
    portList->clear();
    // ComPortList keeps the port numbers, separated by '|', for the card search; each becomes a
    // "COM<n>" item.
    ComPortList = ListComPorts(0);
    for (const QString &p : ComPortList.split(u'|', Qt::SkipEmptyParts))
        portList->addItem(QStringLiteral("COM") + p);
    if (portList->count() > 0)
        portList->setCurrentIndex(0);
}

void Frmst::SearchSerialCard()
{
    if (!isLink(rec(), LinkType::Rs232))
        return;
    // The search label is shown only when AutoMode is 0.
    lbSerch->setVisible(AutoMode == 0);
    lbSerch->setText(Text(txt::SerialSearchRunning));
    qint16 port = 0;
    qint32 baud = 0;
    FindCardPort(live(), ComPortList, port, baud);
    // A card counts as found only with a port and one of the three listed baud rates.
    if (port != 0 && (baud == 9600 || baud == 38400 || baud == 115200)) {
        // Each port is selected in turn until the found one; with no match the last port stays
        // selected.
        for (int i = 0; i < portList->count(); ++i) {
            portList->setCurrentIndex(i);
            if (portList->itemText(i) == QStringLiteral("COM%1").arg(port))
                break;
        }
        // A baud rate not in the list gives index -1, which clears the selection.
        baudList->setCurrentIndex(indexOfText(baudList, QString::number(baud)));
        QString t = Text(txt::SerialCardFound);
        // The found text carries markers @C, @B and @K for port, baud and model.
        t.replace(QStringLiteral("@C"), QString::number(port));
        t.replace(QStringLiteral("@B"), QString::number(baud));
        t.replace(QStringLiteral("@K"), DetectedController.model);
        lbSerch->setText(t);
    } else {
        lbSerch->setText(Text(txt::SerialCardNotFound));
    }
}

void Frmst::searchNetwork()
{
    RunTrapped(QStringLiteral("037"), [&] {
        QString description;
        // A socket startup failure shows its description, and no search runs.
        if (!SockStartup(&description)) {
            frmst::info(this, description);
            return;
        }
        zx::config::ShowNetworkSearch(m_project, this);
        // The search writes the chosen address into the record; the field shows it afterwards.
        txtIP->setText(rec().STIP);
        // The server page may have chosen a server port.
    });
}

void Frmst::setUpModem()
{
    zx::config::RelayEntry *entry = zx::config::relayEntry();
    // Without a relay entry only a message is shown.
    if (!entry) {
        frmst::info(this, Own(OwnText::WindowMissing));
        return;
    }
    entry->openGprsSetup(this);
    // The relay fields are refilled only if the setup left GPRSBT set.
    if (rec().GPRSBT != 0) {
        txtGIP->setEnabled(true);
        txtGPort->setEnabled(true);
        txtGIP->setText(rec().STIP);
        txtGPort->setText(rec().STPORT);
    }
}

void Frmst::quickSettings()
{
    // Scanning is set from the card, then the automatic page is shown.
    setListText(cmbMK, Capabilities().GetScanningText(-1, -1));
    fAuto->show();
    fSet->hide();
}

// ---- record <-> window ----------------------------------------------------------------------
void Frmst::ShowLinkSettings()
{
    ScreenRecord &r = rec();
    const QString links = LinkTypeNames();
    linkList->clear();
    if (!links.isEmpty())
        linkList->addItems(links.split(u'|'));
    // Choosing the screen's link brings up that link's page (serial port and
    // baud, network mode and address, relay server, ...), as the user's
    // choice does; two screens of one card model differ only here.
    const int li = indexOfText(linkList, linkName(r.Type), true);
    // setListIndex runs chooseLink for the page; with no links offered every page is hidden.
    if (!setListIndex(linkList, li < 0 ? 0 : li))
        for (QGroupBox *f : {serialFrame, frameIP, fGPRS, fGPRSA, frameU, wifiFrame})
            f->hide();
    // The network page holds this screen's mode and address whatever its
    // link, so that storing the controls (SetCurSX) keeps the screen's own.
    txtIP->setText(r.STIP);
    showNetworkMode(r);
    // Port 0 leaves the port selection as it is; a port that is not listed selects the first one.
    if (EditSettings.Port != 0) {
        const int pi = indexOfText(portList, QStringLiteral("COM%1").arg(EditSettings.Port));
        if (pi >= 0)
            portList->setCurrentIndex(pi);
        else if (portList->count() > 0)
            portList->setCurrentIndex(0);
    }
    // The baud text comes from option list 1 at EditSettings.BT.
    baudList->setCurrentIndex(indexOfText(baudList, OptionTexts(r.CurType, 1, QString::number(EditSettings.BT))));
    dataFlowList->setCurrentIndex(r.LedSJ);
    dataPolarityList->setCurrentIndex(r.LedJX);
    rowOrderList->setCurrentIndex(r.LedH);
    memoryList->clear();
    memoryList->addItem(numberText(Capabilities().GetRomSize(r.CurType)) + QStringLiteral("MBytes"));
    memoryList->setCurrentIndex(0);
    const int fi = indexOfText(dotFrequencyList, QStringLiteral("%1MHz").arg(Capabilities().GetFrequency()));
    if (fi >= 0)
        dotFrequencyList->setCurrentIndex(fi);
    txtName->setText(r.CtrName.trimmed());
    txtAddr->setText(QString::number(r.sAddr).trimmed());
    // The list item is renamed only when a name is set.
    if (!txtName->text().isEmpty() && screenList->currentItem())
        screenList->currentItem()->setText(r.CtrName.trimmed());
}

void Frmst::SetCurSX()
{
    ScreenRecord &r = rec();
    r.Type = OptionIndex(0, linkList->currentText());
    // Card mode gives 0, or 2 with direct connect; server mode gives 1.
    r.NMODE = oE->isChecked() ? (directConnectCheck->isChecked() ? 2 : 0) : 1;
    const QString port = portList->currentText();
    // "COM3" gives port 3; text of three characters or fewer gives 0.
    EditSettings.Port = port.size() > 3 ? ToInt(port.mid(3)) : 0;
    EditSettings.BT = OptionIndex(1, baudList->currentText());
    r.Width = ToInt(lvW->text());
    r.Height = ToInt(lvH->text());
    r.LedOE = qint16(qMax(0, oePolarityList->currentIndex()));
    r.LedSMFSMX = 0;
    r.LedType = Capabilities().Colors();
    r.LedJX = qint16(qMax(0, dataPolarityList->currentIndex()));
    r.LedPnt = OptionIndex(3, pixelList->currentText());
    r.LedSJ = OptionIndex(4, dataFlowList->currentText());
    r.LedH = OptionIndex(6, rowOrderList->currentText());
    // Memory and frequency are stored as option positions of their numbers: "2.5MBytes" is looked
    // up as "2.5" in option list 8.
    r.LedRL = OptionIndex(8, numberText(leadingNumber(memoryList->currentText())));
    r.LedSM = OptionIndex(9, numberText(leadingNumber(dotFrequencyList->currentText())));
    r.sAddr = ToLong(txtAddr->text().trimmed());
    if (isLink(r, LinkType::Network)) {
        r.STIP = txtIP->text().trimmed();
        // A LAN card keeps its port (8003 unless set); a wide-area screen
        // keeps the server port chosen for it, the default server's port
        // only when it has none.
        if (r.STPORT.trimmed().isEmpty())
            r.STPORT = r.NMODE == 1 ? QString::number(GprsServerPort) : QStringLiteral("8003");
    } else if (isLink(r, LinkType::Relay)) {
        r.STIP = txtGIP->text().trimmed();
        r.STPORT = txtGPort->text().trimmed();
        if (r.STPORT.isEmpty())
            r.STPORT = QString::number(GprsServerPort);
    }
    EditSettings.AutoUpdate = autoUpdateCheck->isChecked() ? 1 : 0;
    r.CtrName = txtName->text();
    // SetPra 1 when the manual page is shown, so Form_Load reopens the same page.
    r.SetPra = fAuto->isHidden() ? 1 : 0;
    // Must follow the width and height just stored.
    storeCardSize(r);
}

void Frmst::txtName_KeyUp()
{
    // The name is kept as typed; only the list item shows it trimmed.
    rec().CtrName = txtName->text();
    if (screenList->currentItem())
        screenList->currentItem()->setText(txtName->text().trimmed());
}

void Frmst::txtAddr_Change()
{
    const QString t = txtAddr->text();
    if (t.isEmpty())
        return;
    const qint32 v = ToLong(t);
    // Values of 64 and above become 63, and values of 0 and below become 0; replacing the text
    // ends this pass, with no switches updated.
    if (v >= 64 && t != QLatin1String("63")) {
        txtAddr->setText(QStringLiteral("63"));
        return;
    }
    if (v <= 0 && t != QLatin1String("0")) {
        txtAddr->setText(QStringLiteral("0"));
        return;
    }
    // Switches 0 to 5 follow characters 2 to 7 of the eight-character bit string for the address.
    const QString bits = IntToBits8(int(qBound(0, v, 63)));
    for (int i = 0; i <= 5; ++i)
        showDip(i, bits[i + 2] == u'1');
}

// ---- read-back answers --------------------------------------------------------------------
void Frmst::SetScrStyle(const QByteArray &reply)
{
    if (reply.isEmpty())
        return;
    // The first reply byte, read unsigned, is the model code, checked by ValidModelOr83.
    rec().CurType = ValidModelOr83(qint16(quint8(reply[0])));
}

void Frmst::SetScrPro(const QByteArray &reply)
{
    const auto p = ParseCardParams(reply);
    // A reply that does not parse, or a screen on the manual page, leaves the controls as they
    // are.
    if (!p || fAuto->isHidden())
        return;
    const QString scan = Capabilities().GetScanningTextByScan(qint16(p->scanning));
    // A scanning the list does not offer raises ErrInvalidArgument with its text.
    if (!setListText(cmbMK, scan))
        zx::raise(ErrInvalidArgument, scan);
    // Pixel sizes become module counts by integer division.
    setCountText(cmbW, QString::number(p->width / moduleWidth()));
    setCountText(cmbH, QString::number(p->height / moduleHeight()));
    dataPolarityList->setCurrentIndex(indexOfText(dataPolarityList, OptionTexts(rec().CurType, 5, QString::number(p->polarity))));
    rowOrderList->setCurrentIndex(indexOfText(rowOrderList, OptionTexts(rec().CurType, 6, QString::number(p->rowOrder))));
}

qint16 Frmst::SendScreenParams(qint16 ask)
{
    try {
        const ScreenRecord &r = rec();
        // Relay and USB disk screens send nothing and answer -1.
        if (relayLinked(r) || isLink(r, LinkType::UsbDisk))
            return -1;
        // 0 only when delivery failed; -1 after a delivery, and also after an error, which is
        // logged under 040.
        return DeliverFrame(m_project, ScreenParamFrameShort(live(), r), ask) == FrameOutcome::Failed ? 0 : -1;
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("040"), e);
        unsetCursor();
        return -1;
    }
}
