// The layout of the screen-parameter window: its controls, their group
// boxes on the three tabs, their object names, their captions and the
// connections of the user's actions to the window's handlers.
#include "config/Frmst.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/errorlog.h"
#include "platform/objectnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace zx;

// Puts the screen list in column 0 and the tab widget beside it, with the button row underneath.
// Every caption and tab text is left empty here; setCaptions fills them in later. createLists runs
// before the frame builders, and nameControls and connectControls run last, because each step uses
// pointers that the step before it set.
void Frmst::build()
{
    auto *grid = new QGridLayout(this);
    screenListLabel = new QLabel(this);
    screenList = new QListWidget(this);
    screenList->setMinimumWidth(150);
    grid->addWidget(screenListLabel, 0, 0);
    grid->addWidget(screenList, 1, 0);
    SSTab1 = new QTabWidget(this);
    // The tab widget spans rows 0–1, so it sits beside both the list caption and the list.
    grid->addWidget(SSTab1, 0, 1, 2, 1);
    // The frame builders place combo boxes that this call creates, so it has to come first.
    createLists();

    // Tab 0: hardware, screen parameters, description.
    auto *tab0 = new QWidget;
    // Each tab page is created without a parent; addTab makes the tab widget its owner.
    auto *t0 = new QGridLayout(tab0);
    t0->addWidget(buildHardwareFrame(tab0), 0, 0);
    t0->addWidget(buildScreenFrame(tab0), 0, 1);
    t0->addWidget(buildDescriptionFrame(tab0), 1, 0, 1, 2);
    SSTab1->addTab(tab0, QString());

    // Tab 1: advanced, screen, options, baud lock.
    auto *tab1 = new QWidget;
    auto *t1 = new QGridLayout(tab1);
    // The advanced frame takes rows 0–1 of column 0. The screen-ID and options frames stack in
    // column 1, and the baud-lock frame goes under the advanced frame in row 2.
    t1->addWidget(buildAdvancedFrame(tab1), 0, 0, 2, 1);
    t1->addWidget(buildScreenIdFrame(tab1), 0, 1);
    t1->addWidget(buildOptionsFrame(tab1), 1, 1);
    t1->addWidget(buildBaudLockFrame(tab1), 2, 0);
    SSTab1->addTab(tab1, QString());

    // Tab 2: adapter boards.
    auto *tab2 = new QWidget;
    auto *t2 = new QVBoxLayout(tab2);
    // The diagram label gets its text in setCaptions. The stretch below keeps the label at the top
    // of the tab.
    dipDiagramLabel = new QLabel(tab2);
    t2->addWidget(dipDiagramLabel);
    t2->addStretch();
    SSTab1->addTab(tab2, QString());

    auto *buttons = new QHBoxLayout;
    newScreenButton = new QPushButton(this);
    deleteScreenButton = new QPushButton(this);
    readBackButton = new QPushButton(this);
    saveButton = new QPushButton(this);
    exitButton = new QPushButton(this);
    // Turning auto-default off stops Enter, in a dialog, from pressing whichever of these buttons
    // last had the focus.
    for (QPushButton *b : {newScreenButton, deleteScreenButton, readBackButton, saveButton, exitButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The button row takes grid row 2 and spans both columns.
    grid->addLayout(buttons, 2, 0, 1, 2);

    // The timer fires once a second but is not started here. Its timeout goes to Tnet_Timer
    // through connectControls.
    Tnet = new QTimer(this);
    Tnet->setInterval(1000);

    // This comes after every build step, because both calls use every control pointer.
    nameControls();
    connectControls();
}

// The parameter lists, the module list and the two module counts; the group
// boxes place them.
void Frmst::createLists()
{
    // The loop goes over the members' addresses so each member gets its box. All fourteen are
    // parented to the window first; when a frame later adds one to its layout, that layout's
    // widget becomes its parent.
    for (QComboBox **c : {&modelList, &linkList, &portList, &baudList, &manualWidthList, &manualHeightList,
                          &colourList, &pixelList, &dataFlowList, &dataPolarityList, &rowOrderList, &oePolarityList,
                          &memoryList, &dotFrequencyList})
        *c = new QComboBox(this);
    cmbMK = new QComboBox(this);
    cmbW = new QComboBox(this);
    cmbH = new QComboBox(this);
    // setEditable has to come before lineEdit(), because a combo box that is not editable has no
    // line edit. The filters go on both the box and its line edit, so the window's eventFilter
    // sees key and focus events from either.
    for (QComboBox *c : {cmbW, cmbH}) {
        c->setEditable(true);
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    // These labels show the values that appear after "=" beside the two module counts in the
    // automatic frame.
    lvW = new QLabel(this);
    lvH = new QLabel(this);

}

// The card model and the link, with one frame for each kind of link.
QGroupBox *Frmst::buildHardwareFrame(QWidget *tab)
{
    // Model and link take rows 0–1. Below them, six frames (one per kind of link) take rows 2–7.
    // Some parts start hidden: the baud row, the server frame and the second modem button.
    hardwareFrame = new QGroupBox(tab);
    auto *hw = new QGridLayout(hardwareFrame);
    modelCaption = new QLabel(hardwareFrame);
    linkCaption = new QLabel(hardwareFrame);
    hw->addWidget(modelCaption, 0, 0);
    hw->addWidget(modelList, 0, 1);
    hw->addWidget(linkCaption, 1, 0);
    hw->addWidget(linkList, 1, 1);

    serialFrame = new QGroupBox(hardwareFrame);
    auto *f5 = new QGridLayout(serialFrame);
    portCaption = new QLabel(serialFrame);
    baudCaption = new QLabel(serialFrame);
    findPortsButton = new QPushButton(serialFrame);
    cmdCBR = new QPushButton(serialFrame);
    // The search-status text spans all three columns and wraps.
    lbSerch = new QLabel(serialFrame);
    lbSerch->setWordWrap(true);
    f5->addWidget(portCaption, 0, 0);
    f5->addWidget(portList, 0, 1);
    f5->addWidget(findPortsButton, 0, 2);
    f5->addWidget(baudCaption, 1, 0);
    f5->addWidget(baudList, 1, 1);
    f5->addWidget(cmdCBR, 1, 2);
    f5->addWidget(lbSerch, 2, 0, 1, 3);
    baudCaption->hide();
    baudList->hide(); // the baud list stays hidden; saves configure 9600

    frameIP = new QGroupBox(hardwareFrame);
    auto *fip = new QGridLayout(frameIP);
    addressLabel = new QLabel(frameIP);
    txtIP = new QLineEdit(frameIP);
    oE = new QRadioButton(frameIP);
    oI = new QRadioButton(frameIP);
    oE->setChecked(true); // local network until a screen says otherwise
    directConnectCheck = new QCheckBox(frameIP);
    networkSearchButton = new QPushButton(frameIP);
    fip->addWidget(addressLabel, 0, 0);
    // The address field spans both columns to the right of its caption.
    fip->addWidget(txtIP, 0, 1, 1, 2);
    fip->addWidget(oE, 1, 0);
    fip->addWidget(oI, 1, 1);
    fip->addWidget(directConnectCheck, 2, 0);
    fip->addWidget(networkSearchButton, 2, 1);

    fGPRS = new QGroupBox(hardwareFrame);
    auto *fg = new QVBoxLayout(fGPRS);
    modemLabel = new QLabel(fGPRS);
    fg->addWidget(modemLabel);
    // The modem frame and its label both send their events to the window's eventFilter.
    fGPRS->installEventFilter(this);
    modemLabel->installEventFilter(this);
    fGPRSA = new QGroupBox(hardwareFrame);
    auto *fga = new QGridLayout(fGPRSA);
    serverLabel = new QLabel(fGPRSA);
    serverPortLabel = new QLabel(fGPRSA);
    txtGIP = new QLineEdit(fGPRSA);
    txtGPort = new QLineEdit(fGPRSA);
    // The first modem button sits in the server frame's layout. The second is parented to the
    // modem frame but is never put in a layout and starts hidden. Both run setUpModem and share
    // the object name Command10.
    modemSetupButtons << new QPushButton(fGPRSA) << new QPushButton(fGPRS);
    modemSetupButtons[1]->hide();
    fga->addWidget(serverLabel, 0, 0);
    fga->addWidget(txtGIP, 0, 1);
    fga->addWidget(serverPortLabel, 1, 0);
    fga->addWidget(txtGPort, 1, 1);
    fga->addWidget(modemSetupButtons[0], 2, 1);
    fGPRSA->hide();
    frameU = new QGroupBox(hardwareFrame);
    lU = new QLabel(frameU);
    // The label is centred, and no text is set here.
    lU->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(frameU))->addWidget(lU);
    wifiFrame = new QGroupBox(hardwareFrame);
    (new QVBoxLayout(wifiFrame))->addWidget(new QLabel(QStringLiteral("WiFi"), wifiFrame));
    // Counting starts at 2, after the model and link rows. The six frames end on row 7 in this
    // order: serial, IP, modem, server, frameU, WiFi.
    int row = 2;
    for (QGroupBox *f : {serialFrame, frameIP, fGPRS, fGPRSA, frameU, wifiFrame})
        hw->addWidget(f, row++, 0, 1, 2);
    return hardwareFrame;
}

// The module and its counts (automatic set-up) or the size typed in (manual).
QGroupBox *Frmst::buildScreenFrame(QWidget *tab)
{
    // The automatic frame (module plus counts) and the manual frame (typed size plus colours)
    // stack vertically.
    screenFrame = new QGroupBox(tab);
    auto *fs = new QVBoxLayout(screenFrame);
    fAuto = new QGroupBox(screenFrame);
    auto *fa = new QGridLayout(fAuto);
    widthLabel = new QLabel(fAuto);
    heightLabel = new QLabel(fAuto);
    dataPolarityCaption = new QLabel(fAuto);
    oePolarityCaption = new QLabel(fAuto);
    // The module list spans all four columns. Rows 1–2 each hold a caption, an editable count, a
    // fixed "=" and a result label.
    fa->addWidget(cmbMK, 0, 0, 1, 4);
    fa->addWidget(widthLabel, 1, 0);
    fa->addWidget(cmbW, 1, 1);
    fa->addWidget(new QLabel(QStringLiteral("="), fAuto), 1, 2);
    fa->addWidget(lvW, 1, 3);
    fa->addWidget(heightLabel, 2, 0);
    fa->addWidget(cmbH, 2, 1);
    fa->addWidget(new QLabel(QStringLiteral("="), fAuto), 2, 2);
    fa->addWidget(lvH, 2, 3);
    fa->addWidget(dataPolarityCaption, 3, 0);
    fa->addWidget(dataPolarityList, 3, 1, 1, 3);
    fa->addWidget(oePolarityCaption, 4, 0);
    fa->addWidget(oePolarityList, 4, 1, 1, 3);
    // The warning is red, wraps, starts hidden and spans row 5. Its text and when it shows are set
    // elsewhere.
    sizeWarning = new QLabel(fAuto);
    sizeWarning->setWordWrap(true);
    sizeWarning->setStyleSheet(QStringLiteral("color: #c00000"));
    sizeWarning->hide();
    fa->addWidget(sizeWarning, 5, 0, 1, 4);
    fSet = new QGroupBox(screenFrame);
    auto *fse = new QGridLayout(fSet);
    manualWidthCaption = new QLabel(fSet);
    manualHeightCaption = new QLabel(fSet);
    colourCaption = new QLabel(fSet);
    // The manual width and height accept typed sizes. Unlike the module counts, they have no event
    // filter and no change handler.
    manualWidthList->setEditable(true);
    manualHeightList->setEditable(true);
    fse->addWidget(manualWidthCaption, 0, 0);
    fse->addWidget(manualWidthList, 0, 1);
    fse->addWidget(manualHeightCaption, 1, 0);
    fse->addWidget(manualHeightList, 1, 1);
    fse->addWidget(colourCaption, 2, 0);
    fse->addWidget(colourList, 2, 1);
    // The quick-settings button is parented to the manual frame but never added to its layout, and
    // it starts hidden. It still runs quickSettings when clicked.
    quickSettingsButton = new QPushButton(fSet);
    quickSettingsButton->hide();
    fs->addWidget(fAuto);
    fs->addWidget(fSet);
    return screenFrame;
}

QGroupBox *Frmst::buildDescriptionFrame(QWidget *tab)
{
    // The description text wraps and sticks to the top-left of its frame.
    descriptionFrame = new QGroupBox(tab);
    lPro = new QLabel(descriptionFrame);
    lPro->setWordWrap(true);
    lPro->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    (new QVBoxLayout(descriptionFrame))->addWidget(lPro);
    return descriptionFrame;
}

QGroupBox *Frmst::buildAdvancedFrame(QWidget *tab)
{
    advancedFrame = new QGroupBox(tab);
    auto *f4 = new QGridLayout(advancedFrame);
    int r4 = 0;
    // Each caption pointer refers to a member, so writing through it sets that member. When the
    // loop ends, r4 is 5: the five rows are pixel, data flow, row order, memory and dot frequency.
    for (auto [caption, list] : {std::pair{&pixelCaption, pixelList}, std::pair{&dataFlowCaption, dataFlowList},
                                 std::pair{&rowOrderCaption, rowOrderList}, std::pair{&memoryCaption, memoryList},
                                 std::pair{&dotFrequencyCaption, dotFrequencyList}}) {
        *caption = new QLabel(advancedFrame);
        f4->addWidget(*caption, r4, 0);
        f4->addWidget(list, r4, 1);
        ++r4;
    }
    // The memory list is placed but starts disabled.
    memoryList->setEnabled(false);
    dotFrequencyButton = new QPushButton(advancedFrame);
    // r4 - 1 is row 4, the dot-frequency row, so the change button sits in column 2 beside that
    // list.
    f4->addWidget(dotFrequencyButton, r4 - 1, 2);
    showMessagesCheck = new QCheckBox(advancedFrame);
    autoUpdateCheck = new QCheckBox(advancedFrame);
    // The two check boxes take rows 5 and 6 under the lists and span both columns.
    f4->addWidget(showMessagesCheck, r4, 0, 1, 2);
    f4->addWidget(autoUpdateCheck, r4 + 1, 0, 1, 2);
    return advancedFrame;
}

// The screen's name and card address, with the DIP switches that show it.
QGroupBox *Frmst::buildScreenIdFrame(QWidget *tab)
{
    // Name and address take rows 0–1. The DIP strip takes row 2 across both columns.
    screenIdFrame = new QGroupBox(tab);
    auto *f8 = new QGridLayout(screenIdFrame);
    screenNameLabel = new QLabel(screenIdFrame);
    screenAddressLabel = new QLabel(screenIdFrame);
    txtName = new QLineEdit(screenIdFrame);
    txtAddr = new QLineEdit(screenIdFrame);
    f8->addWidget(screenNameLabel, 0, 0);
    f8->addWidget(txtName, 0, 1);
    f8->addWidget(screenAddressLabel, 1, 0);
    f8->addWidget(txtAddr, 1, 1);
    DipFrame = new QGroupBox(screenIdFrame);
    auto *dip = new QGridLayout(DipFrame);
    // The column order matches the eight switches from left to right: six address bits, then 9600,
    // then OE.
    static const char *const dipNames[8] = {"add5", "add4", "add3", "add2", "add1", "add0", "9600", "OE"};
    // Each column has a boxed state label in row 0 and its fixed name in row 1. Because the label
    // is appended before showDip(i, false) runs, dipSwitches index i always matches column i.
    for (int i = 0; i < 8; ++i) {
        auto *b = new QLabel(DipFrame);
        b->setAlignment(Qt::AlignCenter);
        b->setMinimumWidth(22);
        b->setFrameShape(QFrame::Box);
        dipSwitches << b;
        dip->addWidget(b, 0, i);
        dip->addWidget(new QLabel(QString::fromLatin1(dipNames[i]), DipFrame), 1, i);
        showDip(i, false);
    }
    f8->addWidget(DipFrame, 2, 0, 1, 2);
    return screenIdFrame;
}

QGroupBox *Frmst::buildOptionsFrame(QWidget *tab)
{
    optionsFrame = new QGroupBox(tab);
    auto *f2 = new QHBoxLayout(optionsFrame);
    // All four sensor boxes sit in one row and start disabled.
    for (QCheckBox **c : {&temperatureCheck, &humidityCheck, &noiseCheck, &dynamicCheck}) {
        *c = new QCheckBox(optionsFrame);
        (*c)->setEnabled(false);
        f2->addWidget(*c);
    }
    return optionsFrame;
}

QGroupBox *Frmst::buildBaudLockFrame(QWidget *tab)
{
    // The frame holds only the unlock button and starts hidden.
    baudLockFrame = new QGroupBox(tab);
    cmdUnlock = new QPushButton(baudLockFrame);
    (new QVBoxLayout(baudLockFrame))->addWidget(cmdUnlock);
    baudLockFrame->hide();
    return baudLockFrame;
}

// Both modem buttons get Command10, so a name lookup cannot tell them apart.
void Frmst::nameControls()
{
    // The controls keep their object names.
    zx::setObjectNames({{exitButton, "Command1"}, {saveButton, "Command3"}, {findPortsButton, "Command4"},
                        {readBackButton, "Command5"}, {newScreenButton, "Command6"}, {deleteScreenButton, "Command7"},
                        {networkSearchButton, "Command8"}, {dotFrequencyButton, "Command9"},
                        {modemSetupButtons[0], "Command10"}, {modemSetupButtons[1], "Command10"},
                        {quickSettingsButton, "Command12"}, {showMessagesCheck, "Check5"},
                        {directConnectCheck, "Check6"}, {autoUpdateCheck, "Check7"}, {serialFrame, "Frame5"},
                        {wifiFrame, "Frame3"}, {baudLockFrame, "Frame10"}, {addressLabel, "Label12"},
                        {screenListLabel, "Label7"}, {modemLabel, "Label13"}, {widthLabel, "Label3"},
                        {sizeWarning, "lSizeWarning"},
                        {heightLabel, "Label6"}, {screenNameLabel, "Label5"}, {screenAddressLabel, "Label10"},
                        {serverLabel, "Label1_0"}, {serverPortLabel, "Label2"}, {dipDiagramLabel, "Label1_1"},
                        {hardwareFrame, "Frame1_0"}, {screenFrame, "Frame1_1"}, {descriptionFrame, "Frame1_2"},
                        {optionsFrame, "Frame2"}, {advancedFrame, "Frame4"}, {screenIdFrame, "Frame8"},
                        {temperatureCheck, "Check1"}, {humidityCheck, "Check2"}, {noiseCheck, "Check3"},
                        {dynamicCheck, "Check4"}, {screenList, "lv"}});
    // The lists and captions share numbers in the same order: list cmbK pairs with caption lCapK.
    // For example, modelList is cmb0 and modelCaption is lCap0; dotFrequencyList is cmb13 and
    // dotFrequencyCaption is lCap13.
    zx::setObjectNames({{modelList, "cmb0"}, {linkList, "cmb1"}, {portList, "cmb2"}, {baudList, "cmb3"},
                        {manualWidthList, "cmb4"}, {manualHeightList, "cmb5"}, {colourList, "cmb6"},
                        {pixelList, "cmb7"}, {dataFlowList, "cmb8"}, {dataPolarityList, "cmb9"},
                        {rowOrderList, "cmb10"}, {oePolarityList, "cmb11"}, {memoryList, "cmb12"},
                        {dotFrequencyList, "cmb13"}, {modelCaption, "lCap0"}, {linkCaption, "lCap1"},
                        {portCaption, "lCap2"}, {baudCaption, "lCap3"}, {manualWidthCaption, "lCap4"},
                        {manualHeightCaption, "lCap5"}, {colourCaption, "lCap6"}, {pixelCaption, "lCap7"},
                        {dataFlowCaption, "lCap8"}, {dataPolarityCaption, "lCap9"}, {rowOrderCaption, "lCap10"},
                        {oePolarityCaption, "lCap11"}, {memoryCaption, "lCap12"}, {dotFrequencyCaption, "lCap13"}});
}

// User actions.
void Frmst::connectControls()
{
    // The click handler runs inside RunTrapped with the code "038", and the clicked item is passed
    // through.
    connect(screenList, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        RunTrapped(QStringLiteral("038"), [&] { lv_ItemClick(it); });
    });
    // activated fires only when the user picks an entry, so filling or setting these lists in code
    // does not run the handlers. The index is dropped.
    connect(modelList, qOverload<int>(&QComboBox::activated), this, [this](int) { chooseModel(); });
    connect(linkList, qOverload<int>(&QComboBox::activated), this, [this](int) { chooseLink(); });
    connect(oePolarityList, qOverload<int>(&QComboBox::activated), this, [this](int) { chooseOePolarity(); });
    connect(cmbMK, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbMK_Click(); });
    // An editable list also reports a choice when it loses the focus with a
    // typed entry of the list, which happens as the window closes after a
    // save has ended the screen edit.
    connect(cmbW, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_project.screenEditOpen())
            cmbW_Click();
    });
    connect(cmbH, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (m_project.screenEditOpen())
            cmbH_Click();
    });
    // textEdited fires only on typing, so putting a count into the line edit from code does not
    // run the change handlers.
    connect(cmbW->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbW_Change(); });
    connect(cmbH->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbH_Change(); });
    // clicked fires on user clicks but not on setChecked, so checking oE at build time does not
    // call oE_Click.
    connect(oE, &QRadioButton::clicked, this, [this] { oE_Click(); });
    connect(oI, &QRadioButton::clicked, this, [this] { oI_Click(); });
    connect(directConnectCheck, &QCheckBox::clicked, this, [this] { chooseDirectConnect(); });
    connect(txtName, &QLineEdit::textEdited, this, [this] { txtName_KeyUp(); });
    // Unlike the name field, the address uses textChanged, so txtAddr_Change also runs whenever
    // code sets the address text.
    connect(txtAddr, &QLineEdit::textChanged, this, [this] { txtAddr_Change(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitWindow(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(findPortsButton, &QPushButton::clicked, this, [this] { listSerialPorts(); });
    connect(readBackButton, &QPushButton::clicked, this, [this] { readBack(); });
    connect(newScreenButton, &QPushButton::clicked, this, [this] { newScreen(); });
    connect(deleteScreenButton, &QPushButton::clicked, this, [this] { deleteScreen(); });
    connect(networkSearchButton, &QPushButton::clicked, this, [this] { searchNetwork(); });
    connect(dotFrequencyButton, &QPushButton::clicked, this, [this] { changeDotFrequency(); });
    // Both modem buttons, placed and unplaced, lead to setUpModem.
    for (QPushButton *b : modemSetupButtons)
        connect(b, &QPushButton::clicked, this, [this] { setUpModem(); });
    connect(quickSettingsButton, &QPushButton::clicked, this, [this] { quickSettings(); });
    connect(cmdCBR, &QPushButton::clicked, this, [this] { cmdCBR_Click(); });
    connect(cmdUnlock, &QPushButton::clicked, this, [this] { cmdUnlock_Click(); });
    connect(Tnet, &QTimer::timeout, this, [this] { Tnet_Timer(); });
}

// Every text except the fixed "WiFi", "=" and DIP names comes from Text with a txt id. The tab
// indices 0–2 must follow the addTab order in build.
void Frmst::setCaptions()
{
    setWindowTitle(Text(txt::ScreenSetupCaption));
    screenListLabel->setText(Text(txt::ScreenListCaption));
    SSTab1->setTabText(0, Text(txt::SetupBasicTab));
    SSTab1->setTabText(1, Text(txt::SetupMoreTab));
    SSTab1->setTabText(2, Text(txt::SetupDiagramTab));
    // Pairing each control with its id lets one loop set all six group titles.
    const std::pair<QGroupBox *, int> groups[] = {
        {hardwareFrame, txt::SetupHardwareFrame}, {screenFrame, txt::SetupScreenFrame},
        {descriptionFrame, txt::SetupDescriptionFrame}, {optionsFrame, txt::SetupOptionsFrame},
        {advancedFrame, txt::SetupAdvancedFrame}, {screenIdFrame, txt::SetupScreenIdFrame}};
    for (const auto &[group, id] : groups)
        group->setTitle(Text(id));
    modemLabel->setText(Text(txt::SetupUseModem));
    widthLabel->setText(Text(txt::ModuleCountAcross));
    heightLabel->setText(Text(txt::ModuleCountDown));
    // This table follows the same fourteen captions as lCap0–lCap13, in the same order.
    const std::pair<QLabel *, int> captions[] = {
        {modelCaption, txt::ParamModel},         {linkCaption, txt::ParamLink},
        {portCaption, txt::ParamPort},           {baudCaption, txt::ParamBaud},
        {manualWidthCaption, txt::ParamWidth},   {manualHeightCaption, txt::ParamHeight},
        {colourCaption, txt::ParamColours},      {pixelCaption, txt::ParamPixels},
        {dataFlowCaption, txt::ParamDataFlow},   {dataPolarityCaption, txt::ParamDataPolarity},
        {rowOrderCaption, txt::ParamRowOrder},   {oePolarityCaption, txt::ParamOePolarity},
        {memoryCaption, txt::ParamMemory},       {dotFrequencyCaption, txt::ScanFrequency}};
    for (const auto &[caption, id] : captions)
        caption->setText(Text(id));
    findPortsButton->setText(Text(txt::SetupFindPorts));
    networkSearchButton->setText(Text(txt::SetupNetworkSearch));
    newScreenButton->setText(Text(txt::SetupNewScreen));
    deleteScreenButton->setText(Text(txt::SetupDeleteScreen));
    readBackButton->setText(Text(txt::SetupReadBack));
    saveButton->setText(Text(txt::SetupSave));
    exitButton->setText(Text(txt::SetupExit));
    dotFrequencyButton->setText(Text(txt::SetupChangeFrequency));
    const std::pair<QCheckBox *, int> sensors[] = {
        {temperatureCheck, txt::SensorTemperature}, {humidityCheck, txt::SensorHumidity},
        {noiseCheck, txt::SensorNoise}, {dynamicCheck, txt::SensorDynamic}};
    for (const auto &[check, id] : sensors)
        check->setText(Text(id));
    baudLockFrame->setTitle(Text(txt::ChangeBaudFrame));
    cmdUnlock->setText(Text(txt::LockBaud));
    showMessagesCheck->setText(Text(txt::SetupShowMessages));
    autoUpdateCheck->setText(Text(txt::SetupAutoUpdate));
    screenNameLabel->setText(Text(txt::SetupScreenName));
    screenAddressLabel->setText(Text(txt::SetupScreenAddress));
    addressLabel->setText(Text(txt::CardIpCaption));
    oE->setText(Text(txt::SetupLanMode));
    oI->setText(Text(txt::SetupWanMode));
    serverLabel->setText(Text(txt::SetupServerHost));
    serverPortLabel->setText(Text(txt::SetupServerPort));
    // Both modem buttons show the same text, whichever of them is visible.
    modemSetupButtons[0]->setText(Text(txt::SetupModem));
    modemSetupButtons[1]->setText(Text(txt::SetupModem));
    frameIP->setTitle(Text(txt::SetupNetworkFrame));
    dipDiagramLabel->setText(Text(txt::DipDiagram));
    directConnectCheck->setText(Text(txt::SetupDirectConnect));
    // This caption skips Text and depends on LanIndex: 2 or 3 gives the English "Repair", 1 gives
    // the first Chinese text, and any other value gives the second.
    cmdCBR->setText(LanIndex == 2 || LanIndex == 3 ? QStringLiteral("Repair") : LanIndex == 1 ? QStringLiteral("修復通訊")
                                                                                             : QStringLiteral("修复通讯"));
}
