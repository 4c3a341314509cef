#pragma once
// The splash window shown while the settings file and the main window load.
// Its labels take their look from keys of section Comm of LedCfg.ini
// (verFntN/S/B, verCap, verV, lbMV, lbNMV, ProgFntN/S/B, ProgCap, ProgV) and
// its picture from logo.jpg in the program folder; anything absent or
// unusable leaves the built-in look.
#include <QLabel>
#include <QWidget>

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // The built-in company caption.
    static QString companyCaption();
    // "Version 3.1.1097" for this release.
    static QString versionCaption();

    QLabel *Image1 = nullptr;
    QLabel *lbl = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lbMsg = nullptr;

    // True when logo.jpg replaced the built-in picture.
    bool logoLoaded() const { return m_logo; }

private:
    void Form_Load();
    bool m_logo = false;
};
