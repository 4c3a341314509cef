#pragma once
// Card capabilities read from the capability file of the current language
// (Scanning0.ini for language slot 0, Scanning1.ini otherwise): scan modes,
// module and maximum sizes, memory, link types, scan clock and firmware.
#include <QString>
#include <QStringList>
#include <memory>

class clsSetting {
public:
    clsSetting();
    virtual ~clsSetting();

    qint16 Colors() const { return m_colors; }
    qint16 oE() const { return m_oe; }
    qint16 Polarity() const { return m_polarity; }
    qint16 PerW() const { return m_perW; }
    qint16 perH() const { return m_perH; }
    qint16 CurType() const { return m_type; }
    qint16 Scanning() const { return m_scanning; }

    QStringList GetAllScanning();
    QStringList GetSupportScanning(qint16 code = -1);
    QString GetAreaDesc();
    bool SetControllerType(qint16 code);
    bool SetScanning(qint16 scanning);
    qint16 GetMaxW(qint32 height);
    qint16 GetMaxH(qint32 width);
    qint16 GetVer() const;
    QString GetRomFile() const { return m_romFile; }
    bool AutoUpdate() const { return m_autoUpdate; }
    QString GetUpdateDesc() const { return m_desc; }
    bool NeedUpdate(qint16 high, qint16 low);
    void GetRomDetail(qint16 code, qint16 scanning, QString &file, bool &autoUpdate, double &version, QString &desc);
    QString GetAllCommMode();
    bool IsARM(qint16 code);
    // An ARM card is one whose memory (GetRomSize) rounds to more than 1 MB.
    static bool IsARMSize(double romMB);
    // Memory of the card in megabytes; 0 when missing.
    double GetRomSize(qint16 code);
    qint16 GetFrequency();
    QString GetCurrentWH(qint32 width, qint32 height);
    QString GetScanningText(qint16 code = -1, qint16 scanning = -1);
    QString GetScanningTextByScan(qint16 scanning);
    static QString ClearString(const QString &text);

    // Writes the shipped capability files into the program folder when missing.
    static void InstallFiles();

private:
    QString ScanningIniPath() const;
    QString ReadScanningIni(const QString &section, const QString &key) const;
    QString card(qint16 code, const QString &key) const;

    qint16 m_type = 83;
    qint16 m_scanning = 1;
    qint16 m_colors = 0, m_oe = 0, m_polarity = 0, m_perW = 0, m_perH = 0;
    QString m_romFile;
    double m_version = 0;
    bool m_autoUpdate = false;
    QString m_desc;
};

namespace zx {
// The capability object of the program (empty until first use or start-up).
extern std::unique_ptr<clsSetting> CardSetting;
// The one capability object, created on first use.
clsSetting &Capabilities();
} // namespace zx
