#include "ui/panels/ProgramPanel.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/settingsstrings.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zx::panels {

namespace {

QString trimRight(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

} // namespace

ProgramPanel::ProgramPanel(frmMain *w) : QObject(w), m_w(w)
{
    setObjectName(QStringLiteral("ProgramPanel"));
    QWidget *panel = w->PicStatus[0];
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
    for (int k = 0; k < 7; ++k) {
        auto *c = new QCheckBox(frSchedule);
        c->setObjectName(QStringLiteral("CXQ%1").arg(k));
        c->setChecked(true);
        week->addWidget(c);
        CXQ << c;
    }
    sl->addLayout(week, 2, 0, 1, 3);

    if (grid) {
        grid->addWidget(mode, 0, 2, 5, 1, Qt::AlignTop);
        grid->addWidget(frSchedule, 0, 3, 5, 1, Qt::AlignTop);
    }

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
    connect(txtPlay, &QLineEdit::textEdited, this, [this] { txtPlay_KeyUp(); });
    ApplyTexts();
}

void ProgramPanel::ApplyTexts()
{
    op1->setText(Text(488));
    op2->setText(Text(489));
    op3->setText(Text(490));
    CSX->setText(Text(491));
    CSD->setText(Text(501));
    for (int k = 0; k < 7; ++k)
        CXQ[k]->setText(Text(494 + k));
}

ProgramRecord *ProgramPanel::selectedProgram() const
{
    const TreeNode *node = m_w->tvList ? m_w->tvList->SelectedItem() : nullptr;
    if (!node)
        return nullptr;
    ScreenRecord &s = CurScreenRecord();
    for (ProgramRecord &p : s.Programs)
        if (trimRight(p.PK) == node->Key())
            return &p;
    return nullptr;
}

QString ProgramPanel::segmentOf(int n) const
{
    const ProgramRecord *r = selectedProgram();
    return r ? settings::scheduleSegment(settings::parseSchedule(r->PP), n) : QString();
}

void ProgramPanel::storeSegment(int n, const QString &segment)
{
    if (!m_w->WindowActivated)
        return;
    ProgramRecord *r = selectedProgram();
    if (!r)
        return;
    const settings::Schedule s = settings::parseSchedule(r->PP);
    QStringList segs;
    for (int k = 1; k <= 4; ++k)
        segs << (k == n ? segment : settings::scheduleSegment(s, k));
    r->PP = segs.join(u'|');
}

void ProgramPanel::calcShowTime()
{
    if (m_w->hooks.calcShowTime)
        m_w->hooks.calcShowTime();
}

void ProgramPanel::EnableSchedule(bool on)
{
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
    r->PT = 2;
    // The handlers of the controls run as each is set; once all are set the
    // record holds exactly the segments applied.
    const settings::Schedule s = settings::parseSchedule(r->PP);
    if (s.dateOn) {
        DSXS->setEnabled(true);
        DSXE->setEnabled(true);
        DSXS->setDate(s.dateStart);
        DSXE->setDate(s.dateEnd);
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
    if (!on)
        storeSegment(3, QStringLiteral("3000000000000"));
    else if (segmentOf(3) == QLatin1String("3000000000000"))
        storeSegment(3, QLatin1Char('3') + DSDS->time().toString(QStringLiteral("HHmmss")) + DSDE->time().toString(QStringLiteral("HHmmss")));
}

void ProgramPanel::CXQ_Click()
{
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
    if (!t.isEmpty())
        storeSegment(4, QLatin1Char('4') + QString::number(t.toLongLong()));
    calcShowTime();
}

void ProgramPanel::GetProgram()
{
    ScreenRecord &s = CurScreenRecord();
    if (CurProgram < 0 || CurProgram >= s.Programs.size())
        return;
    const ProgramRecord &r = s.Programs[CurProgram];
    QRadioButton *op = r.PT == 2 ? op2 : r.PT == 3 ? op3 : op1;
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
}

} // namespace zx::panels
