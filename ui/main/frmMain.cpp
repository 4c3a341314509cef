// The main window as a window: its panes, menus, toolbar and status bar, the
// layout, the first activation and the close.
#include "ui/main/frmMain.h"
#include "ui/main/StatusBar.h"

#include "app/LinkType.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "comm/Firmware.h"
#include "comm/SendNewData.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/mdlSocketAPI.h"
#include "config/frmTime.h"
#include "platform/filedialog.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "project/TreeView.h"
#include "ui/editors/EditorOpeners.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/frmMainParts.h"
#include "ui/main/frmEdit.h"
#include "ui/main/menuitemstyle.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/ColourLists.h"
#include "ui/panels/Panels.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QUrl>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zx;
using zx::ui::PanelList;

namespace {
// The window MainWindow returns: the first frmMain built registers itself, its destructor clears
// the registration only if it still holds it, and setMainWindow replaces it directly.
frmMain *g_main = nullptr;

// Keys of the toolbar buttons 1..31 ("" for the separators 5, 17, 24, 27).
const char *const kButtonKeys[32] = {
    "",     "New",  "Open", "Save", "copy", "",   "pjm",  "zm",   "wb",   "bg",   "tp",
    "ani",  "bp",   "time", "djs",  "nl",   "sc", "",     "jzsj", "ld",   "kj",   "gj",
    "tbset", "sent", "",    "pre",  "stop", "",   "up",   "lf",   "dn",   "rt"};

// Lists of the property panels: id, object name, panel, caption slot (0: none).
struct ListSpec {
    // Index into m_panelLists, where buildLists stores the combo box it builds for this row.
    PanelList id;
    const char *name;
    // Index into propertyPanels: 0 is the program's panel, then one per content kind; the rows use
    // 0 to 9.
    int panel;
    // Stored as the caption label's "slot" property; 0 marks a list without a caption slot.
    int caption;
};
// Row order within a panel sets the grid place: the nth list of a panel goes to row n % 5 and
// column pair n / 5. Panel 3 has 18 lists, so its last, cmb17 with n 17, lands in row 2, columns 6
// and 7.
const ListSpec kLists[] = {
    {PanelList::ProgramBorderPattern, "cmbHB", 0, 505},
    {PanelList::ProgramBorderHeight, "cmbHBG", 0, 507},
    {PanelList::ProgramBorderStep, "cmbHBBC", 0, 508},
    {PanelList::ProgramBorderSpeed, "cmbHBSpeed", 0, 509},
    {PanelList::ProgramBorderStyle, "cmbHBStyle", 0, 510},
    {PanelList::TextFont, "txtFntName", 1, 525},
    {PanelList::TextFontSize, "txtFntSize", 1, 526},
    {PanelList::TextColour, "txtFntColor", 1, 527},
    {PanelList::TextEffect, "txtShow", 1, 483},
    {PanelList::TextSpeed, "txtSpeed", 1, 484},
    {PanelList::TextBorderColour, "cmb12", 1, 516},
    {PanelList::TextBorderMovement, "cmb13", 1, 517},
    {PanelList::PictureStretch, "cmb8", 2, 518},
    {PanelList::PictureEffect, "PicShow", 2, 483},
    {PanelList::PictureSpeed, "PicSpeed", 2, 484},
    {PanelList::PictureBorderColour, "cmb20", 2, 516},
    {PanelList::PictureBorderMovement, "cmb19", 2, 517},
    {PanelList::HourMarkShape, "cmbZD", 3, 0},
    {PanelList::QuarterMarkShape, "cmbSLJ", 3, 0},
    {PanelList::AnalogUnit, "cmb4", 3, 587},
    {PanelList::AnalogColourMode, "cmb6", 3, 588},
    {PanelList::AnalogColourChoice, "cmb7", 3, 590},
    {PanelList::DialShape, "cmb14", 3, 578},
    {PanelList::AnalogFont, "cmb2", 3, 589},
    {PanelList::AnalogFontSize, "cmb3", 3, 592},
    {PanelList::HourMarkColour, "CC1", 3, 568},
    {PanelList::QuarterMarkColour, "CC2", 3, 569},
    {PanelList::HourHandColour, "CCH", 3, 570},
    {PanelList::MinuteHandColour, "CCM", 3, 571},
    {PanelList::SecondHandColour, "CCS", 3, 572},
    {PanelList::AnalogTextColour, "cmb5", 3, 591},
    {PanelList::AnalogDateFormat, "cmb0", 3, 0},
    {PanelList::AnalogWeekFormat, "cmb1", 3, 0},
    {PanelList::AnalogBorderColour, "cmb18", 3, 516},
    {PanelList::AnalogBorderMovement, "cmb17", 3, 517},
    {PanelList::DigitalFont, "TimeFntName", 4, 525},
    {PanelList::DigitalFontSize, "TimeFntSize", 4, 526},
    {PanelList::DigitalColour, "TimeFntColor", 4, 527},
    {PanelList::DigitalDateFormat, "Tnian", 4, 0},
    {PanelList::DigitalWeekFormat, "Txq", 4, 0},
    {PanelList::DigitalTimeFormat, "TR", 4, 0},
    {PanelList::DigitalColourMode, "cmb9", 4, 588},
    {PanelList::DigitalColourChoice, "cmb10", 4, 590},
    {PanelList::DigitalBorderColour, "cmb26", 4, 516},
    {PanelList::DigitalBorderMovement, "cmb25", 4, 517},
    {PanelList::AnimationBorderColour, "cmb28", 5, 516},
    {PanelList::AnimationBorderMovement, "cmb27", 5, 517},
    {PanelList::TimerFont, "JFntName", 6, 525},
    {PanelList::TimerFontSize, "JFntSize", 6, 526},
    {PanelList::TimerTimeColour, "JFntColor", 6, 560},
    {PanelList::TimerCaptionColour, "cmb15", 6, 561},
    {PanelList::TimerAlignment, "cmb16", 6, 0},
    {PanelList::TimerBorderColour, "cmb24", 6, 516},
    {PanelList::TimerBorderMovement, "cmb23", 6, 517},
    {PanelList::LunarFont, "NFntName", 7, 525},
    {PanelList::LunarFontSize, "NFntSize", 7, 526},
    {PanelList::LunarColour, "NFntColor", 7, 527},
    {PanelList::LunarBorderColour, "cmb22", 7, 516},
    {PanelList::LunarBorderMovement, "cmb21", 7, 517},
    {PanelList::GridStretch, "cmb11", 8, 518},
    {PanelList::GridEffect, "cmbGridShow", 8, 483},
    {PanelList::GridSpeed, "cmbGridSpeed", 8, 484},
    {PanelList::GridBorderColour, "cmb30", 8, 516},
    {PanelList::GridBorderMovement, "cmb29", 8, 517},
    {PanelList::RichTextEffect, "cmbRtxtShow", 9, 483},
    {PanelList::RichTextSpeed, "cmbRtxtSpeed", 9, 484},
    {PanelList::RichTextBorderColour, "cmb32", 9, 516},
    {PanelList::RichTextBorderMovement, "cmb31", 9, 517},
};
// Adding a PanelList value without a row here stops the build.
static_assert(std::size(kLists) == std::size_t(PanelList::Count), "one row for each panel list");
} // namespace

frmMain *MainWindow() { return g_main; }
void setMainWindow(frmMain *w) { g_main = w; }

// ---- picture box ---------------------------------------------------------------
PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // The widget declares that it paints every pixel itself, so Qt does not erase it before
    // paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
}

// Keeps the buffer at the widget's size: a new white image, at least 1 by 1, with the old picture
// copied to its top-left corner. Growing from 100 by 20 to 150 by 20 keeps the left 100 columns
// and whitens the rest; shrinking crops. An unchanged size keeps the buffer as it is.
void PictureBox::resizeEvent(QResizeEvent *)
{
    if (m_image.size() == size())
        return;
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!m_image.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, m_image);
    }
    m_image = img;
}

// Draws the pixmap at its own size at the top-left corner without smoothing, so pixels are not
// blended; with no pixmap nothing is drawn.
void PixelLabel::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawPixmap(0, 0, picture);
}

// ---- toolbar buttons ---------------------------------------------------------------
QString frmMain::ToolButton::Caption() const { return action ? action->text() : QString(); }
// Every accessor tolerates a button without an action: empty text, hidden, disabled and value 0,
// and the setters do nothing.
QString frmMain::ToolButton::ToolTipText() const { return action ? action->toolTip() : QString(); }
bool frmMain::ToolButton::Visible() const { return action && action->isVisible(); }
bool frmMain::ToolButton::Enabled() const { return action && action->isEnabled(); }
void frmMain::ToolButton::setVisible(bool on) const
{
    if (action)
        action->setVisible(on);
}
void frmMain::ToolButton::setEnabled(bool on) const
{
    if (action)
        action->setEnabled(on);
}
// Value is 1 only for a checkable, checked action (buildToolbar makes only 25 and 26 checkable);
// setValue leaves every other button alone.
int frmMain::ToolButton::Value() const { return action && action->isCheckable() && action->isChecked() ? 1 : 0; }
void frmMain::ToolButton::setValue(int v) const
{
    if (action && action->isCheckable())
        action->setChecked(v != 0);
}

// ---- construction ----------------------------------------------------------------------
frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zentrix"));
    // Default size 14235 x 10830 twips; the narrowest window 13900 x 6300.
    resize(1180, 760);
    setMinimumSize(927, 420);
    // InitModel runs before the connections and before buildPanes, which reparents and connects
    // model.tree and model.canvas.
    InitModel();
    connect(&model, &zx::ProjectModel::selected, this, &frmMain::showSelection);
    // The tree marks the selected node once the selection's widget work is done.
    connect(&model, &zx::ProjectModel::selected, this, [this](TreeNode *node) { SetNodeColor(node->Index()); });
    // Saved screen parameters: the project is saved at exit even without programs.
    connect(&model, &zx::ProjectModel::screensChanged, this, [this] { ScreensChanged = true; });
    // The canvas shows the current screen at its size.
    connect(&model, &zx::ProjectModel::screenResized, this, [this](int screen) {
        // Only a resize of the current screen moves the canvas; a negative width or height becomes
        // 0.
        if (screen == model.currentScreen())
            model.canvas->resize(std::max(0, int(model.currentScreenRecord().Width)),
                                 std::max(0, int(model.currentScreenRecord().Height)));
    });
    // A stored analog clock was read: what the clock panel shows of it.
    connect(&model, &zx::ProjectModel::storedDialRead, this, [this](int index, const QString &dial) {
        // DialPanelOf turns the stored dial string into the clock panel's values before they are
        // passed on.
        emit storedDialRead(DialPanelOf(model.area(index), dial));
    });
    buildPanes();
    // Every menu item as wide as its text is drawn (ui/main/menuitemstyle.h).
    installMenuItemStyle();
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // buildLists fills the property panels that buildPanes made, so it must come after it.
    buildLists();
    installHosts();
    installPanels();
    installConfigWindows();
    const QStringList args = QCoreApplication::arguments();
    // CommandLine holds the arguments after the program name, joined by spaces, and only when the
    // program runs as Zentrix: Zentrix a b gives a b.
    if (!args.isEmpty() && QFileInfo(args.first()).baseName() == QLatin1String("Zentrix"))
        CommandLine = args.mid(1).join(u' ');
    borderTimer = new QTimer(this);
    borderTimer->setObjectName(QStringLiteral("TimerHB"));
    installCommands();
    // Each timeout advances the preview by one step; the destructor stops the timer.
    connect(borderTimer, &QTimer::timeout, this, [this] { m_preview->step(); });
    installCanvasEditor();
    if (!g_main)
        g_main = this;
}

frmMain::~frmMain()
{
    // The timer stops first so that no step runs while the window is taken apart; a card probe
    // that is still pending is finished before the hosts are uninstalled.
    if (borderTimer)
        borderTimer->stop();
    if (ProbePending())
        FinishCardProbe();
    uninstallHosts(this);
    if (g_main == this)
        g_main = nullptr;
}

QString frmMain::programFolder() const { return folder::programFolder(); }

// Form_Load runs only on the first call, guarded by the Loaded flag that ShowMain shares;
// activation runs only when asked for.
void frmMain::loadWindow(bool activate)
{
    if (!Loaded) {
        Loaded = true;
        Form_Load();
    }
    if (activate)
        Form_Activate();
}

void frmMain::ShowMain()
{
    if (!Loaded) {
        Loaded = true;
        Form_Load();
    }
    show();
    // The first activation finishes the start (it also runs on the window's
    // own activation event; it does its work once); then what the start
    // project lost is reported over the window.
    QTimer::singleShot(0, this, [this] {
        Form_Activate();
        showPendingLoadReport();
    });
    // Tools: ZENTRIX_MAKE_SAMPLE=<path> builds a sample project with one area
    // of every kind through the toolbar, saves it there and quits;
    // ZENTRIX_SCREENSHOT=<png> saves a picture of the window and quits (of
    // the window ZENTRIX_SCREENSHOT_WINDOW names, when set: params,
    // brightness, power, diagnosis, gprsmodule, legacyrelay or relay).
    // ZENTRIX_SAMPLE_BUTTONS lists the toolbar buttons that add the sample's
    // areas (subtitle, digital clock, picture and dial by default).
    const QString sample = qEnvironmentVariable("ZENTRIX_MAKE_SAMPLE");
    const QString shot = qEnvironmentVariable("ZENTRIX_SCREENSHOT");
    // A sample path wins over a screenshot. Both tools set m_closeAccepted before they exit, so
    // closeEvent lets the window go without the exit question.
    if (!sample.isEmpty())
        QTimer::singleShot(300, this, [this, sample] {
            MakeSampleProject(sample);
            m_closeAccepted = true;
            QCoreApplication::exit(0);
        });
    else if (!shot.isEmpty() && !qEnvironmentVariable("ZENTRIX_SCREENSHOT_WINDOW").isEmpty())
        QTimer::singleShot(1500, this, [this, shot] { grabConfigWindow(qEnvironmentVariable("ZENTRIX_SCREENSHOT_WINDOW"), shot); });
    else if (!shot.isEmpty())
        QTimer::singleShot(1500, this, [this, shot] {
            // ZENTRIX_SCREENSHOT_AREA=<n>: area n is clicked first, so the
            // picture shows it selected with its handles.
            if (ucLed *a = model.area(qEnvironmentVariableIntValue("ZENTRIX_SCREENSHOT_AREA"))) {
                // The click lands 2 pixels inside the area's corner as a press and then a release;
                // processEvents lets the selection repaint before the grab.
                const QPointF at(2, 2);
                QMouseEvent press(QEvent::MouseButtonPress, at, a->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
                QCoreApplication::sendEvent(a, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, a->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
                QCoreApplication::sendEvent(a, &release);
                QCoreApplication::processEvents();
            }
            // The area screenshot exits with 0 when the picture was saved and with 1 when it was
            // not.
            const bool ok = grab().save(shot);
            m_closeAccepted = true;
            QCoreApplication::exit(ok ? 0 : 1);
        });
}

void frmMain::MakeSampleProject(const QString &path)
{
    // Nobody answers boxes in this mode: hints stay away, questions get No.
    ShowMsg = 1;
    // Boxes with only an OK button get Ok and every other box gets No, so saves and questions
    // never wait for a user; the handler is reset to the default at the end.
    setMsgHandler([](const MsgRequest &r) { return r.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No; });
    // The sample's screen 0 is 256 by 96, and the canvas takes that size at once.
    model.screen(0).Width = 256;
    model.screen(0).Height = 96;
    model.canvas->resize(256, 96);
    model.select(model.tree->Item(2));
    runToolButton(6);
    // The default area buttons are 7, 13, 10 and 12; ZENTRIX_SAMPLE_BUTTONS=8,9 runs 8 and then 9,
    // and an entry that is not a number becomes 0.
    QVector<int> buttons{7, 13, 10, 12};
    if (const QString listed = qEnvironmentVariable("ZENTRIX_SAMPLE_BUTTONS"); !listed.isEmpty()) {
        buttons.clear();
        for (const QString &b : listed.split(u',', Qt::SkipEmptyParts))
            buttons << b.toInt();
    }
    for (int b : std::as_const(buttons)) {
        // Tree item 3 is selected again before each button, so every button runs with the same
        // node selected, whatever the previous one selected.
        model.select(model.tree->Item(3));
        runToolButton(b);
    }
    ProjectPath = path;
    // saveCommand runs with AutoProjectIO set and the path already in ProjectPath; the flag is
    // cleared right after.
    AutoProjectIO = true;
    saveCommand();
    AutoProjectIO = false;
    setMsgHandler({});
}

void frmMain::buildPanes()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto *h = new QHBoxLayout;
    h->setSpacing(2);
    v->addLayout(h, 1);

    PicTree = new QWidget(central);
    PicTree->setObjectName(QStringLiteral("PicTree"));
    PicTree->setFixedWidth(187); // 2805 twips
    auto *tl = new QVBoxLayout(PicTree);
    tl->setContentsMargins(0, 0, 0, 0);
    model.tree->setParent(PicTree);
    model.tree->setHeaderHidden(true);
    tl->addWidget(model.tree);
    h->addWidget(PicTree);
    connect(model.tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // IsSending -1 marks a send in progress; a running preview is treated the same way.
        if (IsSending == -1 || m_preview->running()) {
            // While a send runs a click only selects and colours the node.
            SetNodeColor(static_cast<TreeNode *>(item)->Index());
            return;
        }
        RunTrapped(QStringLiteral("018"), [&] {
            TreeNode *n = static_cast<TreeNode *>(item);
            // An area of a program that is not shown: its program comes
            // first, so the canvas shows exactly that program's areas.
            if (n->Key().startsWith(u'm') && n->Parent()) {
                // An area node's Tag holds the index that model.area looks up.
                ucLed *a = model.area(ToInt(n->Tag));
                if (a && a->isHidden())
                    model.select(n->Parent());
            }
            model.select(n);
        });
    });

    // The free space right of the tree: the canvas lies in it at any place,
    // moved by its own drags and scroll bars (made by the canvas editor).
    canvasArea = new QWidget(central);
    canvasArea->setObjectName(QStringLiteral("EditArea"));
    // The free space shows the palette's dark colour around the canvas.
    canvasArea->setBackgroundRole(QPalette::Dark);
    canvasArea->setAutoFillBackground(true);
    canvasArea->setMinimumSize(40, 40);
    // The canvas and its head bar lie in a view as large as the free space
    // less the scroll bars the canvas editor shows along its edges.
    auto *view = new QWidget(canvasArea);
    view->setObjectName(QStringLiteral("canvasView"));
    view->setGeometry(0, 0, canvasArea->width(), canvasArea->height());
    model.canvas->setParent(view);
    // The canvas fills with its own colour, not the free space's.
    model.canvas->setBackgroundRole(QPalette::Window);
    // The canvas starts at (10, 20) and its head bar at (10, 10), 10 pixels high and as wide as
    // the canvas is now, so the bar sits right above the canvas.
    model.canvas->move(10, 20);
    canvasHeadBar = new QWidget(view);
    canvasHeadBar->setObjectName(QStringLiteral("pHead"));
    canvasHeadBar->setGeometry(10, 10, model.canvas->width(), 10);
    h->addWidget(canvasArea, 1);
    model.canvas->show();

    // Border strips on the canvas and their buffers (drawn by the canvas).
    auto strip = [this](const char *name) {
        auto *w = new PixelLabel(model.canvas);
        w->setObjectName(QString::fromLatin1(name));
        w->hide();
        return w;
    };
    topBorderStrip = strip("picTHB");
    leftBorderStrip = strip("picLHB");
    rightBorderStrip = strip("picRHB");
    bottomBorderStrip = strip("picBHB");
    // Four hidden buffers, pTmp0 to pTmp3, on the canvas, kept in borderBuffers in that order.
    for (int i = 0; i < 4; ++i) {
        auto *b = new PixelLabel(model.canvas);
        b->setObjectName(QStringLiteral("pTmp%1").arg(i));
        b->hide();
        borderBuffers << b;
    }

    propertyPane = new QWidget(central);
    propertyPane->setObjectName(QStringLiteral("PicSta"));
    propertyPane->setFixedHeight(212); // 3180 twips
    auto *sl = new QGridLayout(propertyPane);
    sl->setContentsMargins(4, 2, 4, 2);
    // the program's panel, then one per content kind
    for (int k = 0; k <= ContentKindLast; ++k) {
        auto *panel = new QWidget(propertyPane);
        panel->setObjectName(QStringLiteral("PicStatus%1").arg(k));
        // Every panel shares grid cell (0, 0); one is shown at a time, starting with panel 0, the
        // program's.
        sl->addWidget(panel, 0, 0);
        panel->setVisible(k == 0);
        propertyPanels << panel;
    }
    auto *info = new QWidget(propertyPane);
    auto *il = new QHBoxLayout(info);
    il->setContentsMargins(0, 0, 0, 0);
    communicationLabel = new QLabel(info);
    screenPropertiesLabel = new QLabel(info);
    projectPathLabel = new QLabel(info);
    for (QLabel *l : {communicationLabel, screenPropertiesLabel, projectPathLabel})
        il->addWidget(l);
    il->addStretch(1);
    communicationLabel->setObjectName(QStringLiteral("Label1"));
    screenPropertiesLabel->setObjectName(QStringLiteral("Label3"));
    projectPathLabel->setObjectName(QStringLiteral("Label7"));
    // The information row with the link, screen and path labels sits under the panels, in row 1.
    sl->addWidget(info, 1, 0);
    v->addWidget(propertyPane);

    // The wait cover stays hidden until it is shown; Form_Resize lays it over the property pane
    // whenever it is visible.
    waitCover = new QWidget(central);
    waitCover->setObjectName(QStringLiteral("sv"));
    waitCover->setAutoFillBackground(true);
    waitLabel = new QLabel(waitCover);
    waitLabel->setObjectName(QStringLiteral("lsv"));
    QFont f = waitLabel->font();
    f.setPointSize(20);
    f.setBold(true);
    waitLabel->setFont(f);
    waitCover->hide();
}

void frmMain::buildLists()
{
    QVector<QGridLayout *> grids;
    // Each property panel gets its own grid, indexed like propertyPanels.
    for (QWidget *panel : propertyPanels) {
        auto *g = new QGridLayout(panel);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(3);
        grids << g;
    }
    // The number of lists placed so far on each of panels 0 to 9, the panels the kLists rows use.
    QVector<int> counts(10, 0);
    for (const ListSpec &entry : kLists) {
        QWidget *panel = propertyPanels[entry.panel];
        auto *cb = new QComboBox(panel);
        const QString name = QString::fromLatin1(entry.name);
        cb->setObjectName(name);
        cb->setMinimumWidth(90);
        auto *cap = new QLabel(panel);
        cap->setObjectName(QStringLiteral("cap_") + name);
        cap->setProperty("slot", entry.caption);
        const int n = counts[entry.panel]++;
        const int row = n % 5, col = (n / 5) * 2;
        grids[entry.panel]->addWidget(cap, row, col, Qt::AlignRight);
        grids[entry.panel]->addWidget(cb, row, col + 1);
        m_panelLists[std::size_t(entry.id)] = cb;
    }
    // Column 12 takes all spare width, so the caption and list columns (at most 0 to 7) stay
    // packed to the left.
    for (int k = 0; k <= 9; ++k)
        grids[k]->setColumnStretch(12, 1);
    auto *gif = new QLineEdit(propertyPanels[5]);
    gif->setObjectName(QStringLiteral("GifSpeed"));
    gif->setMaximumWidth(60);
    // The GIF speed box goes below panel 5's two lists (rows 0 and 1), in their list column, with
    // no caption.
    grids[5]->addWidget(gif, 2, 1);

    // The program-border lists store their choice in the current program.
    auto program = [this] { return model.currentProgramRecord(); };
    // The pattern is stored 1-based: index 0 stores 1, both in iHBPattern and in the current
    // program. Index -1, a cleared list, is ignored; with no current program only iHBPattern
    // changes.
    connect(list(PanelList::ProgramBorderPattern), qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, program](int i) {
                if (i < 0)
                    return;
                iHBPattern = qint16(i + 1);
                if (ProgramRecord *r = program())
                    r->PHBT = qint16(i + 1);
            });
    // Style, speed and step store the 0-based index itself, through a pointer to the member.
    const std::pair<PanelList, qint16 ProgramRecord::*> fields[] = {
        {PanelList::ProgramBorderStyle, &ProgramRecord::PHBST}, {PanelList::ProgramBorderSpeed, &ProgramRecord::PHBS},
        {PanelList::ProgramBorderStep, &ProgramRecord::PHBBC}};
    for (const auto &[id, field] : fields) {
        // Copied so that each lambda captures its own member pointer by value.
        auto member = field;
        connect(list(id), qOverload<int>(&QComboBox::currentIndexChanged), this,
                [program, member](int i) {
                    if (i < 0)
                        return;
                    if (ProgramRecord *r = program())
                        r->*member = qint16(i);
                });
    }
    // The height is stored 1-based like the pattern: the third entry, index 2, stores 3.
    connect(list(PanelList::ProgramBorderHeight), qOverload<int>(&QComboBox::currentIndexChanged), this,
            [program](int i) {
                if (i < 0)
                    return;
                if (ProgramRecord *r = program())
                    r->PHBH = qint16(i + 1);
            });

    m_effectLists = {list(PanelList::TextEffect), list(PanelList::PictureEffect), list(PanelList::GridEffect),
                   list(PanelList::RichTextEffect)};

    // The memory figure follows the areas the model adds, changes and removes.
    connect(&model, &zx::ProjectModel::areaAdded, this, [this](int index) { m_memory.mark(index); });
    connect(&model, &zx::ProjectModel::areaChanged, this, [this](int index, int) { m_memory.mark(index); });
    connect(&model, &zx::ProjectModel::areaRemoved, this, [this](int index) { m_memory.forget(index); });
    connect(&model, &zx::ProjectModel::screensChanged, this, [this] { m_memory.reset(); });
    // The play time in the status bar follows an area's entrance speed.
    connect(&model, &zx::ProjectModel::areaChanged, this, [this](int, int fields) {
        if (fields & zx::ProjectModel::AreaSpeed)
            showPlayTime();
    });
    // Every area the model makes: its events reach the window.
    connect(&model, &zx::ProjectModel::areaAdded, this, [this](int index) {
        // Each new area's signals are wired here; the area's index is looked up with indexOfArea
        // when a signal fires, not captured when the area is made.
        ucLed *a = model.area(index);
        if (!a)
            return;
        connect(a, &ucLed::DblClick, this, [this, a] { MyContent_DblClick(model.indexOfArea(a)); });
        connect(a, &ucLed::Resize, this, [this, a] { MyContent_Resize(model.indexOfArea(a)); });
        // A changed text, effect, file or dial recounts the memory (not while
        // a project loads: every area would count the whole screen again).
        connect(a, &ucLed::ReCount, this, [this, a] {
            // An IsSending value other than 0 also holds the recount back, so a send in progress
            // does not recount.
            if (!m_loadDoc && IsSending == 0)
                ReCount(model.indexOfArea(a));
        });
        connect(a, &ucLed::FrameChanged, this, [this](qint32 frame, bool) {
            // The frame number is written only if panel 5 has a line edit with that name.
            if (auto *box = propertyPanels[5]->findChild<QLineEdit *>(QStringLiteral("GifFrame")))
                box->setText(QString::number(frame));
        });
    });
}

// ---- the widget work of a selection ---------------------------------------------
void frmMain::showAreaPanel()
{
    if (m_panels) {
        m_panels->fillArea();
        return;
    }
    // Until the property panels exist, the pane of the area's kind shows.
    const int k = model.selectedArea() ? int(model.selectedArea()->CtrlStyle()) : 0;
    for (int i = 0; i < propertyPanels.size(); ++i)
        propertyPanels[i]->setVisible(i == k);
}

void frmMain::showProgramPanel()
{
    // The program's panel is shown first; without m_panels it is shown but not filled.
    for (int i = 0; i < propertyPanels.size(); ++i)
        propertyPanels[i]->setVisible(i == 0);
    if (m_panels)
        m_panels->fillProgram();
}

void frmMain::applyPanelTexts()
{
    if (m_panels)
        m_panels->applyTexts();
}

void frmMain::updateColorLists()
{
    // The colour lists are rebuilt for the current screen's colour mode; list(id) hands over the
    // combo boxes by id.
    zx::panels::UpdateColorCombox([this](PanelList id) { return list(id); }, model.currentScreenRecord().LedType);
}

void frmMain::placeCanvas()
{
    // Does nothing until installCanvasEditor has made the canvas editor.
    if (m_canvasEditor)
        m_canvasEditor->PlaceCanvas();
}

void frmMain::showScreenSummary()
{
    // The summary hides every property panel, leaving only the information row.
    for (QWidget *p : propertyPanels)
        p->hide();
    // Link, size, colour mode and card memory in the current language.
    const ScreenRecord &s = model.currentScreenRecord();
    // The properties label reads, for example, 256*96; followed by the colour-mode option text, a
    // semicolon and the card's ROM size with MBytes appended.
    communicationLabel->setText(Text(txt::CommunicationMode) + OptionTexts(s.CurType, 0, QString::number(s.Type)));
    screenPropertiesLabel->setText(Text(txt::ScreenProperties) + QStringLiteral("%1*%2;").arg(s.Width).arg(s.Height)
                    + OptionTexts(s.CurType, 2, QString::number(s.LedType)) + u';'
                    + QString::number(Capabilities().GetRomSize(s.CurType)) + QStringLiteral("MBytes"));
    showProjectPath();
}

void frmMain::showProjectPath() { projectPathLabel->setText(Text(txt::ProjectFilePath) + ProjectPath); }

void frmMain::showCardControls()
{
    const ScreenRecord &s = model.currentScreenRecord();
    const bool usb = isLink(s, LinkType::UsbDisk);
    // Relay links and network mode 1 go through the relay windows: the
    // direct card commands (18-21) do not apply to them.
    const bool relayLink = relayLinked(s);
    const bool cardCommands = !usb && !relayLink;
    for (int i = 18; i <= 21; ++i)
        toolButtons[i].setVisible(cardCommands);
    // Brightness is not adjustable on the two simple cards.
    if (s.CurType == 17 || s.CurType == 80)
        toolButtons[19].setVisible(false);
    // Button 22 and the USB menu show only on a USB-disk link, where the communication menu is
    // hidden; card type 17 also loses the brightness menu item.
    toolButtons[22].setVisible(usb);
    usbDiskMenu->menuAction()->setVisible(usb);
    communicationMenu->menuAction()->setVisible(!usb);
    brightnessAction->setVisible(s.CurType != 17);
    relaySendModeMenu->menuAction()->setVisible(isLink(s, LinkType::Relay));
    // On a relay link the send mode follows the GPRSMD setting in the Comm section, where "1"
    // means adaptive size, and a chooser runs only when the checked item disagrees. Any other link
    // always goes back to sending by group.
    if (isLink(s, LinkType::Relay)) {
        const bool adaptive = ReadIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD")) == QLatin1String("1");
        if (adaptive != adaptiveSizeAction->isChecked()) {
            if (adaptive)
                chooseAdaptiveSize();
            else
                chooseSendByGroup();
        }
    } else if (!sendByGroupAction->isChecked()) {
        chooseSendByGroup();
    }
    DrawProgramBorder();
}

// The combo box that buildLists stored for id.
QComboBox *frmMain::list(PanelList id) const { return m_panelLists[std::size_t(id)]; }

void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Items and menus get an object name and no text here; only the language-file item gets a
    // text, More.
    auto item = [this](QMenu *menu, const char *name) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto menu = [](QMenu *parent, QMenuBar *b, const char *name) {
        QMenu *m = parent ? parent->addMenu(QString()) : b->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    fileMenu = menu(nullptr, bar, "mnuFile");
    newAction = item(fileMenu, "mnuFileNew");
    newAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    openAction = item(fileMenu, "mnuFileOpen");
    openAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction = item(fileMenu, "mnuFileSave");
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAsAction = item(fileMenu, "lcw");
    fileMenu->addSeparator();
    exitAction = item(fileMenu, "mnuFileExit");
    // New, Open and Save run toolbar buttons 1 to 3, so menu and toolbar share one path; Save As
    // and Exit have their own.
    connect(newAction, &QAction::triggered, this, [this] { runToolButton(1); });
    connect(openAction, &QAction::triggered, this, [this] { runToolButton(2); });
    connect(saveAction, &QAction::triggered, this, [this] { runToolButton(3); });
    connect(saveAsAction, &QAction::triggered, this, [this] { saveAs(); });
    connect(exitAction, &QAction::triggered, this, [this] { exitProgram(); });

    editMenu = menu(nullptr, bar, "mnu_edit");
    // Toolbar buttons in menu order, with 0 marking a separator. Separators also go into
    // editActions with their index, so editActions[i] is the entry at position i: index 1 is a
    // separator, and index 2 runs button 7.
    static const int editButtons[18] = {6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 16, 0, 28, 29, 30, 31};
    for (int i = 0; i < 18; ++i) {
        if (editButtons[i] == 0) {
            QAction *separator = editMenu->addSeparator();
            separator->setObjectName(QStringLiteral("mnu_edit_a"));
            separator->setProperty("index", i);
            editActions << separator;
            continue;
        }
        QAction *a = item(editMenu, "mnu_edit_a");
        a->setProperty("index", i);
        const int b = editButtons[i];
        connect(a, &QAction::triggered, this, [this, b] {
            // Errors from the button are handled by RunTrapped under the code 012.
            RunTrapped(QStringLiteral("012"), [&] { runToolButton(b); });
        });
        editActions << a;
    }

    setupMenu = menu(nullptr, bar, "mnuset");
    screenSettingsAction = item(setupMenu, "mnuscreen");
    connect(screenSettingsAction, &QAction::triggered, this, [this] { openScreenSettings(); });
    firmwareUpgradeAction = item(setupMenu, "updateD2BU");
    connect(firmwareUpgradeAction, &QAction::triggered, this, [this] { updateD2BU_Click(model); });
    setupMenu->addSeparator();
    languageMenu = menu(setupMenu, nullptr, "mnu_lan");
    simplifiedChineseAction = item(languageMenu, "mnu_lan_sc");
    traditionalChineseAction = item(languageMenu, "mnu_l_fc");
    englishAction = item(languageMenu, "mnu_l_e");
    languageFileAction = item(languageMenu, "m_lan_more");
    languageFileAction->setText(QStringLiteral("More"));
    for (QAction *a : {simplifiedChineseAction, traditionalChineseAction, englishAction, languageFileAction})
        a->setCheckable(true);
    // The language items are checkable; 0, 1 and 2 choose the built-in languages, and the fourth
    // item reads a language file.
    connect(simplifiedChineseAction, &QAction::triggered, this, [this] { ChooseLanguage(0); });
    connect(traditionalChineseAction, &QAction::triggered, this, [this] { ChooseLanguage(1); });
    connect(englishAction, &QAction::triggered, this, [this] { ChooseLanguage(2); });
    connect(languageFileAction, &QAction::triggered, this, [this] { chooseLanguageFile(); });
    setupMenu->addSeparator();
    selectSkinAction = item(setupMenu, "m_s_sskin");
    noSkinAction = item(setupMenu, "m_noskin");
    noSkinAction->setCheckable(true);
    connect(selectSkinAction, &QAction::triggered, this, [this] { chooseSkin(); });
    connect(noSkinAction, &QAction::triggered, this, [this] { removeSkin(); });

    communicationMenu = menu(nullptr, bar, "mnusent");
    sendModeMenu = menu(communicationMenu, nullptr, "mnu_c_smode");
    sendCurrentScreenAction = item(sendModeMenu, "mnussend");
    sendAllScreensAction = item(sendModeMenu, "mnu_mult");
    broadcastAction = item(sendModeMenu, "menubast");
    for (QAction *a : {sendCurrentScreenAction, sendAllScreensAction, broadcastAction})
        a->setCheckable(true);
    // Broadcast, send mode 2, starts hidden; the other two modes are 0 and 1.
    broadcastAction->setVisible(false);
    connect(sendCurrentScreenAction, &QAction::triggered, this, [this] { setSendMode(0); });
    connect(sendAllScreensAction, &QAction::triggered, this, [this] { setSendMode(1); });
    connect(broadcastAction, &QAction::triggered, this, [this] { setSendMode(2); });
    syncClockAction = item(communicationMenu, "mentime");
    // Clock sync, power on and power off go to CardCommand as 7, 8 and 9.
    connect(syncClockAction, &QAction::triggered, this, [this] { CardCommand(7); });
    brightnessAction = item(communicationMenu, "mnubright");
    connect(brightnessAction, &QAction::triggered, this, [this] {
        openBrightness();
    });
    powerMenu = menu(communicationMenu, nullptr, "menukgj");
    powerOnAction = item(powerMenu, "menuton");
    powerOffAction = item(powerMenu, "menutoff");
    timedPowerAction = item(powerMenu, "menukgjds");
    connect(powerOnAction, &QAction::triggered, this, [this] { CardCommand(8); });
    connect(powerOffAction, &QAction::triggered, this, [this] { CardCommand(9); });
    connect(timedPowerAction, &QAction::triggered, this, [this] {
        openTimedPower();
    });
    serialDiagnosisAction = item(communicationMenu, "mnu_ckjc");
    connect(serialDiagnosisAction, &QAction::triggered, this, [this] {
        openSerialDiagnosis();
    });
    nonIntelligentModeAction = item(communicationMenu, "mnu_s_mode");
    nonIntelligentModeAction->setCheckable(true);
    connect(nonIntelligentModeAction, &QAction::triggered, this, [this] { toggleNonIntelligentMode(); });
    relaySendModeMenu = menu(communicationMenu, nullptr, "m_gprs_md");
    sendByGroupAction = item(relaySendModeMenu, "m_gprs_fz");
    adaptiveSizeAction = item(relaySendModeMenu, "m_gprs_zz");
    sendByGroupAction->setCheckable(true);
    adaptiveSizeAction->setCheckable(true);
    // Send by group starts checked, and the relay send-mode menu stays hidden until
    // showCardControls shows it for a relay link.
    sendByGroupAction->setChecked(true);
    relaySendModeMenu->menuAction()->setVisible(false);
    connect(sendByGroupAction, &QAction::triggered, this, [this] { chooseSendByGroup(); });
    connect(adaptiveSizeAction, &QAction::triggered, this, [this] { chooseAdaptiveSize(); });

    usbDiskMenu = menu(nullptr, bar, "mnu_s_udisk");
    usbSaveAction = item(usbDiskMenu, "mnu_s_u_s");
    usbTimingAction = item(usbDiskMenu, "mnu_s_u_set_js");
    usbTimedPowerAction = item(usbDiskMenu, "mnu_s_u_set_kgj");
    usbBrightnessAction = item(usbDiskMenu, "mnu_s_u_set_ld");
    usbScanAction = item(usbDiskMenu, "mnu_s_u_set_dp");
    usbDiskMenu->menuAction()->setVisible(false);
    // The USB save item runs button 23 (send); the four settings items all run button 22.
    connect(usbSaveAction, &QAction::triggered, this, [this] { runToolButton(23); });
    for (QAction *a : {usbTimingAction, usbTimedPowerAction, usbBrightnessAction, usbScanAction})
        connect(a, &QAction::triggered, this, [this] { runToolButton(22); });

    helpMenu = menu(nullptr, bar, "mnuHelp");
    helpAction = item(helpMenu, "mnuHelpAbout");
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    aboutAction = item(helpMenu, "mnuabout");
    connect(helpAction, &QAction::triggered, this, [this] { showHelp(); });
    connect(aboutAction, &QAction::triggered, this, [this] { showAbout(); });
}

void frmMain::buildToolbar()
{
    toolBar = addToolBar(QStringLiteral("tbToolBar"));
    toolBar->setObjectName(QStringLiteral("tbToolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setStyleSheet(QStringLiteral("QToolButton { padding: 1px 2px; margin: 0px; }"));
    toolButtons.resize(32);
    // Slots 1 to 31 mirror kButtonKeys, and slot 0 stays empty. An empty key adds a separator; a
    // key k adds an action with the icon :/toolbar/k.xpm, named tb_k.
    for (int i = 1; i <= 31; ++i) {
        ToolButton &b = toolButtons[i];
        b.Index = i;
        b.Key = QString::fromLatin1(kButtonKeys[i]);
        if (b.Key.isEmpty()) {
            b.action = toolBar->addSeparator();
            continue;
        }
        if (i == 23) {
            // Button 23 is a tool button widget, so its click runs sendOrShowWifi and not
            // runToolButton; its action only carries the visibility and the name.
            sendButton = new QToolButton(toolBar);
            sendButton->setObjectName(QStringLiteral("cmdSend"));
            sendButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            sendButton->setIcon(QIcon(QStringLiteral(":/toolbar/sent.xpm")));
            sendButton->setIconSize(QSize(24, 24));
            sendButton->setAutoRaise(true);
            connect(sendButton, &QToolButton::clicked, this, [this] { sendOrShowWifi(); });
            b.action = toolBar->addWidget(sendButton);
            b.action->setObjectName(QStringLiteral("tb_") + b.Key);
            continue;
        }
        b.action = toolBar->addAction(QIcon(QStringLiteral(":/toolbar/%1.xpm").arg(b.Key)), QString());
        b.action->setObjectName(QStringLiteral("tb_") + b.Key);
        // Buttons 25 and 26 are the only checkable ones; button 26 starts checked, below.
        if (i == 25 || i == 26)
            b.action->setCheckable(true);
        // Each action runs its own number through runToolButton, the same entry point the menus
        // use.
        connect(b.action, &QAction::triggered, this, [this, i] { runToolButton(i); });
    }
    // Button 4 is never offered to the user; it keeps its place.
    toolButtons[4].action->setText(QStringLiteral("复制"));
    toolButtons[4].action->setVisible(false);
    toolButtons[26].setValue(1);
    // The link button sits after button 31 and is not one of the toolButtons.
    linkButton = new QToolButton(toolBar);
    linkButton->setObjectName(QStringLiteral("cmdHBao"));
    linkButton->setIcon(QIcon(QStringLiteral(":/toolbar/link.xpm")));
    linkButton->setIconSize(QSize(24, 24));
    linkButton->setAutoRaise(true);
    connect(linkButton, &QToolButton::clicked, this, [this] { openLink(); });
    toolBar->addWidget(linkButton);
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    statusPanels.resize(6);
    // Minimum widths for panels 1 to 5, where 0 means none; only panel 4 takes stretch 1, so it
    // absorbs the spare width. Slot 0 of statusPanels stays null.
    const int widths[6] = {0, 170, 150, 90, 0, 260};
    for (int i = 1; i <= 5; ++i) {
        auto *l = new QLabel(bar);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        if (widths[i])
            l->setMinimumWidth(widths[i]);
        bar->addPermanentWidget(l, i == 4 ? 1 : 0);
        statusPanels[i] = l;
    }
    statusOverlay = new PictureBox(bar);
    statusOverlay->setObjectName(QStringLiteral("pSysSta"));
    statusOverlay->hide();
    pMem = new QWidget(bar);
    pMem->setObjectName(QStringLiteral("pMem"));
    pMem->hide();
    // The progress box belongs to the window, not to the status bar; it and the overlay start
    // hidden, and the StatusBar object keeps references to them and to the panels.
    progressBox = new PictureBox(this);
    progressBox->setObjectName(QStringLiteral("psv"));
    progressBox->hide();
    m_statusBar = std::make_unique<zx::ui::StatusBar>(*this, statusPanels, *statusOverlay, *progressBox);
}

// ---- layout -----------------------------------------------------------------------------
void frmMain::Form_Resize()
{
    // Nothing is placed while the window is minimised; the wait cover follows the property pane
    // only while it is shown.
    if (isMinimized())
        return;
    if (m_statusBar)
        m_statusBar->placeOverlay();
    if (waitCover && waitCover->isVisible())
        waitCover->setGeometry(propertyPane->geometry());
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, so the new geometry is in place before Form_Resize reads it.
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Runs each time the window becomes active; Form_Activate does its work only once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

bool frmMain::event(QEvent *event)
{
    // On every hover or mouse move the cursor becomes a wait cursor during a send (IsSending -1)
    // and the default cursor otherwise.
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::MouseMove) {
        if (IsSending == -1)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
    }
    return QMainWindow::event(event);
}

void frmMain::Form_Activate()
{
    // Waits until Form_Load has run and then does its work once; WindowActivated is set inside the
    // trapped block, after the areas are refreshed.
    if (WindowActivated || !Loaded)
        return;
    RunTrapped(QStringLiteral("074"), [&] {
        const QString ico = folder::inProgramFolder(QStringLiteral("Main.ico"));
        if (QFile::exists(ico)) {
            // An icon that is not a readable picture is passed over.
            QIcon icon(ico);
            if (!icon.isNull())
                setWindowIcon(icon);
        }
        // Areas from index 1 on get bRefresh -1; only the visible ones are redrawn now.
        for (int i = 1; i < model.areas.size(); ++i) {
            ucLed *a = model.area(i);
            if (!a)
                continue;
            a->bRefresh = -1;
            if (a->isVisible())
                a->Refresh();
        }
        WindowActivated = true;
        // With at least two tree nodes and children under item 2, the first of those children is
        // selected.
        if (model.tree->Count() >= 2 && model.tree->Item(2)->Children() > 0)
            model.select(model.tree->Item(2)->Child());
        if (m_canvasEditor)
            m_canvasEditor->ResizeAllCtrl();
    });
}

// ---- close ----------------------------------------------------------------------------
void frmMain::closeEvent(QCloseEvent *event)
{
    // Set by a first accepted close and by the sample and screenshot tools, so a later close
    // passes without asking again.
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    m_closeAccepted = true;
    event->accept();
}

bool frmMain::QueryUnload()
{
    // Any answer but Yes keeps the window and clears RelocatingMedia.
    if (MsgBox({this, Text(txt::ExitQuestion), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNo}) != MsgResult::Yes) {
        RelocatingMedia = false;
        return false;
    }
    // A send in progress (IsSending -1) refuses the close even after the user has said Yes.
    if (IsSending == -1) {
        MsgBox({this, Text(txt::SendingNoClose), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return false;
    }
    // AutoProjectIO is restored only when the user keeps the window after a failed save; on the
    // way out it stays set.
    const bool wasUnattended = AutoProjectIO;
    RelocatingMedia = true;
    try {
        // A save is tried only with more than two tree nodes or changed screens, and not after a
        // failed open (OpenFailed).
        if (model.tree->Count() > 2 || ScreensChanged) {
            AutoProjectIO = true;
            // A save that failed (the user has been told) ends the program
            // only when the user agrees to lose the unsaved work; the default
            // and Escape keep the window open with everything as it was.
            if (!OpenFailed && !saveCommand()
                && MsgBox({this, Text(ptext::QuitWithoutSaving), QStringLiteral("Zentrix"), MsgIcon::Question,
                           MsgButtons::YesNo, {}, MsgResult::No})
                       != MsgResult::Yes) {
                AutoProjectIO = wasUnattended;
                RelocatingMedia = false;
                return false;
            }
        }
        // Once past the save, the port is closed, the sockets are cleaned up and the port number
        // is written to the Comm section.
        Serial().CloseComm(-1);
        SockCleanup();
        WriteIni(QStringLiteral("Comm"), QStringLiteral("Port"), QString::number(Settings.Port));
        const QString base = folder::inProgramFolder(QStringLiteral("Project"));
        // Every file in Project/TMP is removed, hidden ones too; in Project/IMG only .cpy files
        // go, in any letter case: a.CPY is removed and a.png stays.
        QDir tmp(base + QStringLiteral("/TMP"));
        if (tmp.exists())
            for (const QString &f : tmp.entryList(QDir::Files | QDir::Hidden))
                tmp.remove(f);
        QDir img(base + QStringLiteral("/IMG"));
        if (img.exists())
            for (const QString &f : img.entryList(QDir::Files | QDir::Hidden))
                if (QFileInfo(f).suffix().compare(QLatin1String("cpy"), Qt::CaseInsensitive) == 0)
                    img.remove(f);
        // Other visible top-level windows are closed before the skin file is removed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible())
                w->close();
        QFile::remove(folder::inProgramFolder(QStringLiteral("skinh.she")));
    } catch (const RuntimeError &e) {
        LogError(QStringLiteral("005"), e);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("005"), ErrInvalidArgument, QString::fromLocal8Bit(e.what()));
    }
    return true;
}

// Goes through close, so closeEvent and QueryUnload decide whether the program ends.
void frmMain::exitProgram() { close(); }
