#pragma once
// The screen-parameter window: the project's screens and, for the screen
// shown, its card model, link, module, size, scan options, name and card
// address. It edits working copies only (the project model's screen edit and
// EditSettings); the save commits them, applies the screen list to the
// project tree, sends the parameters to the card and writes LedCfg.ini.
#include "config/MainAccess.h"
#include "project/ProjectModel.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QUdpSocket;

class Frmst : public QDialog {
    Q_OBJECT
public:
    explicit Frmst(zx::config::MainAccess &main, QWidget *parent = nullptr);
    ~Frmst() override;
    void setVisible(bool visible) override;

    // ---- controls --------------------------------------------------------
    QListWidget *screenList = nullptr;
    QTabWidget *SSTab1 = nullptr;
    // The parameter lists (object names "cmb0" to "cmb13", in this order).
    QComboBox *modelList = nullptr, *linkList = nullptr, *portList = nullptr, *baudList = nullptr;
    QComboBox *manualWidthList = nullptr, *manualHeightList = nullptr; // the size typed in, manual set-up
    QComboBox *colourList = nullptr, *pixelList = nullptr, *dataFlowList = nullptr, *dataPolarityList = nullptr,
              *rowOrderList = nullptr, *oePolarityList = nullptr, *memoryList = nullptr, *dotFrequencyList = nullptr;
    QComboBox *cmbMK = nullptr, *cmbW = nullptr, *cmbH = nullptr;
    QLabel *lvW = nullptr, *lvH = nullptr, *lPro = nullptr, *lbSerch = nullptr, *lU = nullptr, *addressLabel = nullptr;
    // Names the screen size and the card when the card cannot drive that size
    // in the chosen scanning (hidden otherwise).
    QLabel *sizeWarning = nullptr;
    QGroupBox *fAuto = nullptr, *fSet = nullptr;
    QGroupBox *serialFrame = nullptr, *frameIP = nullptr, *fGPRS = nullptr, *fGPRSA = nullptr, *frameU = nullptr,
              *wifiFrame = nullptr, *baudLockFrame = nullptr, *DipFrame = nullptr;
    QLineEdit *txtIP = nullptr, *txtGIP = nullptr, *txtGPort = nullptr, *txtName = nullptr, *txtAddr = nullptr;
    QRadioButton *oE = nullptr, *oI = nullptr;
    QCheckBox *showMessagesCheck = nullptr, *directConnectCheck = nullptr, *autoUpdateCheck = nullptr;
    QVector<QLabel *> dipSwitches; // 0..5 address bits 5..0, 7 OE
    QPushButton *exitButton = nullptr, *saveButton = nullptr, *findPortsButton = nullptr, *readBackButton = nullptr,
                *newScreenButton = nullptr, *deleteScreenButton = nullptr, *networkSearchButton = nullptr,
                *dotFrequencyButton = nullptr, *quickSettingsButton = nullptr, *cmdCBR = nullptr, *cmdUnlock = nullptr;
    QVector<QPushButton *> modemSetupButtons;
    // Captions and frames the window only labels.
    QLabel *screenListLabel = nullptr, *modemLabel = nullptr, *widthLabel = nullptr, *heightLabel = nullptr,
           *screenNameLabel = nullptr, *screenAddressLabel = nullptr, *serverLabel = nullptr,
           *serverPortLabel = nullptr, *dipDiagramLabel = nullptr;
    // The caption of each parameter list (object names "lCap0" to "lCap13").
    QLabel *modelCaption = nullptr, *linkCaption = nullptr, *portCaption = nullptr, *baudCaption = nullptr,
           *manualWidthCaption = nullptr, *manualHeightCaption = nullptr, *colourCaption = nullptr,
           *pixelCaption = nullptr, *dataFlowCaption = nullptr, *dataPolarityCaption = nullptr,
           *rowOrderCaption = nullptr, *oePolarityCaption = nullptr, *memoryCaption = nullptr,
           *dotFrequencyCaption = nullptr;
    QGroupBox *hardwareFrame = nullptr, *screenFrame = nullptr, *descriptionFrame = nullptr, *optionsFrame = nullptr,
              *advancedFrame = nullptr, *screenIdFrame = nullptr;
    // Sensor options the card reports; shown, never changed by the user.
    QCheckBox *temperatureCheck = nullptr, *humidityCheck = nullptr, *noiseCheck = nullptr, *dynamicCheck = nullptr;
    QUdpSocket *sck = nullptr;
    QTimer *Tnet = nullptr;

    // ---- state -------------------------------------------------------------
    bool Opening = false;
    bool ScreenLoaded = false;
    QString ComPortList;
    QString CapabilityText;
    qint64 ReplyStart = 0;
    bool ReplyDone = false;

    // ---- window ------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    // True while an operation runs (the hourglass); exit and close are refused.
    bool Busy() const { return m_busy > 0; }

    // ---- handlers ----------------------------------------------------------
    void lv_ItemClick(QListWidgetItem *item);
    void newScreen();
    void deleteScreen();
    void exitWindow();
    // Checks the boxes and the card, applies the screen list to the tree,
    // commits the working copies, sends the parameters and writes LedCfg.ini.
    void save();
    void listSerialPorts();
    // Lists the serial ports, looks for the card on them and shows the port it
    // is on (or the first port); port and baud stay 0 when no card answered.
    void findCardOnPorts(qint16 &port, qint32 &baud);
    void readBack();
    void searchNetwork();
    void changeDotFrequency();
    void setUpModem(); // the GPRS module
    void quickSettings();
    void cmdCBR_Click();    // repair communication
    void cmdUnlock_Click(); // lock or unlock the baud
    void chooseModel();
    void chooseLink();
    void chooseOePolarity(); // the DIP switch OE follows
    void cmbMK_Click();
    void cmbW_Change();
    void cmbH_Change();
    void cmbW_Click();
    void cmbH_Click();
    void cmbW_LostFocus();
    void cmbH_LostFocus();
    void showSizeWarning();
    void oE_Click();
    void oI_Click();
    void chooseDirectConnect();
    void fGPRS_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void txtName_KeyUp();
    void txtAddr_Change();
    void sck_DataArrival();
    void Tnet_Timer();

    // ---- record and window -------------------------------------------------------
    void SetCurSX();
    void ShowLinkSettings();
    void ReadProfile();
    void SetProMsg();
    void SearchSerialCard();
    qint16 SelectedScanning();
    QString LinkTypeNames();
    void SetScrStyle(const QByteArray &reply);
    void SetScrPro(const QByteArray &reply);
    // The short parameter frame over the working record's link: -1 sent or
    // nothing to send there (relay, wide-area network, USB disk), 0 failed.
    qint16 SendScreenParams(qint16 ask);

    // Sets a list's selection by its text and runs the list's handler, as a
    // choice of the user does. False when no entry has that text.
    bool setListText(QComboBox *box, const QString &text);
    bool setListIndex(QComboBox *box, int index);
    // Writes the text of a count box and runs its change handling.
    void setCountText(QComboBox *box, const QString &text);

    // Local UDP port of the read-back socket ([Comm] ReadBackPort, 25686
    // when not set; tests use 0).
    static quint16 readBackPort();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The layout (Frmst_layout.cpp): one builder for each group box.
    void build();
    void createLists();
    QGroupBox *buildHardwareFrame(QWidget *tab);
    QGroupBox *buildScreenFrame(QWidget *tab);
    QGroupBox *buildDescriptionFrame(QWidget *tab);
    QGroupBox *buildAdvancedFrame(QWidget *tab);
    QGroupBox *buildScreenIdFrame(QWidget *tab);
    QGroupBox *buildOptionsFrame(QWidget *tab);
    QGroupBox *buildBaudLockFrame(QWidget *tab);
    void nameControls();
    void connectControls();
    void setCaptions();
    void modelChange();
    void linkChange();
    // The network page's mode buttons, direct-connection tick and address
    // caption for the record's network mode.
    void showNetworkMode(const zx::ScreenRecord &r);
    void setBusy(bool on);
    void selectFirstScreenInTree();
    void storeCardSize(zx::ScreenRecord &r);
    void fillCount(QComboBox *box, int max);
    int moduleWidth() const;
    int moduleHeight() const;
    void adjustCountList(QComboBox *box, int count);
    void showDip(int index, bool set);
    bool validateBoxes();
    // The shown screen's size is beyond what its card drives in the chosen
    // scanning (a card without limits drives any size).
    bool sizeBeyondCard();
    // A text naming that size (%1) and the card model (%2).
    QString sizeBeyondCardText(int textId);
    // The steps of the save, in their order.
    void prepareSave();
    bool checkSerialCard(const zx::ScreenRecord &r, bool &cardFound);
    bool confirmSizeForCard();
    bool checkNetworkAddress(const zx::ScreenRecord &r);
    int screenChanges(QString &changes, QVector<int> &changed);
    bool applyScreenChanges();
    void switchCardBaud(const zx::ScreenRecord &r);
    void nameScreensInTree();
    void storeSettings();
    void countScreenContents();
    void showSavedScreen();
    void adaptMainWindowToModel();
    void applyScreenList(const QVector<int> &changed);
    void writeConfig();
    bool networkSelected() const;
    void closeSocket();

    // The shown screen of the screen edit, and the same screen of the project.
    zx::ScreenRecord &rec();
    zx::ScreenRecord &live();

    zx::config::MainAccess &m_main;
    zx::ProjectModel &m_project;
    int m_busy = 0;
    bool m_modelLocked = false;
    bool m_activated = false;
    QString m_queried; // address the network read-back asked ("" after a broadcast until one answered)
    bool m_broadcastQuery = false;
};

namespace zx::config {
// The question of the save before programs are dropped; tests read it.
QString ChangeQuestion(const QString &changes);
} // namespace zx::config
