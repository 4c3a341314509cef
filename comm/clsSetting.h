#pragma once
// Card capabilities read from Scanning0.ini / Scanning1.ini.
#include <QString>

class clsSetting {
public:
    clsSetting();
    virtual ~clsSetting();
    qint16 CurType() const { return m_type; }
    qint16 Scanning() const { return m_scanning; }

    // Memory of the card in megabytes (key ROMSize of section "Controller<code>").
    double GetRomSize(qint16 code);

private:
    qint16 m_type = 83;
    qint16 m_scanning = 1;
};
