// Package checks of the relay send window: checking a package checks its
// modules, the two select-all boxes, and the package remark.
#include "relay/frmGPRSN.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/ansi.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace zx::relay {

// The package's screen index is kept in UserRole. The package becomes the current screen, and
// every module bound to that screen is checked or unchecked to match the package. The select-all
// box is then recomputed unless the call came from tickAllPackages.
void frmGPRSN::packageTicked(QTreeWidgetItem *package)
{
    if (!package)
        return;
    const int n = package->data(0, Qt::UserRole).toInt();
    {
        // The blocker keeps setCurrentItem from firing the package list's own selection handlers.
        const QSignalBlocker quiet(packageList);
        packageList->setCurrentItem(package);
    }
    packageModulesCheck->setText(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), package->text(0)));
    project().setCurrentScreen(n);
    const bool on = package->checkState(0) == Qt::Checked;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->row(i).boundScreen == n && model->row(i).checked != on)
            model->update(i, [&](ModuleRow &r) { r.checked = on; });
    if (m_inCheckUpdate)
        return;
    bool all = true;
    for (int p = 0; p < packageList->topLevelItemCount(); ++p)
        all = all && packageList->topLevelItem(p)->checkState(0) == Qt::Checked;
    // The guard makes the checkbox's own toggled handler, tickAllPackages, return at once instead
    // of ticking every package again.
    m_inCheckUpdate = true;
    allPackagesCheck->setChecked(all);
    m_inCheckUpdate = false;
}

void frmGPRSN::tickAllPackages()
{
    if (m_inCheckUpdate)
        return;
    const Qt::CheckState state = allPackagesCheck->isChecked() ? Qt::Checked : Qt::Unchecked;
    // Each package's check state is set with the list's signals blocked, and packageTicked is then
    // called directly. That way each package is handled exactly once.
    m_inCheckUpdate = true; // the packages' own handling leaves allPackagesCheck alone
    for (int p = 0; p < packageList->topLevelItemCount(); ++p) {
        QTreeWidgetItem *it = packageList->topLevelItem(p);
        {
            const QSignalBlocker quiet(packageList);
            it->setCheckState(0, state);
        }
        packageTicked(it);
    }
    m_inCheckUpdate = false;
}

void frmGPRSN::tickPackageModules()
{
    if (m_inCheckUpdate)
        return;
    const bool on = packageModulesCheck->isChecked();
    // With a single package, every module is bound to its screen. The package name is set when
    // checking and cleared when unchecking.
    if (packageList->topLevelItemCount() == 1) {
        // The only package: every module is bound to it.
        QTreeWidgetItem *only = packageList->topLevelItem(0);
        const int n = only->data(0, Qt::UserRole).toInt();
        for (int i = 0; i < model->rowCount(); ++i)
            model->update(i, [&](ModuleRow &r) {
                r.checked = on;
                r.boundScreen = n;
                r.packageName = on ? only->text(0) : QString();
            });
        return;
    }
    // With several packages, only modules bound to the current screen follow the box.
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->row(i).boundScreen == project().currentScreen())
            model->update(i, [&](ModuleRow &r) { r.checked = on; });
}

void frmGPRSN::cmdRmk_Click()
{
    if (!packageList->currentItem()) {
        relayInfo(this, Text(txt::NoPackageForRemark));
        return;
    }
    ProjectModel &project = this->project();
    const int screen = project.currentScreen();
    // An empty answer cancels. The limit counts encoded bytes, not characters, and an answer over
    // kRemarkLimit is asked again with no message.
    for (;;) {
        const QString answer = m_host.inputBox(Text(txt::RemarkPrompt), project.remark(screen));
        if (answer.isEmpty())
            return;
        if (zx::ansi::byteLength(answer) <= kRemarkLimit) {
            project.setRemark(screen, answer);
            return;
        }
    }
}

} // namespace zx::relay
