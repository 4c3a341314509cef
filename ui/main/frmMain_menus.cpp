// The menu commands: send modes, card commands, configuration windows,
// non-intelligent mode, relay send modes, help and about; language and skin.
#include "app/errorlog.h"
#include "app/globals.h"
#include "comm/RelayHandOver.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/owntexts.h"
#include "area/ucLed.h"
#include "comm/CommandFrame.h"
#include "comm/SendFrame.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "project/TreeView.h"
#include "ui/main/frmAbout.h"
#include "ui/main/frmMainParts.h"
#include "ui/main/frmPwd.h"
#include "ui/main/skin.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

using namespace zx;

void frmMain::setSendMode(int mode)
{
    sendCurrentScreenAction->setChecked(mode == 0);
    sendAllScreensAction->setChecked(mode == 1);
    broadcastAction->setChecked(mode == 2);
    Settings.SendMode = qint16(mode);
}

// Clock synchronisation (7), screen on (8) and off (9) to the current card.
void frmMain::CardCommand(quint8 command)
{
    const QString where = command == 7 ? QStringLiteral("009") : command == 9 ? QStringLiteral("010") : QStringLiteral("011");
    RunTrapped(where, [&] {
        QByteArray frame;
        if (command == 7) {
            frame = TimeSyncFrame(model.currentScreenRecord(), clock::now());
        } else {
            frame = QByteArray(8, '\0');
            BuildFrameHeader(frame, model.currentScreenRecord(), 0);
            frame[6] = char(command);
            frame[7] = char(FrameClose);
        }
        SendFrame(model, frame, -1);
    });
}

void frmMain::openScreenSettings()
{
    frmPwd dlg(this);
    // A correct code opens the screen-parameter window.
    connect(&dlg, &frmPwd::accessGranted, this, &frmMain::openScreenParameters);
    dlg.exec();
    // The screen-parameter window may have changed the canvas size.
    model.canvas->resize(std::max(0, int(model.currentScreenRecord().Width)), std::max(0, int(model.currentScreenRecord().Height)));
    placeCanvas();
}

void frmMain::toggleNonIntelligentMode()
{
    // The action has inverted its check mark already.
    AutoMode = nonIntelligentModeAction->isChecked() ? 1 : 0;
    DetectedController.model.clear();
    WriteIni(QStringLiteral("Comm"), QStringLiteral("AutoMode"), QString::number(AutoMode));
}

void frmMain::chooseSendByGroup()
{
    sendByGroupAction->setChecked(true);
    adaptiveSizeAction->setChecked(false);
    screenSettingsAction->setEnabled(true);
    for (int i = 8; i <= 17; ++i)
        if (toolButtons[i].Visible())
            toolButtons[i].setEnabled(true);
    WriteIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD"), QStringLiteral("0"));
}

bool frmMain::CanAdpGPRS()
{
    // The current screen's node, its programs and their areas as the
    // template check sees them; what it lays out goes back to the areas.
    TemplateScreen t;
    TreeNode *screen = nullptr;
    for (TreeNode *n : model.tree->Nodes())
        if (n->Key().trimmed() == QStringLiteral("R") + QString::number(model.currentScreen())) {
            screen = n;
            break;
        }
    t.found = screen != nullptr;
    std::vector<std::unique_ptr<TemplateArea>> store;
    QList<QPair<ucLed *, TemplateArea *>> pairs;
    if (screen) {
        for (int c = 0; c < screen->Children(); ++c) {
            QVector<TemplateArea *> areas;
            for (int item : model.areasOf(screen->ChildAt(c))) {
                ucLed *a = model.area(item);
                if (!a)
                    zx::raise(ErrSubscript, QStringLiteral("CanAdpGPRS=") + QString::number(item));
                store.push_back(std::make_unique<TemplateArea>());
                TemplateArea *ta = store.back().get();
                ta->kind = qint16(a->CtrlStyle());
                ta->left = a->x();
                ta->top = a->y();
                ta->width = a->width();
                ta->height = a->height();
                ta->prtMsg = a->PrtMsg();
                areas << ta;
                pairs.append({a, ta});
            }
            t.programs << areas;
        }
    }
    if (!zx::CanAdpGPRS(t, model.currentScreenRecord()))
        return false;
    for (const auto &[a, ta] : pairs) {
        a->setGeometry(ta->left, ta->top, ta->width, ta->height);
        if (a->PrtMsg() != ta->prtMsg)
            a->setPrtMsg(ta->prtMsg);
    }
    // The screen takes the template's size; the canvas follows the model.
    model.setScreenSize(model.currentScreen(), t.width, t.height);
    return true;
}

void frmMain::chooseAdaptiveSize()
{
    if (!CanAdpGPRS()) {
        screenSettingsAction->setEnabled(true);
        chooseSendByGroup();
        return;
    }
    sendByGroupAction->setChecked(false);
    adaptiveSizeAction->setChecked(true);
    screenSettingsAction->setEnabled(false);
    for (int i = 8; i <= 17; ++i)
        if (toolButtons[i].Visible())
            toolButtons[i].setEnabled(false);
    for (int i : {12, 13, 16})
        toolButtons[i].setEnabled(true);
    WriteIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD"), QStringLiteral("1"));
}

void frmMain::showHelp()
{
    // The help pages lie beside the program; there is no compiled-help viewer
    // on this system, so an HTML or PDF help file is opened by the desktop.
    for (const char *name : {"help.html", "help.htm", "help.pdf"}) {
        const QString path = folder::inProgramFolder(QLatin1String(name));
        if (QFileInfo::exists(path)) {
            dialogs().openUrl(QUrl::fromLocalFile(path).toString());
            return;
        }
    }
    MsgInfo(this, Own(OwnText::NoHelpFile).arg(QDir::toNativeSeparators(folder::programFolder())));
}

void frmMain::showAbout()
{
    frmAbout dlg(this);
    dlg.exec();
}

// ---- language -------------------------------------------------------------------------
void frmMain::ChooseLanguage(int n)
{
    if (LanIndex == n) {
        SetLanguageMenu();
        return;
    }
    static const char *const questions[3] = {"更改语言将清除已编辑节目，是否继续！", "更改語言將清除已編輯節目，是否繼續！",
                                             "Change Language will clear programs,continue?"};
    // The question and its buttons speak the language chosen.
    if (model.areas.size() > 1
        && MsgBox({this, QString::fromUtf8(questions[n]), QStringLiteral("Zentrix"), MsgIcon::Question,
                   MsgButtons::YesNo,
                   {QtTextIn(n, "QPlatformTheme", "&Yes"), QtTextIn(n, "QPlatformTheme", "&No")}})
               != MsgResult::Yes) {
        SetLanguageMenu();
        return;
    }
    // The new language speaks from the save question of New on; nothing is
    // written until New has cleared the project, so that Cancel there (or a
    // save that fails) leaves the language, the window and LedCfg.ini as
    // they were.
    const qint16 oldLanguage = LanIndex;
    const int screen = model.currentScreen();
    const QString oldName = model.currentScreenRecord().CtrName;
    LanIndex = qint16(n);
    ApplyQtTranslations(n);
    const QString name = TextOf(n, 453) + QString::number(screen);
    if (n != 0)
        model.currentScreenRecord().CtrName = name;
    runToolButton(1);
    if (model.areas.size() > 1) { // New stopped: the project is still there
        LanIndex = oldLanguage;
        ApplyQtTranslations(oldLanguage);
        if (model.currentScreen() == screen)
            model.currentScreenRecord().CtrName = oldName;
        commonEnd(); // the idle text in the language kept
        SetLanguageMenu();
        return;
    }
    WriteIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"), QString::number(n));
    WriteIni(QStringLiteral("LedCfg") + QString::number(screen), QStringLiteral("CtrName"), name);
    if (n == 0)
        model.currentScreenRecord().CtrName = TextOf(0, 453) + QString::number(model.currentScreen());
    ApplyMainTexts();
    SetLanguageMenu();
}

void frmMain::chooseLanguageFile()
{
    try {
        const QString path = dialogs().fileName(false, QStringLiteral("*.lan"), QString());
        if (path.isEmpty()) {
            SetLanguageMenu();
            return;
        }
        WriteIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"), QStringLiteral("3"));
        WriteIni(QStringLiteral("Comm"), QStringLiteral("LANFILE"), path);
        if (!LoadLanguageFile(path)) {
            SetLanguageMenu();
            return;
        }
        LanIndex = 3;
        ApplyQtTranslations(3);
        ApplyMainTexts();
        simplifiedChineseAction->setChecked(false);
        traditionalChineseAction->setChecked(false);
        englishAction->setChecked(false);
        languageFileAction->setChecked(true);
        simplifiedChineseAction->setText(ReadIni(QStringLiteral("Lan"), QStringLiteral("SC")));
        traditionalChineseAction->setText(ReadIni(QStringLiteral("Lan"), QStringLiteral("FC")));
        englishAction->setText(ReadIni(QStringLiteral("Lan"), QStringLiteral("E")));
    } catch (const RuntimeError &e) {
        MsgInfo(this, ErrorDescription(e));
    }
}

// ---- skin -------------------------------------------------------------------------------
void frmMain::removeSkin()
{
    WriteIni(QStringLiteral("Comm"), QStringLiteral("Skin"), QString());
    WriteIni(QStringLiteral("Comm"), QStringLiteral("Skinp"), QString());
    secrets::forget(QStringLiteral("Skinp"));
    SkinH_Detach();
    noSkinAction->setChecked(true);
}

void frmMain::chooseSkin()
{
    try {
        LoadSkin(dialogs().fileName(false, QStringLiteral("*.she"), QString()), QString());
        noSkinAction->setChecked(false);
    } catch (const RuntimeError &) {
    }
}

void frmMain::LoadSkin(const QString &path, const QString &password)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        SkinH_Attach();
        return;
    }
    QString pwd = password;
    for (;;) {
        WriteIni(QStringLiteral("Comm"), QStringLiteral("Skin"), path);
        // The password is remembered in the desktop's secret store, not in LedCfg.ini.
        if (pwd.isEmpty())
            secrets::forget(QStringLiteral("Skinp"));
        else
            secrets::store(QStringLiteral("Skinp"), pwd);
        if (SkinH_AttachEx(path, pwd) == 0)
            return;
        const QString answer = dialogs().inputBox(Text(txt::PasswordDialogPrompt), pwd);
        if (answer.isEmpty())
            return;
        pwd = answer;
    }
}
