// The load of the main window: its settings keys, fonts, captions in the
// current language, the lists of the property panels, the tree, the start
// project, the send-mode menus, the skin and the probe of an RS-232 card.
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/CardReply.h"
#include "comm/CommandFrame.h"
#include "comm/clsComm.h"
#include "comm/mdlSocketAPI.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "project/TreeView.h"
#include "ui/main/frmMainParts.h"
#include "ui/main/mdlAutoSize.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

using namespace zx;

namespace {

// Texts of the toolbar buttons: a text slot, or -(1 + k) for kind name k.
int buttonText(int index)
{
    switch (index) {
    case 1: return 435;
    case 2: return 436;
    case 3: return 437;
    case 6: return 438;
    case 7: return -1;
    case 8: return -4;
    case 9: return -3;
    case 10: return -2;
    case 11: return -9;
    case 12: return -6;
    case 13: return -5;
    case 14: return -7;
    case 15: return -8;
    case 16: return 439;
    case 18: return 440;
    case 19: return 441;
    case 20: return 442;
    case 21: return 443;
    case 22: return 444;
    case 23: return 445;
    case 25: return 446;
    case 26: return 447;
    case 28: return 448;
    case 29: return 450;
    case 30: return 449;
    case 31: return 451;
    default: return 0;
    }
}

QString resolve(int code) { return code > 0 ? Text(code) : code < 0 ? ContentKindName(-code - 1) : QString(); }

void debugBox(frmMain *w, int n)
{
    if (DebugMode == 1)
        MsgBox({w, QString::number(n), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
}

QStringList speedItems()
{
    QStringList out;
    const bool en = LanIndex == 2;
    out << QStringLiteral("1") + (en ? QStringLiteral("  Fast") : QStringLiteral("  最快"));
    for (int i = 2; i <= 14; ++i)
        out << QString::number(i);
    out << QStringLiteral("15") + (en ? QStringLiteral("  Slow") : QStringLiteral("  最慢"));
    return out;
}

QStringList colourItems(const ScreenRecord &screen)
{
    const int mode = std::clamp<int>(screen.LedType, 0, 2);
    return OptionList(26 + mode).split(u',');
}

// Fills a list without selecting anything (a combo box would pick its
// first item by itself).
void fill(QComboBox *cb, const QStringList &items)
{
    if (!cb)
        return;
    const QSignalBlocker block(cb);
    cb->clear();
    cb->addItems(items);
    cb->setCurrentIndex(-1);
}

// Giving a list a selection runs its handler, as a user's choice does.
void select(QComboBox *cb, int i)
{
    if (!cb)
        return;
    if (cb->currentIndex() == i)
        emit cb->currentIndexChanged(i);
    else
        cb->setCurrentIndex(i);
}

} // namespace

QString frmMain::VersionText() const
{
    return QStringLiteral("%1.%2.%3").arg(ZENTRIX_VERSION_MAJOR).arg(ZENTRIX_VERSION_MINOR).arg(ZENTRIX_VERSION_PATCH);
}

void frmMain::SetLanguageMenu()
{
    struct Row {
        const char *lan, *sc, *e, *fc;
    };
    static const Row rows[3] = {
        {"语言", "简体中文", "English", "繁体中文"},
        {"語言", "簡體中文", "English", "繁體中文"},
        {"Language", "Simplified Chinese", "English", "Traditional Chinese"},
    };
    if (LanIndex >= 0 && LanIndex <= 2) {
        const Row &r = rows[LanIndex];
        mnu_lan->setTitle(QString::fromUtf8(r.lan));
        mnu_lan_sc->setText(QString::fromUtf8(r.sc));
        mnu_l_e->setText(QString::fromUtf8(r.e));
        mnu_l_fc->setText(QString::fromUtf8(r.fc));
        mnu_lan_sc->setChecked(LanIndex == 0);
        mnu_l_fc->setChecked(LanIndex == 1);
        mnu_l_e->setChecked(LanIndex == 2);
        m_lan_more->setChecked(false);
    } else {
        mnu_lan_sc->setChecked(false);
        mnu_l_fc->setChecked(false);
        mnu_l_e->setChecked(false);
        m_lan_more->setChecked(true);
    }
}

// Captions, tooltips, labels, the send button's picture and the status panels.
static void applyCaptions(frmMain *w)
{
    auto set = [](QAction *a, int slot) {
        if (a)
            a->setText(Text(slot));
    };
    auto title = [](QMenu *m, int slot) {
        if (m)
            m->setTitle(Text(slot));
    };
    title(w->mnuFile, 372);
    set(w->mnuFileNew, 373);
    set(w->mnuFileSave, 374);
    set(w->mnuFileOpen, 375);
    set(w->lcw, 376);
    set(w->mnuFileExit, 377);
    title(w->mnusent, 378);
    title(w->mnu_c_smode, 379);
    set(w->mnussend, 380);
    set(w->mnu_mult, 381);
    set(w->menubast, 382);
    set(w->mentime, 383);
    set(w->mnu_s_mode, 384);
    set(w->mnu_ckjc, 385);
    title(w->m_gprs_md, 429);
    set(w->m_gprs_fz, 430);
    set(w->m_gprs_zz, 431);
    title(w->mnuset, 386);
    set(w->mnuscreen, 387);
    set(w->mnubright, 388);
    title(w->menukgj, 389);
    set(w->menuton, 390);
    set(w->menutoff, 391);
    set(w->menukgjds, 392);
    set(w->m_s_sskin, 393);
    set(w->m_noskin, 394);
    set(w->updateD2BU, 420);
    title(w->mnuHelp, 395);
    set(w->mnuHelpAbout, 396);
    set(w->mnuabout, 397);
    title(w->mnu_edit, 405);
    static const int edit[18] = {406, 0, 407, 408, 409, 410, 411, 412, 413, 414, 415, 0, 416, 0, 448, 450, 449, 451};
    for (int i = 0; i < 18 && i < w->mnu_edit_a.size(); ++i) {
        if (!edit[i])
            continue;
        w->mnu_edit_a[i]->setText(i >= 14 ? Text(edit[i]) + Text(417) : Text(edit[i]));
    }
    title(w->mnu_s_udisk, 423);
    set(w->mnu_s_u_s, 424);
    set(w->mnu_s_u_set_js, 425);
    set(w->mnu_s_u_set_kgj, 426);
    set(w->mnu_s_u_set_ld, 427);
    set(w->mnu_s_u_set_dp, 428);
    w->Label1->setText(Text(648));
    w->Label3->setText(Text(649));
    w->Label7->setText(Text(650));
    QFont f = w->lsv->font();
    f.setFamily(DefaultFont);
    w->lsv->setFont(f);
    w->lsv->setText(Text(455));
    w->lsv->adjustSize();

    // Toolbar: icon-only in English, captions and tooltips otherwise.
    const bool english = LanIndex == 2;
    for (int i = 1; i <= 31; ++i) {
        const frmMain::ToolButton &b = w->Buttons[i];
        if (b.Key.isEmpty() || !b.action)
            continue;
        const int code = buttonText(i);
        if (i == 4) {
            if (english)
                b.action->setText(QString());
            continue;
        }
        const QString t = resolve(code);
        if (i == 23) {
            w->cmdSend->setText(english ? QString() : t);
            w->cmdSend->setToolTip(t);
            continue;
        }
        b.action->setText(english ? QString() : t);
        b.action->setToolTip(t);
    }
    // The send button's picture: btn<L>.bmp, or btn<L><L>.bmp on a USB-disk screen.
    const QString digit = QString::number(LanIndex);
    const QString pic = folder::inProgramFolder(
        QStringLiteral("Images/btn") + digit + (w->model.currentScreenRecord().Type == 4 ? digit : QString()) + QStringLiteral(".bmp"));
    if (QFileInfo::exists(pic)) {
        const QIcon icon(pic);
        if (!icon.isNull())
            w->cmdSend->setIcon(icon);
    }
    const QString hb = folder::inProgramFolder(QStringLiteral("Images/hongbao.bmp"));
    if (QFileInfo::exists(hb)) {
        const QIcon icon(hb);
        if (!icon.isNull())
            w->cmdHBao->setIcon(icon);
    }
    // Captions of the lists of the property panels.
    for (const QString &name : w->ListNames()) {
        if (auto *cap = w->findChild<QLabel *>(QStringLiteral("cap_") + name)) {
            const int slot = cap->property("slot").toInt();
            cap->setText(slot ? Text(slot) : QString());
        }
    }
    w->Panels[1]->setText(Text(464) + w->VersionText());
    w->Panels[2]->setText(Text(465));
    w->Panels[3]->setText(Text(466));
}

void frmMain::FillLists()
{
    // Fixed items of the text step.
    const QStringList marks{Text(557), Text(558), Text(559)};
    fill(List(QStringLiteral("cmbZD")), marks);
    fill(List(QStringLiteral("cmbSLJ")), marks);
    select(List(QStringLiteral("cmbZD")), 0);
    select(List(QStringLiteral("cmbSLJ")), 0);
    fill(List(QStringLiteral("cmbHBStyle")), {Text(511), Text(512), Text(513), Text(514)});
    const QStringList stretch{Text(519), Text(520), Text(521), Text(522)};
    fill(List(QStringLiteral("cmb8")), stretch);
    fill(List(QStringLiteral("cmb11")), stretch);
    fill(List(QStringLiteral("cmb4")), {Text(593), Text(594)});
    fill(List(QStringLiteral("cmb6")), {Text(595), Text(596)});
    fill(List(QStringLiteral("cmb9")), {Text(595), Text(596)});
    fill(List(QStringLiteral("cmb7")), {Text(597), Text(598)});
    fill(List(QStringLiteral("cmb10")), {Text(597), Text(598), Text(601)});
    fill(List(QStringLiteral("cmb14")), {Text(579), Text(580)});
    fill(List(QStringLiteral("cmb16")), {Text(539), Text(540), Text(541)});

    // A. font names.
    for (const char *n : {"txtFntName", "TimeFntName", "NFntName", "JFntName", "cmb2"})
        fill(List(QString::fromLatin1(n)), FontList);
    for (const char *n : {"txtFntName", "TimeFntName", "NFntName", "JFntName"})
        List(QString::fromLatin1(n))->setCurrentText(DefaultFont);
    debugBox(this, 7);
    // B. font sizes.
    QStringList sizes;
    for (int i = 5; i <= 300; ++i)
        sizes << QString::number(i);
    for (const char *n : {"txtFntSize", "TimeFntSize", "NFntSize", "JFntSize"}) {
        fill(List(QString::fromLatin1(n)), sizes);
        List(QString::fromLatin1(n))->setCurrentText(QStringLiteral("16"));
    }
    fill(List(QStringLiteral("cmb3")), sizes.mid(0, 251));
    // C.
    for (const char *n : {"cmb4", "cmb8", "cmb11", "cmb6", "cmb7", "cmb10", "cmb9"})
        select(List(QString::fromLatin1(n)), 0);
    // D. border movement.
    for (const char *n : {"cmb13", "cmb17", "cmb19", "cmb21", "cmb23", "cmb25", "cmb27", "cmb29", "cmb31"}) {
        fill(List(QString::fromLatin1(n)), {Text(511), Text(512), Text(513)});
        select(List(QString::fromLatin1(n)), 1);
    }
    select(List(QStringLiteral("cmb14")), 0);
    select(List(QStringLiteral("cmb16")), 0);
    debugBox(this, 8);
    // E. colours.
    const QStringList colours = colourItems(model.currentScreenRecord());
    for (const char *n : {"txtFntColor", "TimeFntColor", "NFntColor", "JFntColor", "CC1", "cmb5", "cmb15"})
        fill(List(QString::fromLatin1(n)), colours);
    for (const char *n : {"cmb12", "cmb18", "cmb20", "cmb22", "cmb24", "cmb26", "cmb28", "cmb30", "cmb32"}) {
        fill(List(QString::fromLatin1(n)), colours);
        select(List(QString::fromLatin1(n)), 0);
    }
    // F. effects.
    const QStringList effects = OptionList(30).split(u',');
    for (const char *n : {"txtShow", "PicShow", "cmbGridShow", "cmbRtxtShow"}) {
        fill(List(QString::fromLatin1(n)), effects);
        select(List(QString::fromLatin1(n)), 0);
    }
    // G. speeds.
    const QStringList speeds = speedItems();
    for (const char *n : {"txtSpeed", "PicSpeed", "cmbHBSpeed", "cmbGridSpeed", "cmbRtxtSpeed"})
        fill(List(QString::fromLatin1(n)), speeds);
    if (auto *gif = findChild<QLineEdit *>(QStringLiteral("GifSpeed")))
        gif->setText(QStringLiteral("0"));
    select(List(QStringLiteral("txtSpeed")), 0);
    select(List(QStringLiteral("PicSpeed")), 0);
    // H. program border.
    QStringList eight, patterns;
    for (int i = 1; i <= 8; ++i)
        eight << QString::number(i);
    for (int i = 1; i <= 29; ++i)
        patterns << Text(505) + QString::number(i);
    fill(List(QStringLiteral("cmbHBG")), eight);
    fill(List(QStringLiteral("cmbHBBC")), eight);
    fill(List(QStringLiteral("cmbHB")), patterns);
    select(List(QStringLiteral("cmbHB")), 0);
    iHBPattern = 1;
    select(List(QStringLiteral("cmbHBStyle")), 1);
    select(List(QStringLiteral("cmbHBSpeed")), 0);
    select(List(QStringLiteral("cmbHBG")), 0);
    select(List(QStringLiteral("cmbHBBC")), 0);
    for (const char *n : {"txtFntColor", "TimeFntColor", "NFntColor", "JFntColor", "CC1"})
        select(List(QString::fromLatin1(n)), 0);
    select(List(QStringLiteral("PicShow")), 0);
    // I. date and time formats.
    QComboBox *tnian = List(QStringLiteral("Tnian"));
    fill(tnian, {QStringLiteral("YYYY年MM月DD日"), QStringLiteral("YY年MM月DD日"), QStringLiteral("MM/DD/YYYY"),
                 QStringLiteral("YYYY/MM/DD"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("YY.MM.DD")});
    QComboBox *cmb0 = List(QStringLiteral("cmb0"));
    fill(cmb0, {});
    for (int i = 0; i < tnian->count(); ++i) {
        select(tnian, i);
        const QSignalBlocker block(cmb0);
        cmb0->addItem(tnian->currentText());
        cmb0->setCurrentIndex(-1);
    }
    select(cmb0, 0);
    QComboBox *txq = List(QStringLiteral("Txq")), *cmb1 = List(QStringLiteral("cmb1"));
    fill(txq, {QStringLiteral("星期")});
    fill(cmb1, {QStringLiteral("星期")});
    select(cmb1, 0);
    txq->setEnabled(LanIndex != 2);
    txq->addItem(QStringLiteral("Mon"));
    cmb1->addItem(QStringLiteral("Mon"));
    QComboBox *tr = List(QStringLiteral("TR"));
    if (LanIndex == 1)
        fill(tr, {QStringLiteral("HH時mm分ss秒"), QStringLiteral("HH時mm分")});
    else
        fill(tr, {QStringLiteral("HH时mm分ss秒"), QStringLiteral("HH时mm分")});
    tr->addItems({QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")});
    select(tnian, 0);
    select(txq, 0);
    select(tr, 0);
    QComboBox *cc1 = List(QStringLiteral("CC1"));
    const QStringList copies{QStringLiteral("CC2"), QStringLiteral("CCH"), QStringLiteral("CCM"), QStringLiteral("CCS")};
    for (const QString &n : copies)
        fill(List(n), {});
    for (int i = 0; i < cc1->count(); ++i) {
        select(cc1, i);
        for (const QString &n : copies) {
            QComboBox *c = List(n);
            const QSignalBlocker block(c);
            c->addItem(cc1->currentText());
            c->setCurrentIndex(-1);
        }
    }
}

void frmMain::ApplyMainTexts()
{
    applyCaptions(this);
    applyPanelTexts();
    const QStringList marks{Text(557), Text(558), Text(559)};
    fill(List(QStringLiteral("cmbZD")), marks);
    fill(List(QStringLiteral("cmbSLJ")), marks);
    const QStringList stretch{Text(519), Text(520), Text(521), Text(522)};
    fill(List(QStringLiteral("cmb8")), stretch);
    fill(List(QStringLiteral("cmb11")), stretch);
    fill(List(QStringLiteral("cmb4")), {Text(593), Text(594)});
    fill(List(QStringLiteral("cmb6")), {Text(595), Text(596)});
    fill(List(QStringLiteral("cmb9")), {Text(595), Text(596)});
    fill(List(QStringLiteral("cmb7")), {Text(597), Text(598)});
    fill(List(QStringLiteral("cmb10")), {Text(597), Text(598), Text(601)});
    fill(List(QStringLiteral("cmb14")), {Text(579), Text(580)});
    fill(List(QStringLiteral("cmb16")), {Text(539), Text(540), Text(541)});
    for (const char *n : {"cmb4", "cmb6", "cmb9", "cmb7", "cmb10", "cmb14", "cmb16"})
        select(List(QString::fromLatin1(n)), 0);
    // Colour lists and effect lists of the current screen.
    const QStringList colours = colourItems(model.currentScreenRecord());
    for (const char *n : {"txtFntColor", "TimeFntColor", "NFntColor", "JFntColor", "CC1", "CC2", "CCH", "CCM", "CCS",
                          "cmb5", "cmb15", "cmb12", "cmb18", "cmb20", "cmb22", "cmb24", "cmb26", "cmb28", "cmb30",
                          "cmb32"})
        fill(List(QString::fromLatin1(n)), colours);
    QStringList effects;
    const QStringList all = OptionList(30).split(u',');
    const bool ba = model.currentScreenRecord().CurType == 17;
    for (int i = 0; i < all.size(); ++i)
        if (!ba || !(i == 1 || (i >= 6 && i <= 11) || i == 16 || i == 17))
            effects << all[i];
    for (const char *n : {"PicShow", "cmbGridShow", "txtShow", "cmbRtxtShow"})
        fill(List(QString::fromLatin1(n)), effects);
    fill(List(QStringLiteral("cmbHBStyle")), {Text(511), Text(512), Text(513), Text(514)});
    QStringList patterns;
    const int n = model.currentScreenRecord().LedType == 0 ? 10 : 29;
    for (int i = 1; i <= n; ++i)
        patterns << Text(505) + QString::number(i);
    fill(List(QStringLiteral("cmbHB")), patterns);
    const QStringList speeds = speedItems();
    for (const char *s : {"txtSpeed", "PicSpeed", "cmbHBSpeed", "cmbGridSpeed", "cmbRtxtSpeed"}) {
        fill(List(QString::fromLatin1(s)), speeds);
        select(List(QString::fromLatin1(s)), 0);
    }
    ShowSysSta(Text(468), QStringLiteral("b"));
}

void frmMain::Form_Load()
{
    try {
        // 1-2. Live checks and debug boxes.
        const QString rfrn = ReadIni(QStringLiteral("Comm"), QStringLiteral("RFRN"));
        if (rfrn.isEmpty()) {
            WriteIni(QStringLiteral("Comm"), QStringLiteral("RFRN"), QStringLiteral("1"));
            model.liveChecks = true;
        } else {
            model.liveChecks = rfrn == QLatin1String("1");
        }
        DebugMode = ToInt(ReadIni(QStringLiteral("Comm"), QStringLiteral("DEBUG")));
        // Card ports, the WiFi card's address and the broadcast target.
        LoadEndpointSettings();
        debugBox(this, 1);
        // 3-5. Fonts (the family list is complete when EnumFonts returns).
        WindowActivated = false;
        FontList.clear();
        EnumFonts(this, FontList);
        debugBox(this, 2);
        CopiedNode = -1;
        DefaultFont.clear();
        for (const QString &name : FontList) {
            if (DefaultFont.isEmpty()
                && (name == QStringLiteral("宋体") || name == QStringLiteral("宋體")
                    || name.toUpper() == QLatin1String("SIMSUN")))
                DefaultFont = name;
        }
        InstalledFonts = FontList.join(u',');
        debugBox(this, 3);
        if (DefaultFont.isEmpty() && !FontList.isEmpty()) {
            // The Song names are mapped to the shipped Chinese face (the
            // program's "installed" Song font); without it the first name.
            DefaultFont = FontList.contains(fonts::defaultChineseFace()) ? fonts::defaultChineseFace() : FontList.first();
        }
        debugBox(this, 4);
        // 6. Texts.
        SetLanguageMenu();
        applyCaptions(this);
        applyPanelTexts();
        ShowSysSta(Text(468), QStringLiteral("b"));
        debugBox(this, 5);
        // 7. Caption.
        setWindowTitle(!ProgCap.isEmpty() ? ProgCap : QStringLiteral("Zentrix  v") + VersionText());
        // 8. Area defaults.
        model.selectedArea = nullptr;
        bDialReady = true;
        model.background->setCtrlStyle(5);
        // 9. Folders.
        QDir base(folder::programFolder());
        for (const char *sub : {"Project", "Project/IMG", "Project/TMP"})
            if (!base.exists(QLatin1String(sub)))
                base.mkpath(QLatin1String(sub));
        debugBox(this, 6);
        // 10-11. Tree.
        model.setCurrentScreen(0);
        if (TreeNode *root = model.tree->Item(1))
            root->setText(Text(452));
        for (int i = 0; i < ScreenCount; ++i) {
            const ScreenRecord &s = model.screen(i);
            if (s.InUse != 1 || model.tree->Exists(QStringLiteral("R%1").arg(i)))
                continue;
            const QString name = s.CtrName.trimmed();
            model.tree->Add(QStringLiteral("Root"), QStringLiteral("R%1").arg(i),
                        name.isEmpty() ? Text(453) + QString::number(i) : name, 4, 4);
        }
        model.tree->setSelectedItem(model.tree->Item(1));
        // 12-14. Panels and lists.
        for (QWidget *p : PicStatus)
            p->hide();
        model.areas[0]->setForeColor(0x000080);
        FillLists();
        // 15-16.
        model.canvas->resize(std::max(0, int(model.screen(0).Width)), std::max(0, int(model.screen(0).Height)));
        Panels[1]->setText(Text(464) + VersionText());
        debugBox(this, 9);
        // 17. Start project.
        const QString cmd = CommandLine;
        ProjectPath = cmd.isEmpty() ? folder::inProgramFolder(QStringLiteral("Project/Last.LED"))
                                    : QString(cmd).remove(u'"');
        mnu_s_mode->setChecked(AutoMode == 1);
        AutoProjectIO = true;
        if (!QFileInfo::exists(ProjectPath))
            saveCommand();
        openCommand();
        debugBox(this, 10);
        // 18-19.
        for (int i = 0; i < ScreenCount; ++i)
            if (model.screen(i).InUse == 1) {
                model.setCurrentScreen(i);
                break;
            }
        if (model.currentScreenRecord().Type == 2) {
            QString description;
            if (!SockStartup(&description))
                MsgInfo(this, description);
        }
        AutoProjectIO = false;
        // 20-22.
        if (!model.selectedArea && model.areas.size() > 2)
            model.selectedArea = Area(1);
        if (TreeNode *root = model.tree->Item(1))
            root->setExpanded(true);
        menukgj->menuAction()->setVisible(true);
        model.borderStrips->setCtrlStyle(2);
        menubast->setEnabled(model.currentScreenRecord().Type == 2 && Settings.Scs == 1);
        mnu_mult->setEnabled(Settings.Scs > 1);
        mnu_mult->setChecked(Settings.SendMode == 1);
        menubast->setChecked(Settings.SendMode == 2);
        mnussend->setChecked(Settings.SendMode != 1 && Settings.SendMode != 2);
        // 23-24. Skin and link button.
        const QString skin = ReadIni(QStringLiteral("Comm"), QStringLiteral("Skin"));
        if (!skin.isEmpty()) {
            QString pwd = secrets::load(QStringLiteral("Skinp"));
            if (pwd.isEmpty())
                pwd = ReadIni(QStringLiteral("Comm"), QStringLiteral("Skinp"));
            LoadSkin(skin, pwd);
            m_noskin->setChecked(false);
        } else {
            m_noskin->setChecked(true);
        }
        const bool url = !ReadIni(QStringLiteral("Comm"), QStringLiteral("URL")).isEmpty();
        for (QAction *a : tbToolBar->actions())
            if (tbToolBar->widgetForAction(a) == cmdHBao)
                a->setVisible(url);
        // 25. The card on an RS-232 link.
        if (model.currentScreenRecord().Type == 0)
            ProbeCard();
    } catch (const RuntimeError &e) {
        if (Serial().CommHandle() != 0)
            Serial().CloseComm(-1);
        if (e.number() >= 8000 && e.number() <= 8021) {
            ShowSysSta(QStringLiteral("COM") + QString::number(Settings.Port) + QStringLiteral("   ") + e.description(),
                       QStringLiteral("b"));
            return;
        }
        LogError(QStringLiteral("004"), e.number(), e.description());
        if (ExitOnLoadFailure)
            ExitOnLoadFailure();
    }
}

void frmMain::ProbeCard()
{
    QByteArray frame(7, '\0');
    BuildFrameHeader(frame, 0);
    frame[6] = char(CmdQueryCard);
    clsComm &port = Serial();
    const qint32 baud = ToLong(OptionTexts(model.currentScreenRecord().CurType, 1, QString::number(Settings.BT)));
    if (!port.InitComm(qint16(ToInt(QString::number(Settings.Port))), baud, -1)) {
        ShowSysSta(port.ErrMsg(), QStringLiteral("b"));
        port.CloseComm(-1);
        return;
    }
    port.ClearComm(-1, -1);
    port.WriteComm(frame);
    // The window does not wait for the answer: the port is polled from the
    // event loop; a command that opens the port meanwhile ends the probe.
    m_probing = true;
    port.setYieldHandler([this] { FinishCardProbe(); });
    m_probeStart = clock::ms();
    if (!m_probeTimer) {
        m_probeTimer = new QTimer(this);
        m_probeTimer->setInterval(2);
        connect(m_probeTimer, &QTimer::timeout, this, &frmMain::PollCardProbe);
    }
    m_probeTimer->start();
}

void frmMain::PollCardProbe()
{
    try {
        clsComm &port = Serial();
        if (port.InCnt() == 3) {
            const CardIdentity id = parseCardIdentity(port.ReadComm());
            FinishCardProbe();
            if (id.valid)
                Panels[2]->setText(Text(465) + cardVersionText(id));
            return;
        }
        if (clock::ms() - m_probeStart > 2000) {
            FinishCardProbe();
            ShowSysSta(Text(467), QStringLiteral("b"));
        }
    } catch (const RuntimeError &e) {
        FinishCardProbe();
        ShowSysSta(QStringLiteral("COM") + QString::number(Settings.Port) + QStringLiteral("   ") + e.description(),
                   QStringLiteral("b"));
    }
}

void frmMain::FinishCardProbe()
{
    if (m_probeTimer)
        m_probeTimer->stop();
    m_probing = false;
    Serial().setYieldHandler({});
    Serial().CloseComm(-1);
}
