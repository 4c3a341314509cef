/*
 * Builds and runs the program panel: the play-mode options with the play-seconds box, the schedule
 * frame, the border switch with its five lists, and the background animation box. The schedule
 * handlers write into the program selected in the tree, and the border and background handlers
 * write into the model's current one. GetProgram loads a program by choosing its option, whose
 * handler reloads the schedule, and then sets the border and the background. PP holds the schedule
 * as four '|'-joined segments that storeSegment rewrites one at a time. A control set from code
 * fires its handler too, so QSignalBlocker guards values that are only being shown.
 */
#include "ui/panels/ProgramPanel.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/errorlog.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "comm/ModelTable.h"
#include "project/ModelServices.h"
#include "project/TreeView.h"
#include "ui/panels/PanelCommon.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zx::panels {

// Parented to the window object, so the panel lives and dies with the window.
ProgramPanel::ProgramPanel(const PanelWidgets &widgets, PanelHost &host) : QObject(widgets.window), m_w(widgets), m_h(host)
{
    setObjectName(QStringLiteral("ProgramPanel"));
    QWidget *panel = m_w.PicStatus[0];
    // When the pane has no grid layout, the mode box, the schedule frame and chkHB are still made
    // but never placed.
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());

    auto *mode = new QWidget(panel);
    auto *ml = new QVBoxLayout(mode);
    ml->setContentsMargins(0, 0, 0, 0);
    op1 = new QRadioButton(mode);
    op2 = new QRadioButton(mode);
    op3 = new QRadioButton(mode);
    op1->setObjectName(QStringLiteral("op1"));
    op2->setObjectName(QStringLiteral("op2"));
    op3->setObjectName(QStringLiteral("op3"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {op1, op2, op3}) {
        group->addButton(b);
        ml->addWidget(b);
    }
    auto *playRow = new QHBoxLayout;
    // Starts at 300 and disabled; only op3_Click enables it. The validator accepts up to eight
    // digits, or empty text, so toLongLong in txtPlay_KeyUp never overflows.
    txtPlay = new QLineEdit(QStringLiteral("300"), mode);
    txtPlay->setObjectName(QStringLiteral("txtPlay"));
    txtPlay->setEnabled(false);
    txtPlay->setMaximumWidth(70);
    txtPlay->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), txtPlay));
    playRow->addWidget(txtPlay);
    playRow->addWidget(new QLabel(QStringLiteral("s"), mode));
    ml->addLayout(playRow);

    frSchedule = new QGroupBox(panel);
    frSchedule->setObjectName(QStringLiteral("frSchedule"));
    auto *sl = new QGridLayout(frSchedule);
    sl->setContentsMargins(4, 2, 4, 2);
    CSX = new QCheckBox(frSchedule);
    CSX->setObjectName(QStringLiteral("CSX"));
    DSXS = new QDateEdit(frSchedule);
    DSXE = new QDateEdit(frSchedule);
    DSXS->setObjectName(QStringLiteral("DSXS"));
    DSXE->setObjectName(QStringLiteral("DSXE"));
    for (QDateEdit *d : {DSXS, DSXE}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
    }
    CSD = new QCheckBox(frSchedule);
    CSD->setObjectName(QStringLiteral("CSD"));
    DSDS = new QTimeEdit(frSchedule);
    DSDE = new QTimeEdit(frSchedule);
    DSDS->setObjectName(QStringLiteral("DSDS"));
    DSDE->setObjectName(QStringLiteral("DSDE"));
    for (QTimeEdit *t : {DSDS, DSDE})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    sl->addWidget(CSX, 0, 0);
    sl->addWidget(DSXS, 0, 1);
    sl->addWidget(DSXE, 0, 2);
    sl->addWidget(CSD, 1, 0);
    sl->addWidget(DSDS, 1, 1);
    sl->addWidget(DSDE, 1, 2);
    auto *week = new QHBoxLayout;
    // The seven weekday boxes start checked; box k is captioned txt::Monday + k and becomes digit
    // k+1 of schedule segment 2.
    for (int k = 0; k < 7; ++k) {
        auto *c = new QCheckBox(frSchedule);
        c->setObjectName(QStringLiteral("CXQ%1").arg(k));
        c->setChecked(true);
        week->addWidget(c);
        CXQ << c;
    }
    sl->addLayout(week, 2, 0, 1, 3);

    auto *bk = new QWidget(mode);
    auto *bl = new QGridLayout(bk);
    bl->setContentsMargins(0, 0, 0, 0);
    chkBK = new QCheckBox(bk);
    chkBKFX = new QCheckBox(bk);
    chkBKXH = new QCheckBox(bk);
    cmdBK = new QPushButton(bk);
    txtBKSpeed = new QLineEdit(bk);
    lbBKSpeed = new QLabel(bk);
    chkBK->setObjectName(QStringLiteral("chk15"));
    chkBKFX->setObjectName(QStringLiteral("chk16"));
    chkBKXH->setObjectName(QStringLiteral("chk17"));
    cmdBK->setObjectName(QStringLiteral("cmd12"));
    txtBKSpeed->setObjectName(QStringLiteral("txt1"));
    lbBKSpeed->setObjectName(QStringLiteral("lb31"));
    txtBKSpeed->setMaximumWidth(50);
    bl->addWidget(chkBK, 0, 0);
    bl->addWidget(cmdBK, 0, 1);
    bl->addWidget(chkBKFX, 1, 0);
    bl->addWidget(chkBKXH, 1, 1);
    bl->addWidget(lbBKSpeed, 2, 0);
    bl->addWidget(txtBKSpeed, 2, 1);
    ml->addWidget(bk);
    // Everything but chkBK starts disabled; chkBK_Click and showBackground enable them together
    // from the background switch.
    for (QWidget *c : {static_cast<QWidget *>(cmdBK), static_cast<QWidget *>(chkBKFX), static_cast<QWidget *>(chkBKXH),
                       static_cast<QWidget *>(txtBKSpeed), static_cast<QWidget *>(lbBKSpeed)})
        c->setEnabled(false);

    if (grid) {
        grid->addWidget(mode, 0, 2, 5, 1, Qt::AlignTop);
        grid->addWidget(frSchedule, 0, 3, 5, 1, Qt::AlignTop);
    }

    chkHB = new QCheckBox(panel);
    chkHB->setObjectName(QStringLiteral("chkHB"));
    if (grid)
        grid->addWidget(chkHB, 5, 0, 1, 2);
    // The border lists stay disabled until the border switch is turned on.
    borderLists(false);

    // A check box runs its handler whenever its state changes, a picker
    // whenever its value changes, an option when it becomes the chosen one:
    // from the user and from code alike.
    connect(op1, &QRadioButton::toggled, this, [this](bool on) { if (on) op1_Click(); });
    connect(op2, &QRadioButton::toggled, this, [this](bool on) { if (on) op2_Click(); });
    connect(op3, &QRadioButton::toggled, this, [this](bool on) { if (on) op3_Click(); });
    connect(CSX, &QCheckBox::toggled, this, [this] { CSX_Click(); });
    connect(CSD, &QCheckBox::toggled, this, [this] { CSD_Click(); });
    for (QCheckBox *c : CXQ)
        connect(c, &QCheckBox::toggled, this, [this] { CXQ_Click(); });
    connect(DSXS, &QDateEdit::dateChanged, this, [this] { DSX_Change(); });
    connect(DSXE, &QDateEdit::dateChanged, this, [this] { DSX_Change(); });
    connect(DSDS, &QTimeEdit::timeChanged, this, [this] { DSD_Change(); });
    connect(DSDE, &QTimeEdit::timeChanged, this, [this] { DSD_Change(); });
    // textEdited fires only on typing, so op2_Click and op3_Click can show the stored seconds
    // without rewriting segment 4.
    connect(txtPlay, &QLineEdit::textEdited, this, [this] { txtPlay_KeyUp(); });
    connect(chkHB, &QCheckBox::toggled, this, [this] { chkHB_Click(); });
    connect(chkBK, &QCheckBox::toggled, this, [this] { chkBK_Click(); });
    connect(chkBKFX, &QCheckBox::toggled, this, [this] { chkBKFX_Click(); });
    connect(chkBKXH, &QCheckBox::toggled, this, [this] { chkBKXH_Click(); });
    connect(cmdBK, &QPushButton::clicked, this, [this] { RunTrapped(QStringLiteral("001"), [this] { cmdBK_Click(); }); });
    // textChanged fires on setText from code as well: cmdBK_Click relies on that to store a GIF's
    // delay, and showBackground blocks it.
    connect(txtBKSpeed, &QLineEdit::textChanged, this, [this] { txtBKSpeed_Change(); });
    // After the window's own handlers, which store the choice in the record.
    connect(m_h.list(PanelList::ProgramBorderPattern), qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cmbHB_Click(); });
    connect(m_h.list(PanelList::ProgramBorderHeight), qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { cmbHBG_Click(); });
    // Captions are set only once every widget exists.
    ApplyTexts();
}

void ProgramPanel::ApplyTexts()
{
    op1->setText(Text(txt::PlayInOrder));
    op2->setText(Text(txt::PlayOnDates));
    op3->setText(Text(txt::PlayFixedLength));
    CSX->setText(Text(txt::PlayDates));
    CSD->setText(Text(txt::PlayTimes));
    for (int k = 0; k < 7; ++k)
        CXQ[k]->setText(Text(txt::Monday + k));
    chkHB->setText(Text(txt::ProgramBorderSwitch));
    chkBK->setText(Text(txt::ProgramBackground));
    cmdBK->setText(Text(txt::ChooseBackground));
    chkBKFX->setText(Text(txt::BackgroundInvert));
    chkBKXH->setText(Text(txt::BackgroundRefine));
    lbBKSpeed->setText(Text(txt::BackgroundSpeed));
}

// ---- background -----------------------------------------------------------------

void ProgramPanel::chkBK_Click()
{
    const bool on = chkBK->isChecked();
    cmdBK->setEnabled(on);
    // Cleared when turning on as well as off, so a newly enabled background starts with neither
    // flag; each box's handler runs only if it was checked.
    chkBKFX->setChecked(false); // each runs its own handling
    chkBKXH->setChecked(false);
    for (QWidget *c : {static_cast<QWidget *>(chkBKFX), static_cast<QWidget *>(chkBKXH), static_cast<QWidget *>(lbBKSpeed),
                       static_cast<QWidget *>(txtBKSpeed)})
        c->setEnabled(on);
    if (ProgramRecord *r = m_w.model->currentProgramRecord()) {
        r->PBKGIF = on;
        if (!on)
            r->PBKPATH.clear(); // only the reference: the file stays where it is
    }
}

void ProgramPanel::chkBKFX_Click()
{
    const bool on = chkBKFX->isChecked();
    // The flag is stored in the record inside the same callback as the edit, and the background is
    // touched only when one is passed in.
    m_w.model->editBackground([&](ucLed *bk) {
        if (bk)
            bk->setIsFX(on);
        if (ProgramRecord *r = m_w.model->currentProgramRecord())
            r->PBKFX = on;
    });
}

void ProgramPanel::chkBKXH_Click()
{
    const bool on = chkBKXH->isChecked();
    m_w.model->editBackground([&](ucLed *bk) {
        if (bk)
            bk->setxh(on);
        if (ProgramRecord *r = m_w.model->currentProgramRecord())
            r->PBKXH = on;
    });
}

void ProgramPanel::cmdBK_Click()
{
    ProgramRecord *r = m_w.model->currentProgramRecord();
    if (!r)
        return;
    const QString path = m_h.fileDialog(false, QStringLiteral("*.gif *.bmp *.jpg"), QString());
    // The order matters: an empty path is a cancelled dialog and is never passed to
    // RefusedAsNotRegular.
    if (path.isEmpty() || RefusedAsNotRegular(m_w.window, path) || !QFileInfo::exists(path))
        return; // cancelled, a FIFO or a device (never read), or gone meanwhile
    r->PBKPATH = path;
    txtBKSpeed->hide();
    lbBKSpeed->hide();
    // Only a GIF shows the speed box; the upper-cased suffix makes "a.gif" and "a.Gif" match
    // alike. The path is stored even when no background exists to load it into.
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("GIF")) {
        txtBKSpeed->show();
        lbBKSpeed->show();
        if (m_w.model->background) {
            m_w.model->editBackground([&](ucLed *bk) { bk->LoadAnimatedGIF_File(path); });
            txtBKSpeed->setText(QString::number(m_w.model->background->GetDelay())); // stores the frame speed
        }
    }
}

void ProgramPanel::txtBKSpeed_Change()
{
    ProgramRecord *r = m_w.model->currentProgramRecord();
    if (!r)
        return;
    // The text is not validated, so it is clamped into 0..255: "300" stores 255 and "-5" stores 0.
    const qint64 v = ToLong(txtBKSpeed->text());
    r->PBKZSD = qint16(std::clamp<qint64>(v, 0, 255));
}

void ProgramPanel::showBackground(const ProgramRecord &r)
{
    // Shown as stored: the boxes' own handlers would clear the file and the
    // two flags on the way.
    for (auto [box, on] : {std::pair{chkBK, r.PBKGIF}, std::pair{chkBKFX, r.PBKFX}, std::pair{chkBKXH, r.PBKXH}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    for (QWidget *c : {static_cast<QWidget *>(cmdBK), static_cast<QWidget *>(chkBKFX), static_cast<QWidget *>(chkBKXH),
                       static_cast<QWidget *>(lbBKSpeed), static_cast<QWidget *>(txtBKSpeed)})
        c->setEnabled(r.PBKGIF);
    // Blocked so the shown value is not written back into a record through txtBKSpeed_Change.
    const QSignalBlocker block(txtBKSpeed);
    txtBKSpeed->setText(QString::number(r.PBKZSD));
}

void ProgramPanel::EnableBK(bool enabled)
{
    chkBK->setEnabled(enabled);
    // With no current program only the background switch changes.
    if (const ProgramRecord *r = m_w.model->currentProgramRecord())
        showBackground(*r);
}

// ---- border ---------------------------------------------------------------------

namespace {
// One table serves both enabling and showing, so the five lists always change together.
const PanelList kBorderLists[5] = {PanelList::ProgramBorderPattern, PanelList::ProgramBorderHeight,
                                   PanelList::ProgramBorderStep, PanelList::ProgramBorderSpeed,
                                   PanelList::ProgramBorderStyle};
} // namespace

void ProgramPanel::borderLists(bool enabled)
{
    for (PanelList n : kBorderLists)
        m_h.list(n)->setEnabled(enabled);
}

void ProgramPanel::setBorderGroupVisible(bool on)
{
    chkHB->setVisible(on);
    for (PanelList n : kBorderLists) {
        QComboBox *box = m_h.list(n);
        box->setVisible(on);
        // The caption sits beside its list in the same panel: looked up there
        // alone, not through the whole window (whose canvas holds every area).
        if (QWidget *panel = box->parentWidget())
            if (QWidget *cap = panel->findChild<QWidget *>(QStringLiteral("cap_") + box->objectName(), Qt::FindDirectChildrenOnly))
                cap->setVisible(on);
    }
}

void ProgramPanel::wholeCanvas(ProgramRecord &r)
{
    r.InnerLeft = 0;
    r.InnerTop = 0;
    // For a 128×32 canvas the inner rectangle becomes 0, 0, 128, 32.
    r.InnerRight = qint16(m_w.canvas->width());
    r.InnerBottom = qint16(m_w.canvas->height());
}

void ProgramPanel::ShowHB(bool show)
{
    if (!show) {
        for (QWidget *s : m_w.borderStrips)
            s->hide();
        return;
    }
    // Showing is left to the host's drawBorder.
    m_h.drawBorder();
}

void ProgramPanel::selectBorderItems(const ProgramRecord &r)
{
    // Each selection runs its list's handler; the height and pattern
    // handlers are run once more so that an unchanged item still redraws.
    m_h.list(PanelList::ProgramBorderSpeed)->setCurrentIndex(r.PHBS);
    // The height is found by its text, so PHBH 4 selects item "4". A height missing from the list
    // gives index -1, which clears the selection, and cmbHBG_Click then stores nothing.
    m_h.list(PanelList::ProgramBorderHeight)->setCurrentIndex(m_h.list(PanelList::ProgramBorderHeight)->findText(QString::number(r.PHBH)));
    m_h.list(PanelList::ProgramBorderStep)->setCurrentIndex(r.PHBBC);
    m_h.list(PanelList::ProgramBorderStyle)->setCurrentIndex(r.PHBST);
    // The pattern is stored 1-based: PHBT 1 is list index 0, the mapping cmbHB_Click reverses.
    m_h.list(PanelList::ProgramBorderPattern)->setCurrentIndex(r.PHBT - 1);
    cmbHBG_Click();
    cmbHB_Click();
}

void ProgramPanel::chkHB_Click()
{
    ProgramRecord *r = m_w.model->currentProgramRecord();
    if (!r)
        return;
    const ScreenRecord &s = m_w.model->currentScreenRecord();
    if (chkHB->isChecked()) {
        // On card type 17 a screen wider than 416 refuses the border, so a width of 512 clears PHB
        // and shows the limit message.
        if (s.CurType == 17 && s.Width > 416) {
            m_h.status().message(Text(txt::BorderWidthLimit).replace(QStringLiteral("@C"), QStringLiteral("PL-A")));
            r->PHB = 0;
            chkHB->setChecked(false); // runs the switching off
            return;
        }
        r->PHB = 1;
        borderLists(true);
        wholeCanvas(*r);
    } else {
        // The switched-off defaults (height 2, style 1, pattern 1, the rest 0) are the values
        // selectBorderItems shows below.
        r->PHB = 0;
        r->PHBS = 0;
        r->PHBBC = 0;
        r->PHBH = 2;
        r->PHBST = 1;
        r->PHBT = 1;
        r->PHBY = 0;
        borderLists(false);
        wholeCanvas(*r);
        if (s.CurType == 17) {
            // The program's areas fill the canvas again: a clock as a square
            // at the left, with exactly two areas the other one beside it.
            const int W = m_w.canvas->width(), H = m_w.canvas->height();
            const QVector<int> tags = m_w.model->areasOf(model::TrimRight(r->PK));
            for (int t : tags) {
                ucLed *a = m_w.model->area(t);
                if (!a)
                    continue;
                // Worked example on a 96×48 canvas: the analog clock gets 0, 0, 48, 48. With
                // exactly two areas the other one gets 48, 0, 48, 48. With any other count, every
                // non-clock area gets the whole 96×48.
                const QRect place = a->CtrlStyle() == KindAnalogClock ? QRect(0, 0, H, H)
                                    : tags.size() == 2  ? QRect(H, 0, W - H, H)
                                                        : QRect(0, 0, W, H);
                m_w.model->editArea(a, ProjectModel::AreaPlace, [&place](ucLed &x) { x.setGeometry(place); });
            }
        }
    }
    // Both branches end by showing the record's values in the lists, which reruns the height and
    // pattern handlers.
    selectBorderItems(*r);
    ShowHB(chkHB->isChecked());
    m_h.resizeAllCtrl();
}

void ProgramPanel::cmbHB_Click()
{
    const int i = m_h.list(PanelList::ProgramBorderPattern)->currentIndex();
    // An empty or cleared list gives -1; nothing is stored or drawn.
    if (i < 0)
        return;
    (*m_w.hbPattern) = qint16(i + 1);
    // The pattern is kept 1-based in the shared hbPattern, which cmbHBG_Click checks for 0, and in
    // PHBT: list index 2 stores 3.
    if (ProgramRecord *r = m_w.model->currentProgramRecord())
        r->PHBT = (*m_w.hbPattern);
    ShowHB(chkHB->isChecked());
}

void ProgramPanel::cmbHBG_Click()
{
    ProgramRecord *r = m_w.model->currentProgramRecord();
    const int i = m_h.list(PanelList::ProgramBorderHeight)->currentIndex();
    // Nothing is stored while no pattern has been chosen (hbPattern 0), no program is current, or
    // no height is selected.
    if ((*m_w.hbPattern) == 0 || !r || i < 0)
        return;
    // Index 1 is height 2, the item GetProgram shows for a program with no border.
    const int h = i + 1;
    r->PHBH = qint16(h);
    ShowHB(chkHB->isChecked());
    m_h.resizeAllCtrl();
    // On card type 17 the inner rectangle is left as it is.
    if (m_w.model->currentScreenRecord().CurType == 17)
        return;
    if (r->PHB == 1) {
        // With the border on, the height is taken from the top and bottom, and height 8 also from
        // the sides. On a 128×32 canvas, h 8 gives 8, 8, 120, 24 and h 2 gives 0, 2, 128, 30.
        const int W = m_w.canvas->width(), H = m_w.canvas->height();
        r->InnerTop = qint16(h);
        r->InnerLeft = qint16(h == 8 ? 8 : 0);
        r->InnerRight = qint16(h == 8 ? W - 8 : W);
        r->InnerBottom = qint16(H - h);
    } else {
        wholeCanvas(*r);
    }
}

ProgramRecord *ProgramPanel::selectedProgram() const
{
    // Goes by the tree's selection, matched by trimmed PK within the current screen. It can differ
    // from currentProgramRecord, and it gives nothing when there is no tree, no selection or no
    // match.
    const TreeNode *node = m_w.tree ? m_w.tree->SelectedItem() : nullptr;
    if (!node)
        return nullptr;
    ScreenRecord &s = m_w.model->currentScreenRecord();
    for (ProgramRecord &p : s.Programs)
        if (model::TrimRight(p.PK) == node->Key())
            return &p;
    return nullptr;
}

QString ProgramPanel::segmentOf(int n) const
{
    const ProgramRecord *r = selectedProgram();
    // An empty string when no program is selected.
    return r ? settings::scheduleSegment(settings::parseSchedule(r->PP), n) : QString();
}

void ProgramPanel::storeSegment(int n, const QString &segment)
{
    // Nothing is written unless the host reports activated(), so handler runs outside that state
    // leave PP unchanged.
    if (!m_h.activated())
        return;
    ProgramRecord *r = selectedProgram();
    if (!r)
        return;
    const settings::Schedule s = settings::parseSchedule(r->PP);
    QStringList segs;
    // All four segments are rebuilt, with only segment n replaced. Storing "21111100" as segment 2
    // gives "seg1|21111100|seg3|seg4", keeping the parsed segments 1, 3 and 4.
    for (int k = 1; k <= 4; ++k)
        segs << (k == n ? segment : settings::scheduleSegment(s, k));
    r->PP = segs.join(u'|');
}

void ProgramPanel::calcShowTime()
{
    m_h.calcShowTime();
}

void ProgramPanel::EnableSchedule(bool on)
{
    // op2_Click then disables the date or time editors again when their box is off.
    frSchedule->setEnabled(on);
    for (QWidget *c : {static_cast<QWidget *>(CSX), static_cast<QWidget *>(CSD), static_cast<QWidget *>(DSXS),
                       static_cast<QWidget *>(DSXE), static_cast<QWidget *>(DSDS), static_cast<QWidget *>(DSDE)})
        c->setEnabled(on);
    for (QCheckBox *c : CXQ)
        c->setEnabled(on);
}

void ProgramPanel::op1_Click()
{
    txtPlay->setEnabled(false);
    if (ProgramRecord *r = selectedProgram())
        r->PT = 1;
    EnableSchedule(false);
    calcShowTime();
}

void ProgramPanel::op3_Click()
{
    txtPlay->setEnabled(true);
    if (ProgramRecord *r = selectedProgram()) {
        r->PT = 3;
        // setText here does not fire textEdited, so segment 4 is shown, not stored.
        txtPlay->setText(settings::parseSchedule(r->PP).playSeconds);
    }
    EnableSchedule(false);
    calcShowTime();
}

void ProgramPanel::op2_Click()
{
    txtPlay->setEnabled(false);
    EnableSchedule(true);
    ProgramRecord *r = selectedProgram();
    if (!r) {
        calcShowTime();
        return;
    }
    // The schedule frame is enabled before loading, so the boxes being set are live.
    r->PT = 2;
    // The handlers of the controls run as each is set; once all are set the
    // record holds exactly the segments applied.
    const settings::Schedule s = settings::parseSchedule(r->PP);
    if (s.dateOn) {
        DSXS->setEnabled(true);
        DSXE->setEnabled(true);
        DSXS->setDate(s.dateStart);
        DSXE->setDate(s.dateEnd);
        // The dates are set before the box, so CSX_Click stores the loaded dates when it turns on.
        // When the box was already on, DSX_Change has already stored them.
        CSX->setChecked(true);
    } else {
        DSXS->setEnabled(false);
        DSXE->setEnabled(false);
        CSX->setChecked(false);
    }
    for (int k = 0; k < 7; ++k)
        CXQ[k]->setChecked(s.days[size_t(k)]);
    if (s.timeOn) {
        DSDS->setEnabled(true);
        DSDE->setEnabled(true);
        DSDS->setTime(s.timeStart);
        DSDE->setTime(s.timeEnd);
        // When CSD turns on, CSD_Click writes times only over an all-zero segment 3, so a stored
        // time range survives.
        CSD->setChecked(true);
    } else {
        DSDS->setEnabled(false);
        DSDE->setEnabled(false);
        CSD->setChecked(false);
    }
    txtPlay->setText(s.playSeconds);
    calcShowTime();
}

void ProgramPanel::CSX_Click()
{
    const bool on = CSX->isChecked();
    DSXS->setEnabled(on);
    DSXE->setEnabled(on);
    // Segment 1 is '1' followed by the start and end dates as yyyyMMdd, 17 characters in all. Off
    // is '1' and sixteen zeros.
    if (on)
        storeSegment(1, QLatin1Char('1') + DSXS->date().toString(QStringLiteral("yyyyMMdd")) + DSXE->date().toString(QStringLiteral("yyyyMMdd")));
    else
        storeSegment(1, QStringLiteral("10000000000000000"));
}

void ProgramPanel::CSD_Click()
{
    const bool on = CSD->isChecked();
    DSDS->setEnabled(on);
    DSDE->setEnabled(on);
    // Off stores '3' and twelve zeros. On keeps any stored range and writes the editors' times
    // only over the zero segment, so 08:00:00 to 18:00:00 gives "3080000180000".
    if (!on)
        storeSegment(3, QStringLiteral("3000000000000"));
    else if (segmentOf(3) == QLatin1String("3000000000000"))
        storeSegment(3, QLatin1Char('3') + DSDS->time().toString(QStringLiteral("HHmmss")) + DSDE->time().toString(QStringLiteral("HHmmss")));
}

void ProgramPanel::CXQ_Click()
{
    // One digit per weekday, Monday first: with Monday to Friday checked the segment is
    // "21111100".
    QString seg = QStringLiteral("2");
    for (QCheckBox *c : CXQ)
        seg += c->isChecked() ? u'1' : u'0';
    storeSegment(2, seg);
}

void ProgramPanel::DSX_Change()
{
    storeSegment(1, QLatin1Char('1') + DSXS->date().toString(QStringLiteral("yyyyMMdd")) + DSXE->date().toString(QStringLiteral("yyyyMMdd")));
}

void ProgramPanel::DSD_Change()
{
    storeSegment(3, QLatin1Char('3') + DSDS->time().toString(QStringLiteral("HHmmss")) + DSDE->time().toString(QStringLiteral("HHmmss")));
}

void ProgramPanel::txtPlay_KeyUp()
{
    const QString t = txtPlay->text();
    // Empty text stores nothing but still recomputes the time. The number is reformatted, so
    // typing "0042" stores "442".
    if (!t.isEmpty())
        storeSegment(4, QLatin1Char('4') + QString::number(t.toLongLong()));
    calcShowTime();
}

void ProgramPanel::GetProgram()
{
    ScreenRecord &s = m_w.model->currentScreenRecord();
    // An out-of-range current program leaves the panel as it is.
    if (m_w.model->currentProgram() < 0 || m_w.model->currentProgram() >= s.Programs.size())
        return;
    const ProgramRecord &r = s.Programs[m_w.model->currentProgram()];
    QRadioButton *op = r.PT == 2 ? op2 : r.PT == 3 ? op3 : op1;
    // An option that is already chosen fires no toggled signal, so its handler is called directly
    // below to reload this program.
    const bool changes = !op->isChecked();
    op->setChecked(true); // runs the option's handler when the choice changes
    if (!changes) {
        if (op == op2)
            op2_Click(); // the schedule of this program, not the last one shown
        else if (op == op3)
            op3_Click();
        else
            op1_Click();
    }

    // Border group.
    ProgramRecord &rec = s.Programs[m_w.model->currentProgram()];
    {
        // Blocked so chkHB_Click neither resets the border fields nor relays the areas. The box is
        // on only for PHB 1 with a nonzero PT.
        const QSignalBlocker block(chkHB);
        chkHB->setChecked(rec.PHB == 1 && rec.PT != 0);
    }
    if (rec.PHB == 1 && rec.PT != 0) {
        borderLists(true);
        selectBorderItems(rec);
        // Only the top and bottom shrink here: a 64×32 screen with PHBH 2 gives 0, 2, 64, 30.
        rec.InnerLeft = 0;
        rec.InnerRight = qint16(s.Width);
        rec.InnerTop = rec.PHBH;
        rec.InnerBottom = qint16(s.Height - rec.PHBH);
        ShowHB(true);
    } else {
        borderLists(false);
        rec.InnerLeft = 0;
        rec.InnerTop = 0;
        rec.InnerRight = qint16(s.Width);
        rec.InnerBottom = qint16(s.Height);
        QComboBox *height = m_h.list(PanelList::ProgramBorderHeight);
        const QSignalBlocker block(height); // shows "2" without storing it
        // Index 1 is the item for height 2.
        height->setCurrentIndex(1);
        ShowHB(false);
    }
    // A card of type 17 plays no border on a program with a digital clock;
    // the background is then left as shown.
    bool clock = false;
    // Any digital clock area in the program hides the border group on card type 17.
    if (s.CurType == 17)
        for (int t : m_w.model->areasOf(model::TrimRight(rec.PK)))
            if (ucLed *a = m_w.model->area(t); a && a->CtrlStyle() == KindDigitalClock)
                clock = true;
    setBorderGroupVisible(!clock);
    if (clock) {
        const QSignalBlocker block(chkHB);
        chkHB->setChecked(false);
        return;
    }
    // The background boxes are shown from the record first, then the model shows the stored file.
    showBackground(rec);
    m_w.model->showBackground(rec.PBKPATH);
}

} // namespace zx::panels
