#pragma once
// Stand-ins for the main window's side of the card routines (comm::CommUi):
// a recorder of what the user would be shown with scripted answers, one that
// passes every call on to another (tests override a single call of the main
// window's), and a scope that registers one and puts the previous one back;
// and one for the adapter choice (comm::AdapterChooser).
#include "comm/commhost.h"
#include "comm/mdlSocketAPI.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace zxpeer {

// The next of the folder dialog's scripted answers, "" when none is left.
inline QString takeFolder(std::deque<QString> &folders)
{
    if (folders.empty())
        return QString();
    QString f = folders.front();
    folders.pop_front();
    return f;
}

class RecordingCommUi : public zx::comm::CommUi, public zx::StatusView {
public:
    QStringList messages;                   // message boxes
    QStringList questions;                  // question boxes
    std::deque<zx::MsgResult> answers;      // next answers of question boxes (default No)
    QStringList statuses;                   // status-bar texts
    QStringList statusCodes;                // their colour codes
    std::deque<QString> folders;            // next answers of the folder dialog ("" when none is left)
    QList<double> progressValues;
    int progressHidden = 0;
    int timeWindows = 0;
    QList<QPair<bool, qint16>> relayWindows;
    bool grouped = true, adaptive = false, adaptiveAllowed = false;
    QString wifiFile;
    QList<bool> upgradeShown;
    QList<int> upgradePercents;
    QStringList upgradeLabels;
    // Called after a message, a status text or a progress value is recorded.
    std::function<void(const QString &text)> onMessage;
    std::function<void(const QString &text, const QString &code)> onStatus;
    std::function<void(double percent)> onProgress;

    zx::StatusView &status() override { return *this; }
    // The boxes of the status view: an OK box is a message, any other a question.
    zx::MsgResult box(const QString &text, zx::MsgIcon icon, zx::MsgButtons buttons) override
    {
        if (buttons == zx::MsgButtons::Ok) {
            message(text, icon);
            return zx::MsgResult::Ok;
        }
        return question(text, buttons);
    }
    virtual void message(const QString &text, zx::MsgIcon)
    {
        messages << text;
        if (onMessage)
            onMessage(text);
    }
    virtual zx::MsgResult question(const QString &text, zx::MsgButtons)
    {
        questions << text;
        if (answers.empty())
            return zx::MsgResult::No;
        const zx::MsgResult a = answers.front();
        answers.pop_front();
        return a;
    }
    void showStatus(const QString &text, const QString &code) override
    {
        statuses << text;
        statusCodes << code;
        if (onStatus)
            onStatus(text, code);
    }
    QString statusShown() const override { return statuses.isEmpty() ? QString() : statuses.last(); }
    void progress(double percent, bool) override
    {
        progressValues << percent;
        if (onProgress)
            onProgress(percent);
    }
    void hideProgress() override { ++progressHidden; }
    QString browseFolder(const QString &) override
    {
        return takeFolder(folders);
    }
    void showTimeWindow() override { ++timeWindows; }
    void showRelayWindow(bool clientLibrary, qint16 sdmd) override { relayWindows.append({clientLibrary, sdmd}); }
    bool relayGrouped() override { return grouped; }
    bool relayAdaptive() override { return adaptive; }
    bool canAdaptive() override { return adaptiveAllowed; }
    QString wifiUpdateFile() override { return wifiFile; }
    void upgradeWindow(bool shown) override { upgradeShown << shown; }
    void upgradeProgress(int percent) override { upgradePercents << percent; }
    void upgradeLabel(const QString &label) override { upgradeLabels << label; }
};

class ForwardingCommUi : public zx::comm::CommUi {
public:
    explicit ForwardingCommUi(zx::comm::CommUi &inner) : m_inner(inner) {}

    zx::StatusView &status() override { return m_inner.status(); }
    QString browseFolder(const QString &title) override { return m_inner.browseFolder(title); }
    void showTimeWindow() override { m_inner.showTimeWindow(); }
    void showRelayWindow(bool clientLibrary, qint16 sdmd) override { m_inner.showRelayWindow(clientLibrary, sdmd); }
    bool relayGrouped() override { return m_inner.relayGrouped(); }
    bool relayAdaptive() override { return m_inner.relayAdaptive(); }
    bool canAdaptive() override { return m_inner.canAdaptive(); }
    QString wifiUpdateFile() override { return m_inner.wifiUpdateFile(); }
    void upgradeWindow(bool shown) override { m_inner.upgradeWindow(shown); }
    void upgradeProgress(int percent) override { m_inner.upgradeProgress(percent); }
    void upgradeLabel(const QString &label) override { m_inner.upgradeLabel(label); }

private:
    zx::comm::CommUi &m_inner;
};

// Answers the adapter choice with the function it is made with (the table
// in, the chosen entry out).
class AdapterChooserStandIn : public zx::comm::AdapterChooser {
public:
    explicit AdapterChooserStandIn(std::function<QString(const QString &table)> answer) : m_answer(std::move(answer)) {}
    QString choose(const QString &table) override { return m_answer(table); }

private:
    std::function<QString(const QString &)> m_answer;
};

// Registers `ui` for its lifetime; the one registered before comes back after.
class CommUiScope {
public:
    explicit CommUiScope(zx::comm::CommUi &ui) : m_previous(&zx::comm::commUi()) { zx::comm::setCommUi(&ui); }
    ~CommUiScope() { zx::comm::setCommUi(m_previous); }
    CommUiScope(const CommUiScope &) = delete;
    CommUiScope &operator=(const CommUiScope &) = delete;

private:
    zx::comm::CommUi *m_previous;
};

} // namespace zxpeer
