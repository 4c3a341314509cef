// Sending programs from the relay send window: the send button, the upload
// of the current package with its remark and project archive, the inserted
// program, the adaptive-size start, the progress window's entries, the upload
// results, and the programs stored on the server (fetch and open, delete).
#include "relay/frmGPRSN.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlIni.h"
#include "app/errorlog.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/errors.h"
#include "comm/ModelTable.h"
#include "comm/RelayHandOver.h"
#include "comm/clsSetting.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "relay/StartupTexts.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <utility>

using namespace zx::com;
using namespace zx::qvk;

namespace zx::relay {

namespace {

// The module property string of a screen: card type, width, height, scan, row order.
QString screenProps(const ProjectModel &project, int screen)
{
    // An out-of-range screen index gives an empty string, which adoptProperties then fails to
    // parse.
    if (screen < 0 || screen >= int(project.screens().size()))
        return {};
    const ScreenRecord &s = project.screen(screen);
    // For example, card type 3, a 64 by 32 screen, scan 2 and row order 1 give "3|64|32|2|1".
    return QStringLiteral("%1|%2|%3|%4|%5").arg(s.CurType).arg(s.Width).arg(s.Height).arg(s.LedSMFS).arg(s.LedH);
}

// Media a fetched project may bring along (the project file itself is .LED).
bool expectedMedia(const QString &suffix)
{
    static const QStringList kinds{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("ico"),
                                   QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("wmf"),
                                   QStringLiteral("emf"), QStringLiteral("txt"), QStringLiteral("rtf"),
                                   QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")};
    // The suffix is lower-cased first, so "JPG" and "jpg" both match.
    return kinds.contains(suffix.toLower());
}

QString downloadFolder() { return zx::folder::inProgramFolder(QStringLiteral("Project/TMP/GPRSDataFile")); }

} // namespace

// ---- progress window entries ----------------------------------------------

int frmGPRSN::moduleRowCount() const { return model->rowCount(); }
// Answers for the progress window, which walks modules and packages through these calls. Row and
// package indexes go straight to the model and the list.
bool frmGPRSN::moduleChecked(int row) const { return model->row(row).checked; }
QString frmGPRSN::moduleText(int row) const { return model->row(row).name; }
int frmGPRSN::moduleScreen(int row) const { return model->row(row).boundScreen; }
int frmGPRSN::packageCount() const { return packageList->topLevelItemCount(); }
bool frmGPRSN::packageChecked(int p) const { return packageList->topLevelItem(p)->checkState(0) == Qt::Checked; }
QString frmGPRSN::packageText(int p) const { return packageList->topLevelItem(p)->text(0); }
int frmGPRSN::packageScreen(int p) const { return packageList->topLevelItem(p)->data(0, Qt::UserRole).toInt(); }

void frmGPRSN::sendModule(int row) { MakeAndSend(row); }

// Makes the package current through packageClicked, then uploads it as the current package.
void frmGPRSN::sendPackage(int p)
{
    packageClicked(packageList->topLevelItem(p));
    cmdSend_Click();
}

void frmGPRSN::nextEntry()
{
    // Every path that ends without waiting for a server answer calls this so the progress window
    // can move to its next entry.
    if (progress)
        progress->NextScr();
}

QByteArray frmGPRSN::compileScreen() const
{
    // An empty result stands for a failed compile, and callers treat it as nothing to send.
    const CompileResult c = m_host.adaptive().compile();
    return c.ok ? c.image : QByteArray();
}

// ---- send button ------------------------------------------------------------

void frmGPRSN::SendAll_Click()
{
    if (refuseWithout(prSend))
        return;
    // The insert, command and firmware state of earlier actions is reset before a new send. A
    // nonzero sdmd takes the adaptive-size path; otherwise the progress window starts with this
    // window as its source of entries.
    bInsertPending = false;
    m_insertAsked.clear();
    cmdType = 0;
    bUpFirmware = false;
    if (model->checkedNumbers().isEmpty()) {
        relayInfo(this, Text(txt::NoModuleChosen));
        return;
    }
    if (sdmd != 0) {
        cmdZZ_Click();
        return;
    }
    frmS::Start(progress, this, 1, this);
}

// ---- upload of the current package ----------------------------------------

void frmGPRSN::cmdSend_Click()
{
    // Every way out that sends nothing lets the progress window move on.
    struct Pointer {
        // The wait cursor is restored on every way out of the try block, including a thrown
        // RuntimeError.
        QWidget *w;
        explicit Pointer(QWidget *x) : w(x) { w->setCursor(Qt::WaitCursor); }
        ~Pointer() { w->unsetCursor(); }
    };
    if (model->rowCount() == 0) {
        nextEntry();
        return;
    }
    // Without a login the send button and the controls are disabled, and the entry is skipped.
    if (clientState() != 1) {
        SendAll->setEnabled(false);
        SetUI(false);
        nextEntry();
        return;
    }
    try {
        Pointer busy(this);
        if (model->checkedNumbers().isEmpty()) {
            relayInfo(this, Text(txt::NoModuleChosen));
            nextEntry();
            return;
        }
        const QByteArray image = compileScreen();
        if (image.isEmpty()) {
            nextEntry();
            return;
        }
        const ScreenRecord &screen = project().currentScreenRecord();
        clsSetting cs;
        // The image must fit the ROM size of the current screen's card type. In the message, @NM
        // is replaced with the controller name.
        if (!ImageFitsMemory(cs.GetRomSize(screen.CurType), image.size())) {
            relayInfo(this, Text(txt::ScreenDataTooLarge).replace(QLatin1String("@NM"), screen.CtrName));
            nextEntry();
            return;
        }
        // The old archive is removed first so that the isFile check below cannot accept a stale
        // one.
        QFile::remove(ProjectPath + QStringLiteral("7z"));
        const bool saved = m_host.saveForUpload();
        // The packing may shorten a project path that ends in "7z".
        const bool packed = saved && C_And_Dec_Prj(0, QString(), ProjectMedia(project()));
        const QString archive = ProjectPath + QStringLiteral("7z");
        if (!packed || !QFileInfo(archive).isFile()) {
            relayInfo(this, Text(txt::PackingFailed));
            nextEntry();
            return;
        }
        const QString remark = ScreenRemark(project(), project().currentScreen());
        const QString props = screenProps(project(), project().currentScreen());
        // The stored attachment name is the project file name with "7z" appended, so "Shop.LED"
        // becomes "Shop.LED7z".
        const QString attachmentName = QFileInfo(ProjectPath).fileName() + QStringLiteral("7z");
        QStringList devices;
        for (int i = 0; i < model->rowCount(); ++i) {
            const ModuleRow &r = model->row(i);
            // Only checked modules bound to the current screen are uploaded here; checked modules
            // of other packages wait for their own entry. Each uploaded row has its dt setting
            // cleared and gets the attachment and remark in the master or slave slot, per
            // m_masterSlot. Rows whose properties differ take the screen's properties.
            if (!r.checked || r.boundScreen != project().currentScreen())
                continue;
            devices << r.number;
            if (ValidSectionName(r.number))
                WriteIni(r.number, QStringLiteral("dt"), QString());
            const bool changedProps = r.properties != props;
            model->update(i, [&](ModuleRow &row) {
                ProgramSlot &slot = m_masterSlot ? row.master : row.slave;
                slot.attachment = attachmentName;
                slot.remark = remark;
            });
            if (changedProps)
                adoptProperties(i, project().currentScreen());
        }
        if (devices.isEmpty()) {
            // Checked modules of other packages only: nothing to upload here.
            nextEntry();
            return;
        }
        uploadStarts(devices);
        // All device numbers go in one call, joined by commas, as in "1001,1002".
        const HRESULT hr = net->UploadDeviceData(QVariant(image), qint32(image.size()), devices.join(QLatin1Char(',')),
                                                 DT_DATA, remark, archive);
        if (failed(hr)) {
            LogError(QStringLiteral("060"), hr, lastFailure());
            uploadNotSent();
            nextEntry();
        } else if (!m_uploadRows.isEmpty()) {
            // Still connected after the data went out: the answer is due.
            awaitAnswer(Awaiting::Upload);
        }
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("060"), e);
        nextEntry();
    }
}

void frmGPRSN::uploadNotSent()
{
    // std::exchange empties m_uploadRows while iterating the old list. Numbers whose row is gone
    // are skipped.
    for (const QString &n : std::exchange(m_uploadRows, QStringList())) {
        const int i = model->rowOfNumber(n);
        if (i >= 0)
            model->update(i, [](ModuleRow &r) { r.sendState = Text(txt::UploadFailed); });
    }
}

void frmGPRSN::sendingEnded()
{
    m_host.adaptive().status().hideProgress();
}

void frmGPRSN::uploadResult(bool ok)
{
    // Stored flags and attachments change only for ordinary package uploads, not for firmware or
    // adaptive sends. A failed upload also clears the attachment name.
    answered(Awaiting::Upload);
    m_uploadRows.clear();
    const QString status = Text(ok ? txt::UploadedAwaitingScreen : txt::UploadFailed);
    const auto mark = [&](int i) {
        model->update(i, [&](ModuleRow &r) {
            r.sendState = status;
            r.sendStateColor = QColor();
            if (bUpFirmware || sdmd != 0)
                return;
            ProgramSlot &slot = m_masterSlot ? r.master : r.slave;
            slot.stored = ok;
            if (!ok)
                slot.attachment.clear();
        });
    };
    // An adaptive firmware upload marks every checked row, and an adaptive program marks only the
    // row MakeAndSend recorded in rowIdx. A package upload marks the checked rows bound to the
    // current package's screen.
    if (sdmd != 0) {
        if (bUpFirmware) {
            for (int i = 0; i < model->rowCount(); ++i)
                if (model->row(i).checked)
                    mark(i);
        } else if (rowIdx >= 0 && rowIdx < model->rowCount()) {
            mark(rowIdx);
        }
    } else if (QTreeWidgetItem *cur = packageList->currentItem()) {
        const int screen = cur->data(0, Qt::UserRole).toInt();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->row(i).checked && model->row(i).boundScreen == screen)
                mark(i);
    }
    // Firmware results do not move the progress window on.
    if (!bUpFirmware)
        nextEntry();
}

// ---- firmware ------------------------------------------------------------

void frmGPRSN::Update_Click()
{
    if (refuseWithout(prSend && prUpdate))
        return;
    uploadFirmware(DT_UPCONTROLLER);
}

void frmGPRSN::upSCM_Click()
{
    if (refuseWithout(prSend && prUpdate))
        return;
    zx::MsgRequest q{this, Text(txt::ConfirmModuleUpgrade), QString(), zx::MsgIcon::Question, zx::MsgButtons::YesNo};
    if (zx::MsgBox(q) != zx::MsgResult::Yes)
        return;
    uploadFirmware(DT_UPDEVICE);
}

void frmGPRSN::uploadFirmware(UPDATE_TYPE type)
{
    // bUpFirmware is set as soon as a path is chosen, before the file is checked. The data goes to
    // every checked number, online or not.
    const QString path = m_host.openFile();
    if (path.isEmpty())
        return;
    bUpFirmware = true;
    if (!QFileInfo::exists(path))
        return;
    // An empty file or one that cannot be read is said; nothing goes out.
    QFile f(path);
    const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (data.isEmpty()) {
        relayInfo(this, Text(txt::FirmwareNotSent));
        return;
    }
    if (failed(net->UploadDeviceData(QVariant(data), qint32(data.size()), model->checkedNumbers().join(QLatin1Char(',')),
                                     type, QString(), QString())))
        relayInfo(this, lastFailure());
}

// ---- inserted program -------------------------------------------------------

void frmGPRSN::cmdInert_Click()
{
    int first = -1;
    for (int i = 0; i < model->rowCount() && first < 0; ++i) {
        const ModuleRow &r = model->row(i);
        // qMax counts unbound rows, whose screen is below zero, as screen 0. The loop stops at the
        // first online row, so only offline checked rows before it are unchecked.
        if (!r.checked || qMax(r.boundScreen, 0) != project().currentScreen())
            continue;
        if (r.state == OnlineState::Online)
            first = i;
        else
            model->update(i, [](ModuleRow &row) { row.checked = false; });
    }
    if (first < 0) {
        relayInfo(this, Text(txt::NoModuleChosen));
        return;
    }
    int n = 0;
    // Play counts in 1..255 are accepted and an empty answer cancels. Anything else shows a
    // message and asks again.
    for (;;) {
        const QString a = m_host.inputBox(Text(txt::PlayCountPrompt), QStringLiteral("5"));
        if (a.isEmpty())
            return;
        n = a.trimmed().toInt();
        if (n >= 1 && n <= 255)
            break;
        relayInfo(this, Text(txt::PlayCountInvalid));
    }
    const QByteArray frame = InsertRequestFrame(n);
    QByteArray image = compileScreen();
    // The compile's progress box goes once the requests are out (or not).
    struct EndProgress {
        frmGPRSN *w;
        ~EndProgress() { w->sendingEnded(); }
    } endProgress{this};
    if (image.size() < 5)
        return;
    // Byte 4 of the image carries the play count, so a count of 5 sets image[4] to 5. Images
    // shorter than five bytes are not sent.
    image[4] = char(n);
    if (image.size() > kInsertImageLimit) {
        relayInfo(this, Text(txt::PhoneImageTooLarge));
        return;
    }
    // The image waits in InsertData until a module acknowledges with a type 33 answer. Only
    // numbers recorded in m_insertAsked then receive it.
    InsertData = image;
    for (int i = 0; i < model->rowCount(); ++i) {
        const ModuleRow &r = model->row(i);
        if (!r.checked || r.state != OnlineState::Online || qMax(r.boundScreen, 0) != project().currentScreen())
            continue;
        if (failed(net->SendData(QVariant(frame), qint32(frame.size()), r.number, 33, 1)))
            continue;
        if (!m_insertAsked.contains(r.number))
            m_insertAsked << r.number;
        model->update(i, [](ModuleRow &row) { row.sendState = Text(txt::PrepareCommandSent); });
    }
    // The pending flag is set even when no request was accepted.
    bInsertPending = true;
}

// ---- adaptive-size send -------------------------------------------------------

void frmGPRSN::cmdZZ_Click()
{
    // Exactly one checked package must be found. With none or with two, the template message is
    // shown.
    int checkedPackages = 0;
    QTreeWidgetItem *package = nullptr;
    for (int p = 0; p < packageList->topLevelItemCount(); ++p)
        if (packageList->topLevelItem(p)->checkState(0) == Qt::Checked) {
            ++checkedPackages;
            package = packageList->topLevelItem(p);
        }
    if (checkedPackages != 1) {
        relayInfo(this, Text(txt::ChooseTemplateToUpload));
        return;
    }
    if (model->checkedNumbers().isEmpty()) {
        relayInfo(this, Text(txt::NoModuleChosen));
        return;
    }
    const int screen = package->data(0, Qt::UserRole).toInt();
    // A positive result is a text id shown to the user, and a negative one refuses silently. Only
    // 0 goes on.
    const int refusal = CheckTemplate(project(), screen);
    if (refusal > 0)
        relayInfo(this, Text(refusal));
    if (refusal != 0)
        return;
    // The template's first program becomes the current one.
    const QString screenKey = QStringLiteral("R") + QString::number(screen);
    // The first node whose key starts with 'c' and whose parent's key is "R" plus the screen, such
    // as "R2", is selected.
    for (TreeNode *n : project().tree->Nodes())
        if (n->Key().startsWith(u'c') && n->Parent() && n->Parent()->Key().trimmed() == screenKey) {
            project().select(n);
            break;
        }
    frmS::Start(progress, this, 1, this);
}

void frmGPRSN::MakeAndSend(int row)
{
    // rowIdx is kept for uploadResult. The row is copied because the model is updated while its
    // fields are still in use.
    rowIdx = row;
    if (row < 0 || row >= model->rowCount()) {
        nextEntry();
        return;
    }
    const ModuleRow r = model->row(row);
    const AdaptiveResult result = MakeClientAdaptive(m_host.adaptive(), r.widthText, r.heightText, r.properties);
    if (result.uncheckRow)
        model->update(row, [](ModuleRow &m) { m.checked = false; });
    // A stopped adaptive run closes the progress window instead of moving to the next entry.
    if (result.kind == AdaptiveResult::Stopped) {
        if (progress)
            progress->close();
        return;
    }
    if (!result) {
        nextEntry();
        return;
    }
    model->update(row, [&](ModuleRow &m) {
        ProgramSlot &slot = m_masterSlot ? m.master : m.slave;
        slot.remark = result.remark;
        slot.attachment = QFileInfo(result.archivePath).fileName();
    });
    if (ValidSectionName(r.number))
        WriteIni(r.number, QStringLiteral("dt"), QString());
    uploadStarts({r.number});
    if (failed(net->UploadDeviceData(QVariant(result.data), qint32(result.data.size()), r.number, DT_DATA,
                                     result.remark, result.archivePath))) {
        // This failure is logged with a zero result code.
        LogError(QStringLiteral("060"), 0, lastFailure());
        uploadNotSent();
        nextEntry();
    } else if (!m_uploadRows.isEmpty()) {
        awaitAnswer(Awaiting::Upload);
    }
}

// ---- stored programs ---------------------------------------------------------

void frmGPRSN::cmdGetFile_Click() { programMenu(1); }
void frmGPRSN::cmdDelFile_Click() { programMenu(2); }

void frmGPRSN::programMenu(int action)
{
    if (!moduleList->currentIndex().isValid())
        return;
    // Action 1 fetches a stored program and action 2 deletes one. Each menu item is enabled only
    // when that slot holds a stored program.
    nFileAction = action;
    const ModuleRow &r = model->row(moduleList->currentIndex().row());
    mnu_master->setEnabled(r.master.stored);
    mnu_slave->setEnabled(r.slave.stored);
    programSlotMenu->popup(QCursor::pos());
}

void frmGPRSN::mnuProgram_Click(int mos)
{
    programSlotMenu->hide();
    if (!moduleList->currentIndex().isValid())
        return;
    const ModuleRow &r = model->row(moduleList->currentIndex().row());
    // mos 1 selects the master slot and any other value the slave.
    const ProgramSlot &slot = mos == 1 ? r.master : r.slave;
    if (!slot.stored) {
        relayInfo(this, Text(txt::NoStoredProgram));
        return;
    }
    if (nFileAction == 1) {
        // The file name is the one stored now, whatever row is selected when it arrives.
        m_fetchNumber = r.number;
        m_fetchName = slot.attachment;
        nFileMos = mos;
        // The attachment arrives later through net_evtAttachment, which uses the number and name
        // saved here.
        net->GetDevAttachment(r.number, quint8(mos));
        return;
    }
    // Deleting needs the module online; fetching does not.
    if (r.state != OnlineState::Online) {
        relayInfo(this, Text(txt::DeleteModuleOffline));
        return;
    }
    net->DelScreenData(r.number, quint8(mos));
    nFileMos = mos;
}

void frmGPRSN::net_evtAttachment()
{
    // The saved name is cleared after use, so an attachment event with no fetch pending finds an
    // empty name and fails.
    const QString name = SafeAttachmentName(m_fetchName);
    m_fetchName.clear();
    if (name.isEmpty()) {
        relayInfo(this, Text(txt::AttachmentFailed));
        return;
    }
    QDir().mkpath(downloadFolder());
    const QString file = downloadFolder() + QLatin1Char('/') + name;
    // The old file is removed so that the isFile check reflects only this download.
    QFile::remove(file);
    net->GetDevAttachmentData(file);
    if (!QFileInfo(file).isFile()) {
        relayInfo(this, Text(txt::AttachmentFailed));
        return;
    }
    unpackFetched(file);
}

void frmGPRSN::unpackFetched(const QString &archive)
{
    // A failed unpack also removes the downloaded archive.
    if (!C_And_Dec_Prj(1, archive)) {
        QFile::remove(archive);
        relayInfo(this, Text(txt::UnpackFailed));
        return;
    }
    // Only regular files of a project and its media, each into a folder of
    // the fetched project's own under Project: nothing the user has is overwritten.
    QString projectFile;
    QStringList media;
    QDirIterator it(downloadFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink() || !fi.isFile())
            continue;
        if (fi.suffix().compare(QLatin1String("LED"), Qt::CaseInsensitive) == 0) {
            // The first .LED file found is the project; any later ones are ignored.
            if (projectFile.isEmpty())
                projectFile = fi.absoluteFilePath();
        } else if (expectedMedia(fi.suffix())) {
            media << fi.absoluteFilePath();
        }
    }
    if (projectFile.isEmpty()) {
        QDir(downloadFolder()).removeRecursively();
        relayInfo(this, Text(txt::UnpackFailed));
        return;
    }
    // The folder is the project's base name with a time suffix in the form yyyyMMddhhmmss. An
    // existing folder of that name gets "-2", then "-3", and so on.
    const QString base = zx::folder::inProgramFolder(QStringLiteral("Project/")) + QFileInfo(projectFile).completeBaseName() +
                         zx::clock::now().toString(QStringLiteral("-yyyyMMddhhmmss"));
    QString folder = base;
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = base + QLatin1Char('-') + QString::number(n);
    const QString img = folder + QStringLiteral("/IMG");
    bool copied = QDir().mkpath(img);
    const QString target = folder + QLatin1Char('/') + QFileInfo(projectFile).fileName();
    copied = copied && QFile::copy(projectFile, target);
    for (const QString &m : std::as_const(media))
        copied = copied && QFile::copy(m, img + QLatin1Char('/') + QFileInfo(m).fileName());
    // The download folder is emptied and recreated whether or not the copies succeeded.
    QDir(downloadFolder()).removeRecursively();
    QDir().mkpath(downloadFolder());
    if (!copied) {
        QDir(folder).removeRecursively();
        relayInfo(this, Text(txt::UnpackFailed));
        return;
    }
    // Only when the fetched project opens is this window hidden and marked inactive.
    if (m_host.openFetched(target, img)) {
        hide();
        m_activated = false;
        bShow = 2;
    }
}

void frmGPRSN::net_evtDelProgramSuccess(const QString &number, quint8 mos)
{
    const int i = model->rowOfNumber(number);
    if (i < 0)
        return;
    // A deleted slot loses its stored flag and remark. The row is unchecked and stamped with the
    // delete time for clearDeletedRows.
    model->update(i, [&](ModuleRow &r) {
        ProgramSlot &slot = mos == 1 ? r.master : r.slave;
        slot.stored = false;
        slot.remark.clear();
        r.sendState = Text(txt::ProgramDeleted);
        r.deleteTime = zx::clock::now();
        r.checked = false;
    });
}

void frmGPRSN::clearDeletedRows()
{
    const QDateTime now = zx::clock::now();
    for (int i = 0; i < model->rowCount(); ++i) {
        const ModuleRow &r = model->row(i);
        if (!r.deleteTime.isValid())
            continue;
        // Minute boundaries passed since the delete.
        const qint64 minutes = r.deleteTime.secsTo(now) >= 0
                                   ? (now.toSecsSinceEpoch() / 60) - (r.deleteTime.toSecsSinceEpoch() / 60)
                                   : 0;
        if (minutes >= 1)
            model->update(i, [](ModuleRow &row) {
                row.deleteTime = QDateTime();
                row.sendState.clear();
            });
        else if (r.checked)
            model->update(i, [](ModuleRow &row) { row.checked = false; });
    }
}

void frmGPRSN::adoptProperties(int row, int screen)
{
    const QString props = screenProps(project(), screen);
    const auto p = ParseModuleProperties(props);
    // Nothing changes when the property string does not parse or the row is out of range. A row
    // order outside the list of option 7 gives an empty text.
    if (!p || row < 0 || row >= model->rowCount())
        return;
    clsSetting cs;
    model->update(row, [&](ModuleRow &r) {
        r.properties = props;
        r.cardTypeName = ModelName(p->cardType, 0);
        r.widthText = QString::number(p->width);
        r.heightText = QString::number(p->height);
        r.scanText = cs.GetScanningTextByScan(p->scan);
        r.rowOrderText = OptionItems(7).value(p->rowOrder);
    });
    // The row's property string is also sent to the server as its device property.
    if (net)
        net->SetDevProperties(model->row(row).number, props, DEV_Prop);
}

QString frmGPRSN::screenProperties(int screen) const { return screenProps(project(), screen); }

} // namespace zx::relay
