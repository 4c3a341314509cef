// The program preview: start, stop and the run of the border strips.
#include "ui/main/ProgramPreview.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "ui/main/UserNotices.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace zx {

namespace {

// True only for a non-null node whose key is non-empty and starts with c. An empty key or a null
// node gives false, so any selection can be tested.
bool keyIs(const TreeNode *n, QChar c) { return n && !n->Key().isEmpty() && n->Key()[0] == c; }

} // namespace

ProgramPreview::ProgramPreview(ProjectModel &model, Host &host, const Strips &strips)
    : m_model(model), m_host(host), m_s(strips)
{
}

bool ProgramPreview::start()
{
    ProjectModel &model = m_model;
    // Every refusal releases the preview button before returning false, so the button never stays
    // pressed for a preview that did not start.
    auto refuse = [&] {
        m_host.setPreviewPressed(false);
        return false;
    };
    // Areas are used from index 1, so a project whose list holds index 0 alone has nothing to
    // play.
    if (model.areas.size() <= 1)
        return refuse();
    m_host.setPreviewPressed(true);
    TreeNode *N = model.tree->SelectedItem();
    // The overlap marks must be fresh before the loop below, because the loop reads tColor 1 as
    // the sign of an overlapping area.
    m_host.markOverlaps();
    for (int i = 1; i < model.areas.size(); ++i) {
        ucLed *a = model.area(i);
        if (!a || a->tColor != 1)
            continue;
        for (TreeNode *n : model.tree->Nodes())
            if (keyIs(n, u'c') && model.areasOf(n).contains(i)) {
                m_model.select(n);
                m_host.notices().message(Text(txt::MessagesOverlap));
                return refuse();
            }
    }
    // An m-keyed selection previews its parent; a c-keyed one previews itself.
    if (keyIs(N, u'm')) {
        m_model.select(N->Parent());
    } else if (keyIs(N, u'c')) {
        m_model.select(N);
    } else {
        // The first program of the first screen; none: refused like an empty project.
        TreeNode *first = model.tree->Item(1) && model.tree->Item(1)->Child() ? model.tree->Item(1)->Child()->Child() : nullptr;
        if (!first)
            return refuse();
        m_model.select(first);
    }
    // The tree and panes stay locked while the areas play; stop() unlocks both, but stopForSend
    // does not.
    model.tree->setEnabled(false);
    m_host.setPanesEnabled(false);
    m_running = true;
    // Only areas visible within the canvas start playing, while stop() halts every area whatever
    // its visibility.
    for (int i = 1; i < model.areas.size(); ++i)
        if (ucLed *a = model.area(i); a && a->isVisibleTo(model.canvas))
            a->setPlay(true);
    ProgramRecord *r = model.currentProgramRecord();
    if (r && r->PBKGIF) {
        const QString path = r->PBKPATH.trimmed();
        bool shown = false;
        // A non-GIF file shows only if it exists, as a stretched picture. A GIF path, matched on
        // its suffix in any case, goes to the animation loader, whose result decides.
        if (QFileInfo(path).suffix().toUpper() != QLatin1String("GIF")) {
            model.background->setCtrlStyle(KindPicture);
            if (QFileInfo::exists(path)) {
                model.background->LoadPic(path);
                model.background->setStretchPic(3);
                shown = true;
            }
        } else {
            model.background->setCtrlStyle(KindAnimation);
            shown = model.background->LoadAnimatedGIF_File(path);
        }
        if (shown) {
            model.background->show();
            // The background fills the canvas and is lowered beneath the areas.
            model.background->setGeometry(0, 0, model.canvas->width(), model.canvas->height());
            model.background->setPlay(true);
            model.background->lower();
        }
    }
    // Border strips run only when PHB is 1. Each twin copies its strip's size and picture, then
    // sits one strip length off its strip, so the pair forms a gapless belt.
    if (r && r->PHB == 1) {
        const QLabel *strips[4] = {m_s.top, m_s.left, m_s.right, m_s.bottom};
        QVector<QLabel *> &twin = m_s.twins;
        for (int k = 0; k < 4; ++k) {
            twin[k]->resize(strips[k]->size());
            twin[k]->setPixmap(strips[k]->pixmap());
        }
        const int W = model.canvas->width(), H = model.canvas->height();
        auto at = [&](int k, int x, int y) {
            twin[k]->move(x, y);
            twin[k]->show();
        };
        // For style 1 with a 640-wide top twin, the twin starts at x -640, just left of the top
        // strip at its home x 0, ready to follow it rightwards. Other styles place no twin.
        if (r->PHBST == 1 || r->PHBST == 4) {
            at(0, -twin[0]->width(), 0);
            at(1, 0, twin[1]->height());
            at(2, W - twin[2]->width(), -twin[2]->height());
            at(3, twin[3]->width(), H - twin[3]->height());
        } else if (r->PHBST == 2 || r->PHBST == 5) {
            at(0, twin[0]->width(), 0);
            at(1, 0, -twin[1]->height());
            at(2, W - twin[2]->width(), twin[2]->height());
            at(3, -twin[3]->width(), H - twin[3]->height());
        }
        // The tick interval grows with PHBS: PHBS 0 gives 50 ms and PHBS 3 gives 200 ms.
        m_s.timer->setInterval((r->PHBS + 1) * 50);
        m_s.timer->start();
    }
    return true;
}

// Stops the timer, hides the twins and narrows them to MoveStepX, then returns each strip to its
// home edge (top and bottom to x 0, left and right to y 0), keeping the other coordinate.
void ProgramPreview::restStrips()
{
    m_s.timer->stop();
    for (QLabel *t : m_s.twins) {
        t->hide();
        t->resize(MoveStepX, t->height());
    }
    // The strips reappear only for a program with border strips, because step() may have hidden
    // them while blinking.
    if (ProgramRecord *r = m_model.currentProgramRecord(); r && r->PHB == 1)
        for (QWidget *s : {m_s.top, m_s.bottom, m_s.left, m_s.right})
            s->show();
    m_s.top->move(0, m_s.top->y());
    m_s.bottom->move(0, m_s.bottom->y());
    m_s.left->move(m_s.left->x(), 0);
    m_s.right->move(m_s.right->x(), 0);
}

void ProgramPreview::stop()
{
    ProjectModel &model = m_model;
    m_host.setPreviewPressed(false);
    m_running = false;
    model.tree->setEnabled(true);
    m_host.setPanesEnabled(true);
    for (int i = 1; i < model.areas.size(); ++i)
        if (ucLed *a = model.area(i)) {
            a->setPlay(false);
            a->HideLP(false);
        }
    model.background->setPlay(false);
    model.background->hide();
    restStrips();
}

// Leaves the tree and panes locked and the background as it is; only the areas and strips stop.
void ProgramPreview::stopForSend()
{
    for (int i = 1; i < m_model.areas.size(); ++i)
        if (ucLed *a = m_model.area(i))
            a->setPlay(false);
    m_running = false;
    restStrips();
    m_host.setPreviewPressed(false);
}

void ProgramPreview::step()
{
    // Without a current program the tick does nothing.
    ProgramRecord *r = m_model.currentProgramRecord();
    if (!r)
        return;
    QWidget *const strips[4] = {m_s.top, m_s.left, m_s.right, m_s.bottom};
    // The strips and their twins stay above the areas.
    for (QWidget *s : strips)
        s->raise();
    for (QLabel *t : m_s.twins)
        t->raise();
    const int style = r->PHBST;
    // Each tick moves the belts PHBBC + 1 pixels, so PHBBC 2 moves 3 pixels.
    const int step = r->PHBBC + 1;
    // Clockwise (1, 4): the top runs right, the right down, the bottom left,
    // the left up; anticlockwise (2, 5) the other way round.
    const int dir = (style == 1 || style == 4) ? 1 : (style == 2 || style == 5) ? -1 : 0;
    if (dir) {
        // Each strip and its twin form a belt: whichever has run a full
        // length past the strip's home place goes back behind the other.
        auto run = [step](QWidget *strip, QWidget *twin, int d, bool horizontal) {
            auto along = [horizontal](QWidget *w) { return horizontal ? w->x() : w->y(); };
            auto place = [horizontal](QWidget *w, int v) {
                if (horizontal)
                    w->move(v, w->y());
                else
                    w->move(w->x(), v);
            };
            const int L = horizontal ? strip->width() : strip->height();
            int p = along(strip) + d * step;
            int q = along(twin) + d * step;
            // With L 640 and step 3 running right, a strip at 639 and its twin at -1 move to 642
            // and 2. Since 642 >= 640, the strip jumps to 2 - 640 = -638, behind the twin, and the
            // belt keeps no gap.
            if (d > 0) {
                if (p >= L)
                    p = q - L;
                else if (q >= L)
                    q = p - L;
            } else {
                // Mirror case: with d < 0, whichever of the pair has gone a full length left of
                // home is placed one length to the right of the other.
                if (p <= -L)
                    p = q + L;
                else if (q <= -L)
                    q = p + L;
            }
            place(strip, p);
            place(twin, q);
        };
        run(m_s.top, m_s.twins[0], dir, true);
        // The left and bottom strips take -dir, so in clockwise styles the left runs up and the
        // bottom runs left.
        run(m_s.left, m_s.twins[1], -dir, false);
        run(m_s.right, m_s.twins[2], dir, false);
        run(m_s.bottom, m_s.twins[3], -dir, true);
    }
    // Styles 3 to 5 blink: each tick toggles all strips, judged by whether the top strip is
    // visible. Style 3 has no belt, so its twins stay hidden.
    if (style == 3 || style == 4 || style == 5) {
        if (m_s.top->isVisibleTo(m_model.canvas)) {
            for (QWidget *s : strips)
                s->hide();
            for (QLabel *t : m_s.twins)
                t->hide();
        } else {
            for (QWidget *s : strips)
                s->show();
            if (style != 3)
                for (QLabel *t : m_s.twins)
                    t->show();
        }
    }
}

} // namespace zx
