// The send command: checks, then the delivery of one screen or of all.
#include "ui/main/ProjectSend.h"

#include "app/globals.h"
#include "app/StatusView.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "comm/clsSetting.h"
#include "compiler/Compiler.h"
#include "platform/clock.h"
#include "project/ModelServices.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"
#include "ui/main/UserNotices.h"

#include <QScopedValueRollback>

namespace zx {

ProjectSend::ProjectSend(ProjectModel &model, CompilerHost &compiler, Host &host, StatusView &status)
    : deliver([this](const QString &name) { return SendNewData(m_model, m_entry, name); }), m_model(model), m_compiler(compiler),
      m_entry(compiler), m_host(host), m_status(status)
{
}

bool ProjectSend::run()
{
    if (m_running)
        return false;
    const QScopedValueRollback<bool> running(m_running, true);
    ProjectModel &model = m_model;
    const qint16 saved = model.currentScreen();
    // A refusal has told the user in its box; the status bar then goes back
    // to idle instead of keeping the "checking" text of the pre-send check.
    auto refused = [this] {
        m_status.showStatus(Text(txt::StatusIdle), QStringLiteral("b"));
        return false;
    };
    m_host.markOverlaps();
    for (int i = 1; i < model.areas.size(); ++i) {
        ucLed *a = model.area(i);
        if (!a || a->tColor != 1)
            continue;
        TreeNode *holder = nullptr;
        for (TreeNode *n : model.tree->Nodes())
            if (zx::model::KeyStarts(n, u'c') && model.areasOf(n).contains(i)) {
                holder = n;
                break;
            }
        if (!holder)
            continue;
        m_model.select(holder);
        m_host.notices().message(Text(txt::MessagesOverlap));
        return refused();
    }
    const std::optional<qint32> need = CountMem(m_compiler, -1);
    const double rom = Capabilities().GetRomSize(model.currentScreenRecord().CurType);
    if (need && double(*need) > rom * 1048576.0) {
        IsSending = 0;
        QString t = Text(txt::OutOfCardMemory);
        t.replace(QStringLiteral("@C"), QString::number(model.currentScreen()));
        t.replace(QStringLiteral("@M"), QString::number(rom));
        m_host.notices().message(t);
        return refused();
    }
    m_host.stopPreview();
    model.setCurrentScreen(saved);
    if (CheckProgram(m_compiler) == -1)
        return refused();
    m_host.cover(true);
    log.clear();
    // A delivery that failed or ended unconfirmed has put its red status
    // text up; it stays until the next command instead of the idle text.
    // In the all-screens mode a later screen's own status must not hide the
    // failure of an earlier one: the text of the last troubled delivery is kept.
    // The red texts of the troubled deliveries are told once more in one
    // warning box at the end of the send, a line for each such screen in
    // the order they were sent, then the screens that did get their program.
    bool troubled = false;
    QString troubledText;
    QStringList failures;
    QString sent;
    auto one = [&] {
        const QString name = model.currentScreenRecord().CtrName;
        log << name;
        const Delivery d = deliver(name);
        lastDelivery = d;
        if (d == Delivery::Failed || d == Delivery::Unconfirmed) {
            troubled = true;
            troubledText = m_status.statusShown();
            failures << troubledText;
        } else if (d == Delivery::Sent || d == Delivery::Confirmed) {
            sent += QStringLiteral("【") + name + QStringLiteral("】");
        }
    };
    if (Settings.SendMode == 0) {
        one();
    } else if (Settings.SendMode == 1) {
        for (int n = 0; n < ScreenCount; ++n) {
            if (model.screen(n).InUse != 1)
                continue;
            model.setCurrentScreen(n);
            one();
            clock::sleep(500);
        }
        model.setCurrentScreen(saved);
    }
    m_model.select(model.tree->Count() > 1 ? model.tree->Item(2) : model.tree->Item(1));
    m_host.cover(false);
    if (troubled) {
        m_status.showStatus(troubledText, QStringLiteral("R"));
        QString told = Text(ptext::SendFailed) + QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
        if (!sent.isEmpty())
            told += QLatin1Char('\n') + Text(ptext::ScreensSent).arg(sent);
        m_host.notices().box(told, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    return true;
}

} // namespace zx
