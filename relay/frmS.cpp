/*
 * The send-progress window counts the checked entries at construction (module rows in adaptive
 * mode, packages otherwise) and starts a 100 ms timer whose first tick calls NextScr. NextScr
 * scans forward from nNextRow to the next checked entry, updates the captions and hands the entry
 * to the driver, which calls NextScr again once the outcome is known. Finishing, cancelling and
 * closing all set fsck to -1, so later ticks and calls do nothing. ended tells the driver once,
 * guarded by m_ended.
 */
#include "relay/frmS.h"

#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/objectnames.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zx::relay {

frmS::frmS(ProgressDriver *driver, int which, QWidget *owner) : QDialog(owner), fsck(which), m_driver(driver)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The close button is removed, so the user leaves through Cancel or through reject, which does
    // the same.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    setWindowTitle(Text(txt::SendStepsCaption));
    waitingLabel = new QLabel(Text(txt::SendStepsWaiting), this);
    waitingLabel->setWordWrap(true);
    totalLabel = new QLabel(Text(txt::SendStepsTotal), this);
    remainingLabel = new QLabel(Text(txt::SendStepsRemaining), this);
    lTime = new QLabel(this);
    cmdNext = new QPushButton(Text(txt::SendStepsNext), this);
    // The Next button is created hidden and is never added to the layout.
    cmdNext->setVisible(false);
    cmdCancel = new QPushButton(Text(txt::SendStepsCancel), this);
    auto *l = new QVBoxLayout(this);
    l->addWidget(waitingLabel);
    l->addWidget(totalLabel);
    auto *row = new QHBoxLayout;
    row->addWidget(remainingLabel);
    row->addWidget(lTime);
    row->addStretch(1);
    l->addLayout(row);
    l->addWidget(cmdCancel, 0, Qt::AlignRight);
    zx::setObjectNames({{waitingLabel, "Label1"}, {remainingLabel, "Label2"}, {totalLabel, "Label3"}});
    connect(cmdCancel, &QPushButton::clicked, this, &frmS::cmdCancel_Click);

    const bool adaptive = m_driver->adaptiveMode();
    if (adaptive) {
        for (int i = 0; i < m_driver->moduleRowCount(); ++i)
            nTotal += m_driver->moduleChecked(i) ? 1 : 0;
    } else {
        for (int p = 0; p < m_driver->packageCount(); ++p)
            nTotal += m_driver->packageChecked(p) ? 1 : 0;
    }
    countdownTimer = new QTimer(this);
    countdownTimer->setObjectName(QStringLiteral("t"));
    countdownTimer->setInterval(100);
    connect(countdownTimer, &QTimer::timeout, this, &frmS::countdownTick);
    countdownTimer->start();
    // The first caption shows the first checked package's name, in either mode.
    QString first;
    for (int p = 0; p < m_driver->packageCount(); ++p)
        if (m_driver->packageChecked(p)) {
            first = m_driver->packageText(p);
            break;
        }
    SetLBCaption(1, nTotal, first);
}

void frmS::Start(QPointer<frmS> &slot, ProgressDriver *driver, int which, QWidget *owner)
{
    // The old window's closeEvent stops its timer and calls its own ended.
    if (slot)
        slot->close();
    slot = new frmS(driver, which, owner);
    slot->setWindowModality(Qt::WindowModal);
    slot->show();
}

void frmS::SetLBCaption(int n, int m, const QString &s)
{
    waitingLabel->setText(Text(txt::SendStepsWaiting).replace(QLatin1String("@N"), s));
    totalLabel->setText(Text(txt::SendStepsTotal)
                            .replace(QLatin1String("@N"), QString::number(n) + QLatin1Char('/') + QString::number(m)));
}

bool frmS::HasData(int package) const
{
    // Only a real binding counts: an unbound module belongs to no package.
    const int screen = m_driver->packageScreen(package);
    // The check against zero keeps unbound rows (-1) from matching a package whose screen is also
    // -1.
    for (int i = 0; i < m_driver->moduleRowCount(); ++i)
        if (m_driver->moduleChecked(i) && m_driver->moduleScreen(i) >= 0 && m_driver->moduleScreen(i) == screen)
            return true;
    return false;
}

void frmS::countdownTick()
{
    if (fsck == -1)
        return;
    // Ten ticks of 100 ms make one second. For example, from 09:59 ten ticks give 09:58, and at
    // 09:00 the next second gives 08:59.
    if (++nTick >= 10) {
        nTick = 0;
        if (nSec > 0) {
            --nSec;
        } else {
            nSec = 59;
            --nMin;
        }
    }
    lTime->setText(QStringLiteral("%1:%2").arg(nMin, 2, 10, QLatin1Char('0')).arg(nSec, 2, 10, QLatin1Char('0')));
    // Reaching 00:00 ends the run.
    if (nTick == 0 && nSec == 0 && nMin == 0) {
        finish();
        return;
    }
    // The first entry starts on the first tick, after the window is shown.
    if (!bStarted) {
        bStarted = true;
        NextScr();
    }
}

void frmS::NextScr()
{
    if (fsck == -1)
        return;
    if (m_driver->adaptiveMode()) {
        for (int r = nNextRow; r < m_driver->moduleRowCount(); ++r) {
            if (!m_driver->moduleChecked(r))
                continue;
            SetLBCaption(nSent + 1, nTotal, m_driver->moduleText(r));
            ++nSent;
            // nNextRow moves past this row before the driver is called, because the driver can
            // call NextScr back at once, for example when MakeAndSend fails.
            nNextRow = r + 1;
            m_driver->sendModule(r);
            return;
        }
    } else {
        for (int p = nNextRow; p < m_driver->packageCount(); ++p) {
            if (!m_driver->packageChecked(p) || !HasData(p))
                continue;
            SetLBCaption(nSent + 1, nTotal, m_driver->packageText(p));
            nNextRow = p + 1;
            ++nSent;
            m_driver->sendPackage(p);
            return;
        }
    }
    // No entry is left, so the window closes.
    finish();
}

void frmS::cmdCancel_Click()
{
    if (fsck == -1)
        return;
    m_driver->sendingCancelled();
    finish();
}

void frmS::finish()
{
    fsck = -1;
    countdownTimer->stop();
    done(QDialog::Rejected);
    // The m_ended guard makes the driver hear of the end only once, whether finish or closeEvent
    // gets there first.
    ended();
}

void frmS::ended()
{
    if (m_ended)
        return;
    m_ended = true;
    m_driver->sendingEnded();
}

// Escape goes through cancel, so the driver is told of it.
void frmS::reject() { cmdCancel_Click(); }

void frmS::closeEvent(QCloseEvent *e)
{
    // Closing the window directly stops the countdown and ends the run without calling
    // sendingCancelled.
    fsck = -1;
    countdownTimer->stop();
    e->accept();
    ended();
}

} // namespace zx::relay
