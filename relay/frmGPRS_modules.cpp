// The legacy relay window's module rows and packages: states, ticks, bindings
// and the module management buttons (add, rename, delete, find, save binding).
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "comm/ModelTable.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace zx::relay {

// ---- rows ----------------------------------------------------------------------

int frmGPRS::rowOf(const QString &number) const
{
    // A linear search by the number stored under RoleNumber, returning -1 when absent; cmdAdd uses
    // it to refuse duplicates.
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        if (moduleList->topLevelItem(i)->data(0, legacywin::RoleNumber).toString() == number)
            return i;
    return -1;
}

void frmGPRS::setState(QTreeWidgetItem *r, LegacyState s)
{
    // The state kept under RoleState is what ShowCount and tickPackageModules read. Any state
    // other than Online or Delayed shows the offline text.
    r->setData(0, legacywin::RoleState, int(s));
    r->setText(ColState,
        Text(s == LegacyState::Online       ? txt::ModuleOnline
                : s == LegacyState::Delayed ? txt::ModuleDelayed
                                            : txt::ModuleOffline));
    // Offline rows turn grey and the others blue, for every column from 1 on; column 0 keeps its
    // colour.
    const QColor col = s == LegacyState::Offline ? QColor(128, 128, 128) : QColor(0, 0, 255);
    for (int k = 1; k < ColCount; ++k)
        r->setForeground(k, col);
}

void frmGPRS::setSend(QTreeWidgetItem *r, SendState s, const QString &prefix)
{
    r->setData(0, legacywin::RoleSend, int(s));
    // The slot starts at RelayLoginCaption, which None keeps. Progress and NoAnswer are replaced
    // below, and a slot of 0 gives an empty cell.
    int slot = txt::RelayLoginCaption;
    switch (s) {
    case SendState::None: break;
    case SendState::Waiting: slot = txt::WaitingToSend; break;
    case SendState::Uploading: slot = txt::UploadingState; break;
    case SendState::Sent: slot = txt::SentState; break;
    case SendState::Uploaded: slot = txt::UploadedAwaitingScreen; break;
    case SendState::Delivered: slot = txt::DeliveredToScreen; break;
    case SendState::Failed: slot = txt::SendFailedState; break;
    case SendState::Progress: break;
    case SendState::NoAnswer: break;
    }
    // Progress shows the caller's prefix, and NoAnswer shows its own text.
    r->setText(ColSend, s == SendState::Progress ? prefix
                        : s == SendState::NoAnswer ? Own(OwnText::RelayUploadNoAnswer)
                        : slot ? Text(slot) : QString());
}

void frmGPRS::setUpdated(QTreeWidgetItem *r) { r->setText(ColUpdated, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)); }

void frmGPRS::ShowCount()
{
    int online = 0;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        online += moduleList->topLevelItem(i)->data(0, legacywin::RoleState).toInt() == int(LegacyState::Online) ? 1 : 0;
    const int total = moduleList->topLevelItemCount();
    // The label reads total, online and the rest. For example, 10 rows with 7 online give
    // ":10\7\3"; delayed rows count among the rest.
    lCount->setText(Text(txt::ModuleCount) + QStringLiteral(":%1\\%2\\%3").arg(total).arg(online).arg(total - online));
}

LegacyModuleCells frmGPRS::cellsOf(int row) const
{
    const QTreeWidgetItem *r = moduleList->topLevelItem(row);
    return {r->text(ColType), r->text(ColWidth), r->text(ColHeight), r->text(ColOE), r->text(ColScan),
            r->text(ColColours), r->text(ColRows), r->text(ColPolarity)};
}

void frmGPRS::bind(QTreeWidgetItem *r, int screen)
{
    // A screen of -1 unbinds: both cells are cleared and RoleBound holds -1. That is why other
    // code tests the binding text as well as the role.
    r->setData(0, legacywin::RoleBound, screen);
    r->setText(ColBinding, screen < 0 ? QString() : QString::number(screen));
    r->setText(ColPackage, screen < 0 ? QString() : project().screen(screen).CtrName);
}

void frmGPRS::packageClicked(QTreeWidgetItem *package)
{
    if (!package)
        return;
    // Selecting a package makes its screen current, and the names of the modules bound to it turn
    // blue.
    project().setCurrentScreen(screenOf(package));
    packageList->setCurrentItem(package);
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        r->setForeground(ColName, r->data(0, legacywin::RoleBound).toInt() == project().currentScreen() && !r->text(ColBinding).isEmpty()
                                      ? QColor(0, 0, 255)
                                      : QColor(0, 0, 0));
    }
    showPackageSelection(package);
}

int frmGPRS::screenOf(const QTreeWidgetItem *package) const
{
    // The package key has a one-character prefix before the screen number; mid(1) drops it, so a
    // key such as "x3" gives screen 3.
    return ToInt(package->data(0, legacywin::RoleNumber).toString().mid(1));
}

void frmGPRS::showPackageSelection(QTreeWidgetItem *package)
{
    const int screen = screenOf(package);
    int bound = 0, ticked = 0;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (r->text(ColBinding).isEmpty() || r->data(0, legacywin::RoleBound).toInt() != screen)
            continue;
        ++bound;
        ticked += r->checkState(0) == Qt::Checked ? 1 : 0;
    }
    // The box is ticked only when the package has at least one bound module and all of them are
    // ticked; an empty package leaves it unticked.
    packageModulesCheck->setChecked(bound > 0 && ticked == bound);
    packageModulesCheck->setText(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), package->text(0)));
}

void frmGPRS::setTick(QTreeWidgetItem *r, bool ticked)
{
    // The previous flag is saved and restored, so a nested call does not clear an outer one.
    // RoleTicked is updated too, so itemChanged later finds no tick change for this row.
    const bool was = m_settingChecks;
    m_settingChecks = true;
    r->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    r->setData(0, legacywin::RoleTicked, ticked);
    m_settingChecks = was;
}

void frmGPRS::setPackageTick(QTreeWidgetItem *package, bool ticked)
{
    // The flag is saved and restored the same way, so nested calls keep the outer value.
    const bool was = m_settingPackages;
    m_settingPackages = true;
    package->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    m_settingPackages = was;
}

void frmGPRS::packageTicked(QTreeWidgetItem *package)
{
    packageList->setCurrentItem(package);
    packageModulesCheck->setText(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), package->text(0)));
    const int screen = screenOf(package);
    // Ticking a package makes its screen current and gives every module bound to it the same tick.
    project().setCurrentScreen(screen);
    const bool ticked = package->checkState(0) == Qt::Checked;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (!r->text(ColBinding).isEmpty() && r->data(0, legacywin::RoleBound).toInt() == screen)
            setTick(r, ticked);
    }
    // While tickAllPackages runs, m_checkingAll skips this check so the all box is not changed
    // mid-loop. Otherwise the all box is ticked only when every package is.
    if (!m_checkingAll) {
        bool all = true;
        for (int k = 0; k < packageList->topLevelItemCount(); ++k)
            all = all && packageList->topLevelItem(k)->checkState(0) == Qt::Checked;
        allPackagesCheck->setChecked(all);
    }
}

void frmGPRS::tickAllPackages()
{
    // Each package is ticked and then handled as if the user had ticked it, so the last package
    // ends as the current screen.
    m_checkingAll = true;
    const bool ticked = allPackagesCheck->isChecked();
    for (int k = 0; k < packageList->topLevelItemCount(); ++k) {
        QTreeWidgetItem *package = packageList->topLevelItem(k);
        setPackageTick(package, ticked);
        packageTicked(package);
    }
    m_checkingAll = false;
}

void frmGPRS::tickPackageModules()
{
    const bool ticked = packageModulesCheck->isChecked();
    // With a single package, every module follows the box, including unbound and offline ones.
    const bool onePackage = packageList->topLevelItemCount() == 1;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        // With one package every module; otherwise the online modules bound
        // to the selected package.
        if (onePackage
            || (r->data(0, legacywin::RoleState).toInt() == int(LegacyState::Online) && !r->text(ColBinding).isEmpty()
                && r->data(0, legacywin::RoleBound).toInt() == project().currentScreen()))
            setTick(r, ticked);
    }
}

void frmGPRS::itemChanged(QTreeWidgetItem *r, int column)
{
    // Programmatic changes and changes to other columns are ignored.
    if (m_settingChecks || column != 0)
        return;
    const bool ticked = r->checkState(0) == Qt::Checked;
    if (r->data(0, legacywin::RoleTicked).toBool() == ticked)
        return; // a text change, not the tick
    r->setData(0, legacywin::RoleTicked, ticked);
    QTreeWidgetItem *pkg = packageList->currentItem();
    // Ticking a module while the current package is unticked needs exactly one ticked package,
    // which then becomes current. For example, with two ticked packages the tick is undone and a
    // message is shown.
    if (ticked && !(pkg && pkg->checkState(0) == Qt::Checked)) {
        QList<QTreeWidgetItem *> checkedPkgs;
        for (int i = 0; i < packageList->topLevelItemCount(); ++i)
            if (packageList->topLevelItem(i)->checkState(0) == Qt::Checked)
                checkedPkgs << packageList->topLevelItem(i);
        if (checkedPkgs.size() != 1) {
            setTick(r, false);
            legacywin::info(this, Text(txt::NoPackageChosen));
            return;
        }
        packageClicked(checkedPkgs.first());
    }
    if (ticked) {
        // A tick leads to the property check and binding; an untick unbinds the row and clears the
        // package-modules box.
        CheckValue(r);
    } else {
        bind(r, -1);
        r->setForeground(ColName, QColor(0, 0, 0));
        packageModulesCheck->setChecked(false);
    }
}

void frmGPRS::CheckValue(QTreeWidgetItem *r)
{
    // A non-zero sdmd binds to the current screen without comparing properties. Only the role and
    // the binding cell are set, not the package name.
    if (sdmd != 0) {
        r->setData(0, legacywin::RoleBound, int(project().currentScreen()));
        r->setText(ColBinding, QString::number(project().currentScreen()));
        return;
    }
    const ScreenRecord &s = project().currentScreenRecord();
    // If any cell from ColType to ColRows is empty, the module has no properties to compare and is
    // bound at once. This relies on those columns being contiguous.
    for (int k = ColType; k <= ColRows; ++k)
        if (r->text(k).isEmpty()) {
            bind(r, project().currentScreen());
            return;
        }
    QString m = Text(txt::PropertiesDiffer);
    bool differs = false;
    // Every mismatch appends a line, so one message lists all differences before the password
    // question.
    auto check = [&](bool d, const QString &label, const QString &mine, const QString &theirs) {
        if (d) {
            m += PropertyCheckLine(label, mine, theirs);
            differs = true;
        }
    };
    const QString model = ModelName(s.CurType, 0);
    // A module of unknown type passes the type check.
    check(r->text(ColType) != Text(txt::ModuleTypeUnknown) && r->text(ColType) != model, Text(txt::ModuleCardType),
        model, r->text(ColType));
    check(r->text(ColWidth) != QString::number(s.Width), Text(txt::ModuleWidth) + u':', QString::number(s.Width),
        r->text(ColWidth));
    check(r->text(ColHeight) != QString::number(s.Height), Text(txt::ModuleHeight) + u':', QString::number(s.Height),
        r->text(ColHeight));
    const QString oe = OptionTexts(s.CurType, 7, QString::number(s.LedOE));
    check(r->text(ColOE) != oe, Text(txt::ModuleOE) + u':', oe, r->text(ColOE));
    check(r->text(ColScan) != legacywin::scanText(s.LedSMFS), Text(txt::ModuleScanning) + u':', legacywin::scanText(s.LedSMFS),
        r->text(ColScan));
    const QString colours = OptionTexts(s.CurType, 2, QString::number(s.LedType));
    check(r->text(ColColours) != colours, Text(txt::ModuleColours) + u':', colours, r->text(ColColours));
    const QString rows = OptionTexts(s.CurType, 6, QString::number(s.LedH));
    check(r->text(ColRows) != rows, Text(txt::ModuleRowOrder) + u':', rows, r->text(ColRows));
    if (!differs) {
        bind(r, project().currentScreen());
        return;
    }
    legacywin::info(this, m + QStringLiteral("\n\n") + Text(txt::SecondPasswordToSend));
    // The module is bound only when the server confirms the second-level password.
    sPwd.clear();
    // Page 5 is the second-password page, since any page other than 0, 1 and 2 shows it. sPwd is
    // cleared first, so an empty value afterwards means a cancel or an empty entry.
    execPasswordDialog(5, sUser);
    if (sPwd.isEmpty()) {
        setTick(r, false);
        return;
    }
    r->setData(0, Qt::UserRole + 11, int(project().currentScreen())); // waits for the server's verdict
}

QList<QTreeWidgetItem *> frmGPRS::targetRows() const
{
    QList<QTreeWidgetItem *> out;
    // With a non-zero sdmd and no command, only the row at m_rowIdx is the target, and only if
    // that index is in range; otherwise the list is empty.
    if (sdmd != 0 && cmdType != 1) {
        if (m_rowIdx >= 0 && m_rowIdx < moduleList->topLevelItemCount())
            out << moduleList->topLevelItem(m_rowIdx);
        return out;
    }
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        // Only ticked rows are taken: for a command every ticked row, for an upload only rows
        // whose binding text names the current screen.
        if (r->checkState(0) != Qt::Checked)
            continue;
        // An empty binding is unbound: such a row takes part in commands only.
        if (cmdType == 1 || (!r->text(ColBinding).isEmpty() && ToInt(r->text(ColBinding)) == project().currentScreen()))
            out << r;
    }
    return out;
}

// ---- module management ---------------------------------------------------------------

bool frmGPRS::eventFilter(QObject *o, QEvent *e)
{
    // Shift+F1 on the module list reveals the delete button. Every event is still passed on to
    // QDialog.
    if (o == moduleList && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_F1 && k->modifiers() == Qt::ShiftModifier)
            cmdDel->show();
    }
    return QDialog::eventFilter(o, e);
}

void frmGPRS::cmdAdd_Click()
{
    QString number, name;
    // The callback fills number and name by reference; if they stay empty, nothing is added.
    auto *d = new frmInput(this, QString(), QString(), false, [&](const QString &n, const QString &m) {
        number = n;
        name = m;
    });
    d->exec();
    number = number.trimmed();
    if (number.isEmpty())
        return;
    // A bar is refused because the password packets of this window join their fields with it.
    if (number.contains(u'|')) {
        legacywin::info(this, Text(txt::AddNumberHasBar));
        return;
    }
    if (rowOf(number) >= 0) {
        legacywin::info(this, Text(txt::ModuleAlreadyAdded));
        return;
    }
    // The row is not added here: the number and the name (the number when no name is given) are
    // kept for the server's answer.
    m_addNumber = number;
    m_addName = name.isEmpty() ? number : name;
    send(direct::AddModulePacket(sUser, number));
}

void frmGPRS::cmdSave_Click()
{
    QTreeWidgetItem *r = moduleList->currentItem();
    if (!r)
        return;
    QString number, name;
    auto *d = new frmInput(this, r->data(0, legacywin::RoleNumber).toString(), r->text(ColName), true,
                           [&](const QString &n, const QString &m) {
                               number = n;
                               name = m;
                           });
    d->exec();
    // An empty number cancels the rename. The packet carries the row's stored number, not the
    // edited one, with the new name, which may be empty after trimming.
    if (number.trimmed().isEmpty())
        return;
    if (number.contains(u'|')) {
        legacywin::info(this, Text(txt::RenameNumberHasBar));
        return;
    }
    r->setText(ColName, name.trimmed());
    send(direct::RenameModulePacket(r->data(0, legacywin::RoleNumber).toString(), r->text(ColName)));
}

void frmGPRS::cmdDel_Click()
{
    QTreeWidgetItem *r = moduleList->currentItem();
    if (!r)
        return;
    // The delete code is a setting (same value as before), never logged.
    QString code = ReadIni(legacywin::kComm, QStringLiteral("DelCode"));
    if (code.isEmpty())
        code = QStringLiteral("31947275");
    // Wrong answers ask again; an empty answer cancels without sending anything.
    for (;;) {
        const QString answer = m_host.inputBox(Text(txt::RelayPasswordPrompt), QString());
        if (answer.isEmpty())
            return;
        if (answer == code)
            break;
        legacywin::info(this, Text(txt::RelayPasswordWrong));
    }
    // The server says nothing to a delete: the row goes when the refreshed
    // list no longer holds it.
    m_pendingDelete = r->data(0, legacywin::RoleNumber).toString();
    send(direct::DeleteModulePacket(m_pendingDelete));
    // The list is asked for again so the deleted row can disappear. This also clears the send
    // cells and ticks every package.
    cmdGet_Click();
}

void frmGPRS::cmdFind_Click()
{
    for (;;) {
        // The last search is offered as the default and kept even when empty. The first row whose
        // name or number contains the text is selected; with no match, a message is shown and the
        // prompt repeats.
        const QString answer = m_host.inputBox(Text(txt::FindModulePrompt), m_find);
        m_find = answer;
        if (answer.isEmpty())
            return;
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if (r->text(ColName).contains(answer) || r->data(0, legacywin::RoleNumber).toString().contains(answer)) {
                moduleList->setCurrentItem(r);
                moduleList->scrollToItem(r);
                return;
            }
        }
        legacywin::info(this, Text(txt::ModuleNotFound).replace(QLatin1String("@NUM"), answer));
    }
}

void frmGPRS::cmdDY_Click()
{
    for (int k = 0; k < packageList->topLevelItemCount(); ++k) {
        // The screen is parsed from the key as in screenOf.
        const int screen = ToInt(packageList->topLevelItem(k)->data(0, legacywin::RoleNumber).toString().mid(1));
        QStringList numbers;
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if (!r->text(ColBinding).isEmpty() && r->data(0, legacywin::RoleBound).toInt() == screen)
                numbers << r->data(0, legacywin::RoleNumber).toString();
        }
        // The screen is clamped, and each package's GPRSMK is rewritten with the numbers bound to
        // it; a package with none gets an empty list.
        ScreenRecord &s = project().screen(qBound(0, screen, ScreenCount - 1));
        s.GPRSMK = WithLegacyBinding(s.GPRSMK, numbers);
    }
    legacywin::info(this, Text(txt::BindingSaved));
}

bool frmGPRS::moduleChosen()
{
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        if (moduleList->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    legacywin::info(this, Text(txt::NoModuleChosen));
    return false;
}

} // namespace zx::relay
