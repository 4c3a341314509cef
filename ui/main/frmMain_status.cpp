// The status bar's figures: the memory figure, the progress box's drawing and
// the play-time estimate (the status texts and boxes are ui::StatusBar's);
// the weather texts of subtitle areas.
#include "area/settingsstrings.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "comm/ModelTable.h"
#include "comm/clsSetting.h"
#include "compiler/Compiler.h"
#include "platform/clock.h"
#include "project/ModelServices.h"
#include "project/TreeView.h"
#include "ui/main/StatusFigures.h"
#include "ui/main/frmMainParts.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QLocale>
#include <QPainter>
#include <QStatusBar>

using namespace zx;

// The text goes to status panel 5, and pMem is hidden each time a figure is set this way.
void frmMain::setMemoryText(const QString &text)
{
    statusPanels[5]->setText(text);
    pMem->hide();
}

void zx::ui::drawProgress(PictureBox *box, float percent, bool allowFull)
{
    if (!box)
        return;
    // Unless allowFull is set, 0 is shown as 1 and 100 as 99, so only a caller that allows it sees
    // either end; anything above 100 is capped at 100.
    double v = percent;
    if (v == 0 && !allowFull)
        v = 1;
    else if (v == 100 && !allowFull)
        v = 99;
    if (v >= 100)
        v = 100;
    QString num = QString::number(v, 'f', 2);
    // A leading zero is dropped: 0.5 cannot reach here without allowFull, but with it 0.5 prints
    // as ".50% ".
    if (num.startsWith(QLatin1String("0.")))
        num.remove(0, 1);
    const QString text = num + QStringLiteral("% ");
    QImage &img = box->image();
    // The backing image is remade, white, only when missing or of another size than the box;
    // otherwise the old picture is drawn over.
    if (img.size() != box->size() || img.isNull()) {
        img = QImage(std::max(1, box->width()), std::max(1, box->height()), QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    const QColor fore(0, 0, 128), back(Qt::white);
    QPainter p(&img);
    const QFontMetrics fm(box->font());
    const int tw = fm.horizontalAdvance(text), th = fm.height();
    // The text is centred on the box and drawn two pixels higher than its white backing.
    const int x = img.width() / 2 - tw / 2, y = img.height() / 2 - th / 2;
    p.fillRect(QRect(x, y, tw, th), back);
    p.setPen(fore);
    p.setFont(box->font());
    p.drawText(QRect(x, y - 2, tw, th), Qt::AlignLeft | Qt::AlignTop, text);
    // Not-XOR fill: the bar turns dark blue and the text inside it white.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // The bar uses the raw percent, not the clamped one: 50 on a 200-pixel box fills 100 pixels.
    if (percent > 0)
        p.fillRect(QRect(0, 0, int(img.width() * double(percent) / 100.0), img.height()), fore);
    p.end();
    if (percent <= 0) {
        // The whole box in the back colour, the text printed again.
        img.fill(back);
        QPainter q(&img);
        q.setPen(fore);
        q.setFont(box->font());
        q.drawText(QRect(x, y - 2, tw, th), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // printed keeps the text last drawn.
    box->printed = text;
    box->repaint();
}

void frmMain::showPlayTime()
{
    if (!WindowActivated)
        return;
    const ScreenRecord &s = model.currentScreenRecord();
    // The estimate is made only for card types 97 and 98, and only once the window has been
    // activated.
    if (s.CurType != 97 && s.CurType != 98)
        return;
    TreeNode *screen = nullptr;
    // The current screen's node is the one whose trimmed key is "R" followed by the screen number,
    // e.g. "R2".
    for (TreeNode *n : model.tree->Nodes())
        if (n->Key().trimmed() == QStringLiteral("R") + QString::number(model.currentScreen())) {
            screen = n;
            break;
        }
    if (!screen)
        return; // no node for the current screen: the panel keeps its text
    if (screen->Children() == 0) {
        statusPanels[4]->setText(Text(txt::StatusIdle));
        return;
    }
    ScreenRecord &rec = model.currentScreenRecord();
    auto playLength = [](const ProgramRecord &r) {
        return double(zx::settings::schedulePlaySeconds(r.PP));
    };
    auto isTime = [](int k) { return KindHas(k, &ContentKindInfo::showsTime); };
    double total = 0;
    for (int c = 0; c < screen->Children(); ++c) {
        TreeNode *prog = screen->ChildAt(c);
        const QVector<int> items = model.areasOf(prog);
        if (items.isEmpty())
            continue;
        ProgramRecord *r = nullptr;
        for (ProgramRecord &p : rec.Programs)
            if (p.PK == prog->Key().trimmed()) {
                r = &p;
                break;
            }
        // A program node without a matching record by PK stops the whole estimate: the panel keeps
        // its old text.
        if (!r)
            return;
        // A program holding just one time-showing area is forced to play type 3 and counts its
        // schedule length.
        if (items.size() == 1) {
            ucLed *a = model.area(items[0]);
            if (a && isTime(a->CtrlStyle())) {
                if (r->PT != 3)
                    r->PT = 3;
                total += playLength(*r);
                continue;
            }
        }
        // Only the first usable area decides a program's time (the loop breaks after it);
        // time-showing areas are passed over when others share the program. Play type 2 adds
        // nothing.
        for (int item : items) {
            ucLed *a = model.area(item);
            if (!a)
                continue;
            if (isTime(a->CtrlStyle()) && items.size() > 1)
                continue;
            if (r->PT == 1) {
                double f = 1.0;
                // f doubles per speed step above 1: speed 3 gives f = 4.
                for (int k = 1; k < a->SpeedOfEnter(); ++k)
                    f *= 2;
                const double T = double(a->TimeOfShow());
                const int e = a->StyleOfEnter();
                const double W = a->width(), H = std::max(1, a->height());
                double t;
                // Effects 17 to 20 run by text width alone: txtW 400 and f 4 give 400*5*4/1000 = 8
                // seconds plus the show time. Other effects scale the width pass by text height
                // (13, 14) or text width over the area height, which is kept at least 1.
                if (e >= 17 && e <= 20)
                    t = a->txtW() * 5 * f / 1000 + T;
                else if (e == 13 || e == 14)
                    t = (W * 5 * f / 1000 + T) * a->txtH() / H;
                else
                    t = (W * 5 * f / 1000 + T) * a->txtW() / H;
                total += t;
            } else if (r->PT != 2) {
                total += playLength(*r);
            }
            break;
        }
    }
    statusPanels[4]->setText(Text(ptext::PlayTimeAbout).arg(QLocale().toString(total, 'g', 15)));
}

// ---- weather ------------------------------------------------------------------------------
void frmMain::MakeWeather(const QStringList &values)
{
    // One saved slot per area index, slot 0 included, so ResetWeth can restore by the same index.
    m_weatherSaved = QStringList();
    for (int i = 0; i < model.areas.size(); ++i)
        m_weatherSaved << QString();
    m_weatherMade = true;
    // Missing values read as empty strings.
    const QString v0 = values.value(0), v1 = values.value(1), v2 = values.value(2);
    for (int i = 1; i < model.areas.size(); ++i) {
        ucLed *a = model.area(i);
        if (!a || a->CtrlStyle() != KindSubtitle)
            continue;
        QString t = a->PrtMsg();
        m_weatherSaved[i] = t;
        // In each subtitle area the date marker becomes today's long-format date, and the other
        // three markers get values 0, 2 and 1 appended after a colon.
        t.replace(QStringLiteral("日期"), QLocale().toString(clock::now().date(), QLocale::LongFormat));
        t.replace(QStringLiteral("天气"), QStringLiteral("天气:") + v0);
        t.replace(QStringLiteral("风向"), QStringLiteral("风向:") + v2);
        t.replace(QStringLiteral("温度"), QStringLiteral("温度:") + v1);
        a->setPrtMsg(t);
    }
}

void frmMain::ResetWeth()
{
    // Only areas that MakeWeather saw get their text back.
    if (!m_weatherMade)
        return;
    // Only indices present both in the model and in the saved list are restored.
    for (int i = 1; i < model.areas.size() && i < m_weatherSaved.size(); ++i) {
        ucLed *a = model.area(i);
        if (a && a->CtrlStyle() == KindSubtitle)
            a->setPrtMsg(m_weatherSaved[i]);
    }
}

// ---- memory figure and card adaptation ------------------------------------------
QString zx::ui::memoryFigure(QString text, double area, double screen, double cardBytes)
{
    // @S is the area's size in KiB with two decimals: 5120 bytes give "5.00".
    text.replace(QStringLiteral("@S"), QString::asprintf("%.2f", area / 1024.0));
    // The share of a card whose memory size is unknown (0) is shown as a dash.
    text.replace(QStringLiteral("@M"), cardBytes > 0 ? QString::asprintf("%.2f%%", screen / cardBytes * 100.0)
                                                     : QStringLiteral("\u2014"));
    return text;
}

void frmMain::ReCount(int index)
{
    // An area that cannot be counted gives 0.
    const double a = double(zx::CountMem(*m_compiler, index).value_or(0));
    // The screen's figure: only the areas that changed are counted again.
    m_memory.mark(index);
    if (model.selectedArea())
        m_memory.mark(model.indexOfArea(model.selectedArea()));
    const double b = double(m_memory.screenTotal(*m_compiler).value_or(0));
    const qint16 type = model.currentScreenRecord().CurType;
    // GetRomSize's figure is multiplied by 1048576 to compare in bytes; 0 means no known size.
    const double card = Capabilities().GetRomSize(type) * 1048576.0;
    const QString t = zx::ui::memoryFigure(Text(txt::MemoryUse), a, b, card);
    // A card without a known memory size has nothing to exceed.
    if (card > 0 && b > card)
        m_statusBar->message(t);
    setMemoryText(t);
    if (type == 97 || type == 98)
        showPlayTime();
}

void frmMain::AdaptToCard(qint16 cardType)
{
    const bool simple80 = cardType == 80, simple17 = cardType == 17;
    auto button = [this](const char *key) -> ToolButton * {
        for (ToolButton &b : toolButtons)
            if (b.Key == QLatin1String(key))
                return &b;
        return nullptr;
    };
    // Card 80 hides these three buttons; the next group is hidden for both card 80 and card 17.
    for (const char *k : {"ani", "bp", "time"})
        if (ToolButton *b = button(k))
            b->setVisible(!simple80);
    for (const char *k : {"djs", "nl", "ld", "up", "lf", "dn", "rt"})
        if (ToolButton *b = button(k))
            b->setVisible(!simple80 && !simple17);
    // Edit menu: adding animations, clocks, timers and lunar calendars and
    // the alignment entries, as the toolbar buttons.
    for (int i : {9, 10, 13, 14, 15, 16, 17})
        if (i < editActions.size())
            editActions[i]->setVisible(!simple17);
    // Edit entry 8 is shown for every card.
    if (editActions.size() > 8)
        editActions[8]->setVisible(true);
    fillEffectLists(cardType);
    TrimPanelsForCard(cardType, false);
    if (QComboBox *hbg = list(zx::ui::PanelList::ProgramBorderHeight)) {
        const int steps = simple17 ? 4 : 8;
        // The border-height list is rebuilt only when its count differs: 1 to 4 for card 17, else
        // 1 to 8. Signals are blocked during the rebuild, and the old choice is kept within range,
        // so 6 becomes 3 on card 17; no choice (-1) stays -1.
        if (hbg->count() != steps) {
            const QSignalBlocker block(hbg);
            const int was = hbg->currentIndex();
            hbg->clear();
            for (int i = 1; i <= steps; ++i)
                hbg->addItem(QString::number(i));
            hbg->setCurrentIndex(std::min(was, steps - 1));
        }
    }
}
