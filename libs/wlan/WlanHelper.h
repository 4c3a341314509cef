#pragma once
// The object of the WlanHelper class and the QObject through which
// NetworkManager's device notifications reach it on its own thread.
#include "libs/wlan/IWlanHelper.h"
#include "libs/wlan/NmClient.h"
#include "platform/com/server.h"

#include <QDBusMessage>
#include <QObject>

namespace zx::wlan {

class CWlanHelper;

// Lives on the thread that created the helper; D-Bus signals are delivered to
// it there, so the helper's state is only ever touched on that one thread.
class WlanNotifier : public QObject {
    Q_OBJECT
public:
    explicit WlanNotifier(CWlanHelper *owner) : m_owner(owner) {}
    ~WlanNotifier() override;
    CWlanHelper *m_owner;
    bool m_delivering = false;
    bool m_holdsModule = false; // a deferred delete keeps the library loaded

public Q_SLOTS:
    void deviceStateChanged(uint newState, uint oldState, uint reason, const QDBusMessage &msg);
};

} // namespace zx::wlan
