/*
 * Implements the LED display area: one widget holding one content kind (subtitle, picture, table,
 * rich text, analog or digital clock, animation, timer, lunar calendar) that it draws into
 * off-screen canvases. pText takes the content; pSkin receives it with clock texts, inversion and
 * border, and painting shows pShow when visible, else pSkin. Drawing can be owed: setters call
 * RedrawContent, which draws at once or defers, and EnsureDrawn settles the debt before painting,
 * playing or reading pictures. Effect engines and animation players come from a registered
 * AreaEffectsSource, and eight lazily made handle labels report mouse events as signals.
 */
#include "area/ucLed.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "area/areaservices.h"
#include "area/inputcodes.h"
#include "area/textmeasure.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/rtf.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace zx;

// The base source makes neither, so an area then has no effect engine and m_gif stays null, which
// every use of either below checks.
std::unique_ptr<AreaEffectEngine> AreaEffectsSource::makeEffectEngine(ucLed &) { return nullptr; }
AreaGifPlayer *AreaEffectsSource::makeGifPlayer(ucLed &) { return nullptr; }

namespace {
// None until effects/ registers its own at start-up.
AreaEffectsSource *g_effectsSource = nullptr;
} // namespace

// The constructor asks the source for an engine only once, so only areas made after this call get
// one; players are asked for later, when first needed.
void ucLed::setEffectsSource(AreaEffectsSource *source) { g_effectsSource = source; }
AreaEffectsSource *ucLed::effectsSource() { return g_effectsSource; }

namespace {

// The DialStyle text of a new area, in the six "|"-separated fields parseDialText reads.
const char *const kDefaultDialStyle = "0,北京|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0";
constexpr int kHandleSize = 4; // 60 twips at 15 twips per pixel
// Colours in Windows COLORREF order 0x00BBGGRR, red in the low byte, as setForeColor and the
// messages store them.
constexpr qint32 kRed = 0x0000FF;
constexpr qint32 kYellow = 0x00FFFF;

// The face an area starts with: DefaultFont, or the program's Chinese face
// while it is unset.
QString startFace() { return DefaultFont.isEmpty() ? fonts::defaultChineseFace() : DefaultFont; }

// Key codes as the handlers expect them (the windows virtual-key numbers).
qint16 keyCode(int key)
{
    // Qt's letter and digit key values equal their ASCII codes, which are also their virtual-key
    // numbers.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return qint16(key);
    switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    default:
        // F1 to F24 map to 112 to 135.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
            return qint16(112 + key - Qt::Key_F1);
        // Any other key keeps only its low 15 bits so that it fits a qint16.
        return qint16(key & 0x7FFF);
    }
}

// Runs a converter that reads the area's pictures: an undrawn area draws
// first, and one nobody sees gives its pictures back afterwards.
template <typename F>
auto withPictures(ucLed &a, F &&convert) -> decltype(convert())
{
    // owed is read before EnsureDrawn clears it, so the pictures are given back only when this
    // very call drew them and the area is hidden; ReleasePictures may still keep them.
    const bool owed = a.DrawingOwed();
    a.EnsureDrawn();
    auto result = convert();
    if (owed && !a.isVisible())
        a.ReleasePictures();
    return result;
}

} // namespace

ucLed::ucLed(QWidget *parent) : QWidget(parent)
{
    fonts::installSubstitutions();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    m_fontName = startFace();

    // 1. one message
    SubtitleMessage first;
    first.text = QStringLiteral("Message Text");
    first.fontName = m_fontName;
    // The message list starts with one entry and DelMsg never empties it, so m_msgs[m_curMsg] is
    // always valid for the accessors below.
    m_msgs = {first};
    m_curMsg = 0;
    // 2.-3. area font and font properties (bRefresh is 0: nothing is drawn)
    pText.foreColor = Qt::red;
    pSkin.foreColor = Qt::white;
    pSkin.visible = true;
    // CreateAreaFont also fills fontRecord, which TextWidth and TextHeight read.
    areaFont = CreateAreaFont(16);
    setFontSize(16);
    setFontBold(false);
    setFontItalic(false);
    setFontUnderLine(false);
    setForeColor(kRed);
    // 4. effects stored directly
    m_styleOfEnter = 19;
    m_speedOfEnter = 3;
    m_styleOfShow = 19;
    m_timeOfShow = 5;
    m_styleOfExit = 19;
    m_speedOfExit = 3;
    // The engine is driven by this 25 ms tick; setSpeedOfEnter and ShowMsg rescale the interval
    // later.
    Timer.setInterval(25);
    connect(&Timer, &QTimer::timeout, this, [this] {
        if (m_effects)
            m_effects->tick();
    });
    // 5. handles (made when first shown or asked for)
    SetLPColor(Qt::white);
    HideLP(false);
    LayoutHandles();
    // 6.
    m_hbg = 0;
    m_hbStyle = 1;
    drawRect = {0, 0, width(), height()};
    // The text box runs from the left margin to the width less the right margin, over the full
    // height.
    textBox = {m_leftMargin, 0, width() - m_rightMargin, height()};
    // 8.
    dataBuild = 0;
    m_isFX = false;
    Pi = 4.0 * std::atan(1.0);
    // 10.
    m_dialStyle = QString::fromUtf8(kDefaultDialStyle);
    m_hbys = 12;
    m_leftMargin = 0;
    m_rightMargin = 0;
    m_stretchPic = 3;

    // The animation player is made when the area first needs one (kind 5);
    // it starts with its own handle colour, as it always did.
    m_gifLPColor = QColor();
    // The engine is asked for here and nowhere else, while the animation player waits for
    // ensureGifPlayer.
    if (g_effectsSource)
        m_effects = g_effectsSource->makeEffectEngine(*this);
}

ucLed::~ucLed() = default;

void ucLed::ensureGifPlayer()
{
    // Does nothing when a player already exists or no source is registered, so callers may call it
    // freely and must still check m_gif.
    if (m_gif || !g_effectsSource)
        return;
    {
        m_gif = g_effectsSource->makeGifPlayer(*this);
        if (m_gif) {
            m_gif->setParent(this);
            m_gif->hide();
            // The filter lets key presses on the player reach KeyDown through eventFilter, and the
            // connections below make the player's mouse, frame and handle signals come out of the
            // area itself.
            m_gif->installEventFilter(this);
            connect(m_gif, &AreaGifPlayer::DblClick, this, &ucLed::DblClick);
            connect(m_gif, &AreaGifPlayer::MouseDown, this, &ucLed::MouseDown);
            connect(m_gif, &AreaGifPlayer::MouseMove, this, &ucLed::MouseMove);
            connect(m_gif, &AreaGifPlayer::MouseUp, this, &ucLed::MouseUp);
            connect(m_gif, &AreaGifPlayer::FrameChanged, this, &ucLed::FrameChanged);
            connect(m_gif, &AreaGifPlayer::KeyDown, this, &ucLed::KeyDown);
            connect(m_gif, &AreaGifPlayer::lPMouseDown, this, &ucLed::lPMouseDown);
            connect(m_gif, &AreaGifPlayer::lPMouseMove, this, &ucLed::lPMouseMove);
            connect(m_gif, &AreaGifPlayer::LPMouseUp, this, &ucLed::LPMouseUp);
            // what the player would have been told since the area was made
            m_gif->setGeometry(0, 0, width(), height());
            // A delay of 0 and an invalid colour are the untouched values, so the player keeps its
            // own in those cases.
            if (m_steppedDelay != 0)
                m_gif->setSteppedDelay(m_steppedDelay);
            if (m_gifLPColor.isValid())
                m_gif->SetLPColor(m_gifLPColor);
        }
    }
}

void ucLed::setEffectEngine(std::unique_ptr<AreaEffectEngine> engine) { m_effects = std::move(engine); }

// The document is made when first needed: most areas never hold one.
RichEdit &ucLed::txt()
{
    if (!m_txt)
        m_txt = std::make_unique<RichEdit>();
    return *m_txt;
}

// Either bRefresh at 0 or NoRedraw at -1 blocks every RedrawContent.
bool ucLed::redrawAllowed() const { return bRefresh != 0 && NoRedraw != -1; }

const QImage &ucLed::visibleImage() const { return pShow.visible ? pShow.image() : pSkin.image(); }

// ---------------------------------------------------------------- drawing on demand

bool ucLed::DrawsFromSettings(qint32 kind) { return KindHas(kind, &ContentKindInfo::drawsFromSettings); }

// While drawing is held, every request is put off and recorded as owed; once the hold ends, only
// kinds drawn from their settings go on deferring while owed.
bool ucLed::drawingPutOff()
{
    if (m_holdDrawing) {
        m_drawOwed = true;
        return true;
    }
    // Digital clocks, timers and lunar calendars size themselves as they
    // draw: while their drawing is owed they only work out that size.
    return m_drawOwed && DrawsFromSettings(m_ctrlStyle);
}

bool ucLed::SizesItself(qint32 kind) { return KindHas(kind, &ContentKindInfo::sizesItself); }

void ucLed::measureContent()
{
    switch (m_ctrlStyle) {
    case KindDigitalClock: RenderDigitalClock(); break;
    case KindTimer: RenderTimer(); break;
    case KindLunar: RenderLunar(); break;
    default: break;
    }
}

void ucLed::FitToContent()
{
    // Only kinds that size themselves are measured; the hold makes drawingPutOff answer true
    // throughout, so their render only sets the size.
    if (!SizesItself(m_ctrlStyle))
        return;
    const bool held = std::exchange(m_holdDrawing, true);
    const bool owed = m_drawOwed;
    const QSize before = size();
    measureContent();
    m_holdDrawing = held;
    // An unchanged size means the old pictures still fit, so the owed flag the hold raised is put
    // back; a changed size leaves the drawing owed for the next paint.
    if (size() == before)
        m_drawOwed = owed; // what is drawn is still right
}

void ucLed::HoldDrawing()
{
    m_holdDrawing = true;
    m_drawOwed = true;
}

void ucLed::EndHoldDrawing()
{
    // Other kinds are drawn at once, which EnsureDrawn skips when nothing is owed; kinds drawn
    // from settings wait for the paint that update asks for.
    m_holdDrawing = false;
    // Only a kind that draws from its settings alone may stay undrawn.
    if (!DrawsFromSettings(m_ctrlStyle))
        EnsureDrawn();
    else
        update();
}

// The text picture takes the area's size, but keeps its own width when the
// picture stretches only in height (StretchPic 2) and its own height when it
// stretches only in width (StretchPic 1).
void ucLed::SizeTextPicture(int w, int h)
{
    // With the default StretchPic 3, or any value but 1 and 2, pText takes both the width and the
    // height.
    if (m_stretchPic == 2)
        pText.resize(pText.width(), h);
    else if (m_stretchPic == 1)
        pText.resize(w, pText.height());
    else
        pText.resize(w, h);
}

void ucLed::EnsureDrawn()
{
    // Nothing happens when nothing is owed or drawing is held.
    if (!m_drawOwed || m_holdDrawing)
        return;
    // The flag is cleared before drawing because drawingPutOff answers true while it is owed, and
    // the drawing calls would otherwise put themselves off again.
    m_drawOwed = false;
    const int w = width(), h = height();
    SizeTextPicture(w, h);
    pShow.resize(w, h);
    drawContent();
}

bool ucLed::PicturesReleased() const
{
    // Only the state ReleasePictures leaves counts: drawing owed and all six canvases with no size
    // and no picture.
    if (!m_drawOwed)
        return false;
    for (const gdi::Canvas *c : {&pText, &pSkin, &pShow, &pCache, &pTmp[0], &pTmp[1]})
        if (c->width() != 0 || c->height() != 0 || c->hasPicture())
            return false;
    return true;
}

void ucLed::ReleasePictures()
{
    // Pictures are kept for kinds that cannot be redrawn from their settings, while drawing is
    // held, while dataBuild is non-zero and while playing; otherwise the next paint or reader
    // redraws because the drawing is marked owed.
    if (!DrawsFromSettings(m_ctrlStyle) || m_holdDrawing || dataBuild != 0 || Play())
        return;
    for (gdi::Canvas *c : {&pText, &pSkin, &pShow, &pCache, &pTmp[0], &pTmp[1]}) {
        c->clearPicture();
        c->resize(0, 0);
    }
    m_drawOwed = true;
}

// ---------------------------------------------------------------- properties

void ucLed::setCtrlStyle(qint32 v)
{
    m_ctrlStyle = v;
    if (v == 9)
        setFontSize(0);
    // Each kind change resets that kind's own settings and pictures in ApplyKindDefaults.
    ApplyKindDefaults();
}

// A subtitle's text is its current message; for the other kinds it is m_prtMsg.
QString ucLed::PrtMsg() const { return m_ctrlStyle == KindSubtitle ? m_msgs[m_curMsg].text : m_prtMsg; }

void ucLed::setPrtMsg(const QString &v)
{
    if (m_ctrlStyle == KindSubtitle) {
        // A subtitle keeps the text in its message, in m_prtMsg and in SavedText together, and
        // ReCount tells listeners the content changed.
        m_msgs[m_curMsg].text = v;
        m_prtMsg = v;
        SavedText = v;
        emit ReCount();
    } else {
        m_prtMsg = v;
    }
    RedrawContent();
}

qint32 ucLed::StyleOfEnter() const { return m_ctrlStyle == KindSubtitle ? m_msgs[m_curMsg].effect : m_styleOfEnter; }

void ucLed::setStyleOfEnter(qint32 v)
{
    // Setting the same effect again returns here, with no redraw and no ReCount.
    if (v == m_styleOfEnter)
        return;
    m_scrns = 0;
    if (m_ctrlStyle == KindSubtitle)
        m_msgs[m_curMsg].effect = v;
    m_styleOfEnter = v;
    // Effect 2 marks RandomEffect with -1; every other effect clears it.
    RandomEffect = v == 2 ? -1 : 0;
    if ((v == 13 || v == 14) && KindHas(m_ctrlStyle, &ContentKindInfo::picturePage))
        RenderPicture();
    InitEffectSteps(1);
    switch (m_ctrlStyle) {
    case KindSubtitle: RenderSubtitle(); break;
    case KindPicture: case KindTable: RenderPicture(); break;
    case KindRichText: PrintToPic(0); break;
    default: break;
    }
    BlitToSkin();
    emit ReCount();
}

qint16 ucLed::SpeedOfEnter() const { return m_ctrlStyle == KindSubtitle ? m_msgs[m_curMsg].speed : m_speedOfEnter; }

void ucLed::setSpeedOfEnter(qint16 v)
{
    if (m_ctrlStyle == KindSubtitle)
        m_msgs[m_curMsg].speed = v;
    // The area's own speed is kept along with the message's, because ShowMsg reads the message's
    // speed back.
    m_speedOfEnter = v;
    // computed in 32 bits: speeds above 1310 no longer wrap; 0 ticks as 1
    Timer.setInterval(qMax<qint32>(1, v) * 25);
}

void ucLed::setStyleOfShow(qint32 v)
{
    m_styleOfShow = v;
    if (m_ctrlStyle == KindSubtitle)
        RenderSubtitle();
}

qint32 ucLed::TimeOfShow() const { return m_ctrlStyle == KindSubtitle ? m_msgs[m_curMsg].holdTime : m_timeOfShow; }

void ucLed::setTimeOfShow(qint32 v)
{
    if (m_ctrlStyle == KindSubtitle)
        m_msgs[m_curMsg].holdTime = v;
    m_timeOfShow = v;
}

void ucLed::setStyleOfExit(qint32 v)
{
    m_styleOfExit = v;
    if (m_ctrlStyle == KindSubtitle)
        RenderSubtitle();
    InitEffectSteps(2);
}

template <typename T, typename M>
void ucLed::setFontProperty(T &own, const T &v, M zx::SubtitleMessage::*inMessage, const M &messageValue)
{
    // A subtitle also stores the value in its current message, in the message's own type; bold,
    // italic and underline are stored there as -1 or 0.
    if (m_ctrlStyle == KindSubtitle)
        m_msgs[m_curMsg].*inMessage = messageValue;
    own = v;
    RedrawContent();
}

void ucLed::setFontSize(qint16 v)
{
    // Rich text keeps its font size only: no message and no redraw.
    if (m_ctrlStyle == KindRichText) {
        m_fontSize = v;
        return;
    }
    setFontProperty(m_fontSize, v, &SubtitleMessage::fontSize, v);
}

void ucLed::setFontBold(bool v) { setFontProperty(m_fontBold, v, &SubtitleMessage::bold, qint16(v ? -1 : 0)); }

void ucLed::setFontName(const QString &v) { setFontProperty(m_fontName, v, &SubtitleMessage::fontName, v); }

void ucLed::setFontUnderLine(bool v)
{
    setFontProperty(m_fontUnderline, v, &SubtitleMessage::underline, qint16(v ? -1 : 0));
}

void ucLed::setFontItalic(bool v) { setFontProperty(m_fontItalic, v, &SubtitleMessage::italic, qint16(v ? -1 : 0)); }

void ucLed::setForeColor(qint32 colorRef)
{
    if (m_ctrlStyle == KindSubtitle)
        m_msgs[m_curMsg].color = colorRef;
    m_foreColor = colorRef;
    pText.foreColor = gdi::fromColorRef(colorRef);
    RedrawContent();
}

void ucLed::setPlay(bool on)
{
    // The pictures are drawn before the engine starts playing, because an owed drawing is
    // otherwise made only at paint time.
    if (on)
        EnsureDrawn();
    if (m_effects)
        m_effects->setPlay(on);
}

bool ucLed::Play() const { return m_effects && m_effects->playing(); }

qint16 ucLed::FrameCount()
{
    // For a ControlType other than 17, the live count is cached in m_frameCount; with ControlType
    // 17 an animation answers its player's count, or 0 without one, and caches nothing.
    if (ControlType != 17) {
        if (m_ctrlStyle == KindAnimation && m_gif)
            m_frameCount = m_gif->FrameCount();
        else if (m_ctrlStyle == KindSubtitle)
            m_frameCount = m_msgs[m_curMsg].frameCount;
        return m_frameCount;
    }
    if (m_ctrlStyle == KindAnimation)
        return m_gif ? m_gif->FrameCount() : 0;
    return m_frameCount;
}

qint16 ucLed::SteppedDelay() const
{
    if (m_gif)
        return m_gif->SteppedDelay();
    // a player not made yet reads back what it would hold (no negative delay)
    return g_effectsSource ? qMax<qint16>(0, m_steppedDelay) : m_steppedDelay;
}

void ucLed::setSteppedDelay(qint16 v)
{
    m_steppedDelay = v;
    if (m_gif)
        m_gif->setSteppedDelay(v);
}

qint32 ucLed::Action() const { return m_gif ? m_gif->Action() : 0; }

void ucLed::setAction(qint32 v)
{
    // The player is made on demand here, while Action reads 0 until one exists.
    ensureGifPlayer();
    if (m_gif)
        m_gif->setAction(v);
}

qint16 ucLed::GetDelay() const { return m_gif ? m_gif->GetDelay() : 0; }

void ucLed::setLoc(const QString &v)
{
    m_loc = v;
    // m_loc means something different per kind: a clock redraws, rich text loads the file, a table
    // renders again, and other kinds only store it.
    if (m_ctrlStyle == KindAnalogClock) {
        RedrawContent();
    } else if (m_ctrlStyle == KindRichText) {
        // A path that does not exist loads nothing and records no error, while a file that fails
        // to load records lastError; ReCount is sent either way.
        if (QFile::exists(v) && !txt().LoadFile(v))
            lastError = ErrorDescription(RuntimeError(ErrInvalidArgument, v)); // no rich text that can be read
        emit ReCount();
    } else if (m_ctrlStyle == KindTable) {
        RenderPicture();
    }
}

void ucLed::setStretchPic(qint16 v)
{
    m_stretchPic = v;
    RedrawContent();
}

qint32 ucLed::GetBytesCnt(AreaDataSource &source)
{
    // The estimate of a clock kind, and of a subtitle whose messages the card
    // plays itself, follows from the settings: an undrawn one stays undrawn.
    bool fromSettings = KindHas(m_ctrlStyle, &ContentKindInfo::showsTime);
    if (m_ctrlStyle == KindSubtitle) {
        // A subtitle counts as drawn from its settings only when every message's effect has
        // IsTxtGifOf 0.
        fromSettings = true;
        for (const SubtitleMessage &m : m_msgs)
            fromSettings &= IsTxtGifOf(m.effect, ControlType) == 0;
    }
    if (fromSettings && m_drawOwed)
        return source.getBytesCnt(*this);
    return withPictures(*this, [&] { return source.getBytesCnt(*this); });
}

void ucLed::setHBG(qint16 v)
{
    // Only simple models keep the value; others get 0, and the draw rectangle is inset by that
    // many pixels on each side.
    m_hbg = area::IsSimpleModel(ControlType) ? v : 0;
    drawRect = {m_hbg, m_hbg, width() - m_hbg, height() - m_hbg};
    // JM 2 keeps the draw rectangle's left edge at 0, here and in setJM.
    if (m_jm == 2)
        drawRect.left = 0;
    if (m_ctrlStyle == KindAnimation && m_gif)
        m_gif->setGifHBG(m_hbg);
}

void ucLed::setJM(qint16 v)
{
    m_jm = v;
    if (v == 2)
        drawRect.left = 0;
}

void ucLed::setHBH(qint16 v)
{
    m_hbh = v;
    // The text box's sides are re-derived from the margins and the current width.
    textBox.left = m_leftMargin;
    textBox.right = width() - m_rightMargin;
}

void ucLed::setxh(bool v)
{
    m_xh = v;
    // only the picture kinds draw from a picture; other kinds keep their content
    if (m_ctrlStyle == KindNone || KindHas(m_ctrlStyle, &ContentKindInfo::picturePage))
        RenderPicture();
    else if (m_ctrlStyle == KindAnalogClock)
        RedrawContent(); // the clock face picture is dithered (or not) at once
}

void ucLed::setDialStyle(const QString &v)
{
    // The setting only reaches the drawing through ReCount listeners and Refresh; no content is
    // rendered here.
    m_dialStyle = v;
    emit ReCount();
    Refresh();
}

void ucLed::setLeftMargin(qint16 v)
{
    m_leftMargin = v;
    textBox.left = v;
    // The left x is recorded so that handles made later, and any placeHandles before the next
    // layout, keep it; the left handles are 0, 3 and 5.
    m_lpLeftX = v;
    if (m_lp[0])
        for (int i : {0, 3, 5})
            m_lp[size_t(i)]->move(v, m_lp[size_t(i)]->y());
    if (m_ctrlStyle == KindRichText)
        PrintToPic(0);
}

void ucLed::setRightMargin(qint16 v)
{
    m_rightMargin = v;
    textBox.right = width() - v;
    // When the right edge passes the left, the area widens by 8; the resize runs HandleResize,
    // which rebuilds textBox from the new width and resets the handle offsets, so the right x is
    // recorded only after it.
    if (textBox.right < textBox.left)
        resize(width() + 8, height());
    // The right handles (2, 4 and 7) sit just inside the text box: a width of 80 and a margin of
    // 10 give a right edge of 70 and an x of 66.
    const int x = textBox.right - kHandleSize;
    m_lpRightX = x;
    if (m_lp[0])
        for (int i : {2, 4, 7})
            m_lp[size_t(i)]->move(x, m_lp[size_t(i)]->y());
    if (m_ctrlStyle == KindRichText)
        PrintToPic(0);
}

void ucLed::setHBYS(qint32 v)
{
    m_hbys = v;
    // The border colour is a palette code, and the skin is rebuilt so that DrawBorder paints the
    // border again.
    BlitToSkin();
}

void ucLed::setHasHB(bool v)
{
    m_hasHB = v;
    // A border sets m_hbh to 1 and no border sets it to 0; the text box is then rebuilt from the
    // margins.
    m_hbh = v ? 1 : 0;
    textBox = {m_leftMargin, 0, width() - m_rightMargin, height()};
    Refresh();
}

qint16 ucLed::SingleCenter() const { return m_msgs[m_curMsg].centre; }

void ucLed::setSingleCenter(qint16 v) { m_msgs[m_curMsg].centre = v; }

// ---------------------------------------------------------------- methods

bool ucLed::LoadAnimatedGIF_File(const QString &path)
{
    bool ok = false;
    ensureGifPlayer();
    if (m_gif) {
        ok = m_gif->LoadAnimatedGIF_File(path);
        // The action goes back to 0 after each load, and m_loc takes the path even when the load
        // fails or no player exists.
        m_gif->setAction(0);
    }
    m_loc = path;
    // An animation's text measures are its file's: the frame count, which
    // its message record carries, and the first frame's delay. They follow
    // from the file alone, so a file chosen in the panel and the same file
    // read back from a project give the same values (no file: 0 and 0).
    if (m_ctrlStyle == KindAnimation) {
        m_txtW = m_gif ? m_gif->FrameCount() : 0;
        m_txtH = GetDelay();
    }
    BlitToSkin();
    return ok;
}

qint16 ucLed::IsUpDownOf(qint32 e)
{
    // Groups enter effects by direction: 1 for 13 and 14 and 2 for 17 and 18, whose pages GetTxtWH
    // stacks, and 3 and 4 for the effects whose pages it lays side by side; any other code gives
    // 0.
    if (e == 13 || e == 14)
        return 1;
    if (e == 17 || e == 18)
        return 2;
    if ((e >= 1 && e <= 12) || e == 15 || e == 16 || (e >= 21 && e <= 24))
        return 3;
    if (e == 19 || e == 20)
        return 4;
    return 0;
}

qint16 ucLed::IsUpDown() const { return IsUpDownOf(StyleOfEnter()); }

qint16 ucLed::IsTxtGif() const { return IsTxtGifOf(m_styleOfEnter, ControlType); }

qint16 ucLed::IsTxtGifOf(qint32 e, qint16 controlType)
{
    // -1 marks an effect the card cannot play from text alone: any above 24, and with ControlType
    // 17 also 3, 4, 13, 14 and those above 20; all others give 0.
    if (e > 24)
        return -1;
    if (controlType == 17 && (e == 3 || e == 4 || e == 13 || e == 14 || e > 20))
        return -1;
    return 0;
}

qint32 ucLed::TextWidth(const QString &text) const
{
    // The width is the byte count of the longest line times fontRecord.width, which is half the
    // font height: at height 16, "AB" followed by a two-byte character gives 4 × 8 = 32.
    return qint32(ansi::byteLength(LongestLine(text))) * fontRecord.width;
}

qint32 ucLed::TextHeight(const QString &text) const
{
    // Unlike TextBlockHeight, an empty text is 0 high.
    if (text.isEmpty())
        return 0;
    return qint32(text.count(u'\n') + 1) * fontRecord.height;
}

void ucLed::GetTxtWH(qint32 &w, qint32 &h, qint16 &dir)
{
    w = 0;
    h = 0;
    dir = 0;
    const qint32 W = width(), H = height();
    const QStringList pages = SplitPages();
    const qint32 n = qint32(pages.size());
    // measured in a copy: the area's font holds no face until it draws (every
    // subtitle of a large project holding its own would make each face Qt
    // loads dearer)
    const QFont font = fonts::unloadedCopy(areaFont);
    // Codes 3 and 1 treat each page as one area-sized frame, so 4 pages give 4W by H or W by 4H;
    // codes 2 and 4 sum the pages' measured heights or widths; dir 1 marks horizontal movement.
    switch (IsUpDown()) {
    case 3:
        w = W * n;
        h = H;
        dir = 1;
        break;
    case 1:
        w = W;
        h = H * n;
        break;
    case 2: {
        qint64 sum = 0;
        for (const QString &p : pages)
            sum += TextBlockHeight(font, p);
        // Sums are kept in 64 bits and clamped to at least the area's size and at most INT32_MAX.
        h = qint32(qMin<qint64>(qMax<qint64>(sum, H), INT32_MAX));
        w = W;
        break;
    }
    case 4: {
        qint64 sum = 0;
        for (const QString &p : pages)
            sum += MaxLineWidth(font, p);
        // The summed width is rounded up to a multiple of eight: 100 becomes 104.
        if (sum % 8)
            sum = (sum / 8 + 1) * 8;
        w = qint32(qMin<qint64>(qMax<qint64>(sum, W), INT32_MAX));
        h = H;
        dir = 1;
        break;
    }
    default:
        w = W;
        h = H;
        break;
    }
}

bool ucLed::SetNewFnt(const QString &fontText)
{
    const QStringList f = fontText.split(u',');
    // Needs at least seven comma fields; with fewer, nothing changes and false comes back.
    if (f.size() < 7)
        return false;
    AreaFontRecord r;
    double size = 0;
    zx::ReadDecimal(f[3], &size);
    // The size in field 3 is rounded half-even (16.5 gives 16), and a size that does not read
    // stays 0.
    r.height = qint32(zx::RoundHalfEven(size));
    r.width = area::ToIntOrZero(size / 2);
    // Field 4 means bold only when it is exactly "1"; fields 5 and 6 are true for any non-zero
    // integer.
    r.weight = f[4] == QLatin1String("1") ? 700 : 400;
    r.italic = quint8(f[5].trimmed().toInt() != 0 ? 1 : 0);
    r.underline = quint8(f[6].trimmed().toInt() != 0 ? 1 : 0);
    QString face = f[2];
    // The face is cut from the end, one character at a time, until it takes at most 31 ANSI bytes.
    while (ansi::byteLength(face) > 31)
        face.chop(1);
    r.faceName = face;
    fontRecord = r;
    // Only the font and record change here; m_fontName, m_fontSize and the style flags keep their
    // values.
    areaFont = fonts::ledFont(r.faceName, r.height, r.weight >= 700, r.italic, r.underline);
    pText.font = areaFont;
    pSkin.font = areaFont;
    return true;
}

QFont ucLed::CreateAreaFont(qint16 size)
{
    AreaFontRecord r;
    r.height = size;
    r.width = area::ToIntOrZero(size / 2.0);
    r.weight = m_fontBold ? 700 : 400;
    r.italic = m_fontItalic ? 1 : 0;
    r.underline = m_fontUnderline ? 1 : 0;
    QString face = m_fontName;
    while (ansi::byteLength(face) > 31)
        face.chop(1);
    r.faceName = face;
    // Creating the font also replaces fontRecord, so any later measurement uses this size.
    fontRecord = r;
    // A size of 0 or less still makes a font one pixel high, while the record keeps the size as
    // given.
    return fonts::ledFont(face, qMax<int>(1, r.height), m_fontBold, m_fontItalic, m_fontUnderline);
}

void ucLed::SelectAreaFont(gdi::Canvas *target)
{
    // Without a target, pText takes the font.
    areaFont = CreateAreaFont(m_fontSize);
    (target ? target : &pText)->font = areaFont;
}

void ucLed::InitEffectSteps(int mode)
{
    if (m_effects)
        m_effects->initEffectSteps(mode);
}

QByteArray ucLed::GetPoints(AreaDataSource &source)
{
    return withPictures(*this, [&] { return source.getPoints(*this); });
}

QStringList ucLed::defaultDialSettings()
{
    // Twelve fields, the same defaults as AnalogDial.
    return QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0").split(u'|');
}

// ---------------------------------------------------------------- messages

void ucLed::AddMsg(const QString &text)
{
    if (m_msgs.size() >= 32767)
        return; // the index is 16-bit
    SubtitleMessage m;
    m.text = text;
    // The area's own face (the start face when the area has none), never a
    // name that may not be installed.
    m.fontName = !m_fontName.isEmpty() ? m_fontName : startFace();
    // New messages are yellow when m_doubleColor is 1, else red, and the new message becomes the
    // current one.
    m.color = m_doubleColor == 1 ? kYellow : kRed;
    m_msgs.push_back(m);
    m_curMsg = qint16(m_msgs.size() - 1);
    m_prtMsg = text;
    RenderSubtitle();
}

void ucLed::DelMsg(qint16 index)
{
    if (index < 0 || index >= m_msgs.size())
        return;
    // The last message is never removed: only its text is reset, and its other settings stay.
    if (m_msgs.size() == 1) {
        m_msgs[0].text = QStringLiteral("字幕");
        return;
    }
    m_msgs.remove(index);
    // The current message becomes the one before the removed one, or stays at the first.
    m_curMsg = index == 0 ? 0 : qint16(index - 1);
}

void ucLed::MoveIdx(qint16 index, const QString &direction)
{
    const int last = int(m_msgs.size()) - 1;
    // A single message, an index out of range or a direction other than "UP" or "DOWN" changes
    // nothing; otherwise the current index follows the moved message.
    if (last == 0 || index < 0 || index > last)
        return;
    if (direction == QLatin1String("UP") && index > 0) {
        std::swap(m_msgs[index], m_msgs[index - 1]);
        m_curMsg = qint16(index - 1);
    } else if (direction == QLatin1String("DOWN") && index < last) {
        std::swap(m_msgs[index], m_msgs[index + 1]);
        m_curMsg = qint16(index + 1);
    }
}

QStringList ucLed::GetstrMsgs() const
{
    QStringList out;
    for (const SubtitleMessage &m : m_msgs)
        out << m.text;
    return out;
}

void ucLed::ShowMsg(qint16 index, bool redraw)
{
    // An index past the last is ignored, while a negative one means the first message.
    if (index > m_msgs.size() - 1)
        return;
    if (index < 0)
        index = 0;
    m_curMsg = index;
    // The fields are copied directly, not through the setters, so nothing redraws per field and
    // the message is not written back.
    const SubtitleMessage &m = m_msgs[index];
    m_prtMsg = m.text;
    m_fontName = m.fontName;
    m_fontBold = m.bold != 0;
    m_fontSize = m.fontSize;
    m_fontItalic = m.italic != 0;
    m_fontUnderline = m.underline != 0;
    m_foreColor = m.color;
    pText.foreColor = gdi::fromColorRef(m.color);
    m_styleOfEnter = m.effect;
    RandomEffect = m.effect == 2 ? -1 : 0;
    m_timeOfShow = m.holdTime;
    m_speedOfEnter = m.speed;
    Timer.setInterval(qMax<qint32>(1, m.speed) * 25);
    qint16 dir = 0;
    // The text measures are taken from the new message before any drawing.
    GetTxtWH(m_txtW, m_txtH, dir);
    if (redraw) {
        RenderSubtitle();
        BlitToSkin();
        DrawBorder();
    }
}

// ---------------------------------------------------------------- lifecycle

void ucLed::ApplyKindDefaults()
{
    switch (m_ctrlStyle) {
    case KindAnalogClock:
        // A clock is made 80 by 80 and drawn with the default dial.
        resize(80, 80);
        DrawDial(defaultDialSettings());
        break;
    case KindDigitalClock:
        // These fields match the DigitalClock defaults in settingsstrings.h.
        m_prtMsg = QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12");
        RenderDigitalClock();
        break;
    case KindAnimation:
        pSkin.visible = false;
        ensureGifPlayer();
        if (m_gif) {
            m_gif->setGeometry(0, 0, width(), height());
            m_gif->show();
        }
        break;
    case KindTimer:
        // Target thirty days from now, days shown with units, colours 12, unit texts 天/时/分/秒, one
        // line, left-aligned; unlike the other kinds, it is not rendered here.
        m_prtMsg = clock::now().addDays(30).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   + QStringLiteral("|1|0|0|0|1|12|12|天|时|分|秒|0|0");
        break;
    case KindLunar:
        // Year off, month and day on, one line.
        m_prtMsg = QStringLiteral("0|1|1");
        RenderLunar();
        break;
    default:
        break;
    }
    // Every kind, including none, ends with the skin rebuilt, which itself defers when drawing is
    // put off.
    BlitToSkin();
}

void ucLed::RedrawContent()
{
    if (!redrawAllowed())
        return;
    // When the drawing is put off, a self-sizing kind still changes its size now, and the owed
    // drawing is done on the next paint through EnsureDrawn.
    if (drawingPutOff()) {
        // what the drawing would do to the area's size is done now
        if (SizesItself(m_ctrlStyle))
            measureContent();
        update();
        return;
    }
    drawContent();
}

QImage ucLed::DrawTimeNow()
{
    switch (m_ctrlStyle) {
    case KindAnalogClock: {
        const QStringList f = PrtMsg().split(u'|');
        // A dial string without exactly twelve fields is drawn with the default dial, here and in
        // drawContent and HandleResize.
        DrawDial(f.size() == 12 ? f : defaultDialSettings());
        const bool shown = pShow.visible;
        BlitToSkin();
        // pShow's visibility is put back as it was before BlitToSkin.
        pShow.visible = shown;
        // An analog clock hands back the skin, which holds its clock texts; the other kinds hand
        // back pText.
        return pSkin.image();
    }
    case KindDigitalClock: RenderDigitalClock(); break;
    case KindTimer: RenderTimer(); break;
    case KindLunar: RenderLunar(); break;
    default: break;
    }
    return pText.image();
}

void ucLed::drawContent()
{
    // pText is cleared first, so a kind that draws nothing leaves a blank picture.
    pText.clear();
    switch (m_ctrlStyle) {
    case KindSubtitle: RenderSubtitle(); break;
    case KindPicture: case KindTable: case KindRichText: RenderPicture(); break;
    case KindAnalogClock: {
        const QStringList f = PrtMsg().split(u'|');
        DrawDial(f.size() == 12 ? f : defaultDialSettings());
        break;
    }
    case KindDigitalClock: RenderDigitalClock(); break;
    case KindAnimation:
        if (m_gif)
            m_gif->Refresh();
        break;
    case KindTimer: RenderTimer(); break;
    case KindLunar: RenderLunar(); break;
    default: break;
    }
    BlitToSkin();
}

void ucLed::resizeEvent(QResizeEvent *)
{
    // m_handledSize lets the size that the resize and setGeometry overloads have already handled
    // pass without a second layout.
    if (size() != m_handledSize)
        HandleResize();
}

void ucLed::resize(int w, int h)
{
    // Handled at once instead of waiting for a resize event, which Qt sends a hidden widget only
    // when it is shown.
    QWidget::resize(w, h);
    if (size() != m_handledSize)
        HandleResize();
}

void ucLed::setGeometry(int x, int y, int w, int h)
{
    QWidget::setGeometry(x, y, w, h);
    if (size() != m_handledSize)
        HandleResize();
}

void ucLed::DrawAt(const QSize &size)
{
    if (geometry() != QRect(QPoint(0, 0), size))
        setGeometry(0, 0, size.width(), size.height());
}

void ucLed::HandleResize()
{
    // The guard stops the QWidget::resize below from handling the same resize again through
    // resizeEvent.
    if (m_inResize)
        return;
    m_inResize = true;
    // 1. minimum size, L being the text box's left as the last layout left it
    int w = width(), h = height();
    const int L = textBox.left;
    // The minimum width leaves eight pixels between two text-box lefts: with L at 10, the width is
    // at least 28; the height is at least 2.
    if (w - 2 * L < 8)
        w = 8 + 2 * L;
    if (h < 2)
        h = 2;
    if (w != width() || h != height())
        QWidget::resize(w, h);
    // Put off, only the size bookkeeping runs, and pSkin and pShow keep their old size until
    // EnsureDrawn.
    if (drawingPutOff()) {
        // Nothing is drawn now: only what the drawing would record about
        // the area's size.
        if (SizesItself(m_ctrlStyle))
            SizeTextPicture(w, h); // still the shared blank picture: no memory
        // Kinds with their own text measures, such as an animation's frame count and delay, keep
        // them through resizes.
        if (!KindHas(m_ctrlStyle, &ContentKindInfo::ownTextMeasures)) {
            m_txtW = m_stretchPic == 2 ? pText.width() : w;
            m_txtH = m_stretchPic == 1 ? pText.height() : h;
        }
        textBox = {m_leftMargin, 0, w - m_rightMargin, h};
        drawRect = {0, 0, w, h};
        if (m_gif)
            m_gif->setGeometry(0, 0, w, h);
        // a digital clock fits itself to its new size as its redraw would
        if (m_ctrlStyle == KindDigitalClock)
            RenderDigitalClock();
        LayoutHandles();
        m_handledSize = size();
        m_inResize = false;
        update();
        // Resize is sent only once bRefresh is non-zero, so the set-up in the constructor stays
        // silent.
        if (bRefresh != 0)
            emit Resize();
        return;
    }
    // 2. pText by StretchPic
    SizeTextPicture(w, h);
    if (!KindHas(m_ctrlStyle, &ContentKindInfo::ownTextMeasures)) {
        m_txtW = pText.width();
        m_txtH = pText.height();
    }
    // 3.
    pSkin.resize(w, h);
    pShow.resize(w, h);
    if (m_gif)
        m_gif->setGeometry(0, 0, w, h);
    // 4.
    textBox = {m_leftMargin, 0, w - m_rightMargin, h};
    drawRect = {0, 0, w, h};
    // 5.
    switch (m_ctrlStyle) {
    case KindSubtitle: RenderSubtitle(); break;
    case KindAnalogClock: {
        const QStringList f = PrtMsg().split(u'|');
        DrawDial(f.size() == 12 ? f : defaultDialSettings());
        break;
    }
    case KindDigitalClock: RenderDigitalClock(); break;
    case KindAnimation:
        if (m_gif)
            m_gif->Refresh();
        break;
    case KindPicture: case KindTable: RenderPicture(); break;
    // Rich text is printed to the picture again at the new width before the picture is rendered.
    case KindRichText:
        PrintToPic(0);
        RenderPicture();
        break;
    default: break;
    }
    // 6.
    BlitToSkin();
    LayoutHandles();
    m_handledSize = size();
    m_inResize = false;
    if (bRefresh != 0)
        emit Resize();
}

// ---------------------------------------------------------------- surface

void ucLed::BlitToSkin()
{
    // A put-off drawing only asks for a paint, and EnsureDrawn builds the skin then.
    if (drawingPutOff()) {
        update();
        return;
    }
    const int W = width(), H = height();
    pSkin.resize(W, H);
    pSkin.clear();
    // Analog clocks and tables stretch the whole of pText into the text box, and a clock gets its
    // texts on top; the other kinds copy pText one to one.
    if (m_ctrlStyle == KindAnalogClock || m_ctrlStyle == KindTable) {
        gdi::stretchBlt(pSkin.image(), QRect(textBox.left, textBox.top, textBox.width(), textBox.height()),
                        pText.image(), QRect(0, 0, W, H));
        if (m_ctrlStyle == KindAnalogClock)
            PrintClockText();
    } else if (m_ctrlStyle == KindAnimation) {
        // An animation is shown by its player, so the skin is hidden.
        pSkin.visible = false;
    } else {
        gdi::stretchBlt(pSkin.image(), QRect(0, 0, W, H), pText.image(), QRect(0, 0, W, H));
    }
    // tColor 1 inverts the skin before the border is drawn, so the border keeps its own colour.
    if (tColor == 1)
        ChangeBK(0);
    DrawBorder();
    update();
}

void ucLed::DrawBorder()
{
    if (!m_hasHB || drawingPutOff())
        return;
    QColor c;
    // A code outside the palette draws red instead of failing.
    if (!gdi::paletteColor(int(m_hbys), &c))
        c = Qt::red; // a code outside the palette draws red instead of failing
    pSkin.foreColor = c;
    QImage &img = pSkin.image();
    const int l = textBox.left, t = 0, r = textBox.right - 1, b = textBox.bottom - 1;
    if (r < l || b < t)
        return;
    // dotted pen: 3 pixels on, 3 off, running clockwise from the top-left corner
    const quint32 px = c.rgb() | 0xFF000000u;
    // n runs on across all four sides, so the 3-on-3-off pattern continues around the corners:
    // along a top edge from x 0 to 8, the dots at 0 to 2 and 6 to 8 are set.
    int n = 0;
    auto dot = [&](int x, int y) {
        if ((n++ % 6) < 3 && x >= 0 && y >= 0 && x < img.width() && y < img.height())
            reinterpret_cast<quint32 *>(img.scanLine(y))[x] = px;
    };
    // Each side stops one short of its end, so each corner is drawn once.
    for (int x = l; x < r; ++x) dot(x, t);
    for (int y = t; y < b; ++y) dot(r, y);
    for (int x = r; x > l; --x) dot(x, b);
    for (int y = b; y > t; --y) dot(l, y);
    // A one-pixel box leaves every loop empty, so its only dot is drawn here; dots outside the
    // image are skipped.
    if (r == l && b == t)
        dot(l, t);
    update();
}

void ucLed::ChangeBK(qint16 flag)
{
    // An animation inverts the player's current frame; other kinds invert the skin unless the
    // drawing is put off.
    if (m_ctrlStyle == KindAnimation && m_gif) {
        if (QImage *img = m_gif->frameImage())
            gdi::invertRect(*img, QRect(0, 0, m_gif->width(), m_gif->height()));
        m_gif->update();
    } else if (!drawingPutOff()) {
        // (an undrawn area inverts as it draws, by tColor)
        gdi::invertRect(pSkin.image(), QRect(0, 0, width(), height()));
        update();
    }
    // A non-zero flag also flips cColor and turns the handles black or white to match.
    if (flag != 0) {
        cColor = cColor == 1 ? 0 : 1;
        SetLPColor(cColor == 1 ? Qt::black : Qt::white);
    }
}

QImage *ucLed::hDC()
{
    // Any owed drawing is made first, so the picture handed out is current; an animation with a
    // frame hands out the frame.
    EnsureDrawn();
    if (m_ctrlStyle == KindAnimation && m_gif)
        if (QImage *img = m_gif->frameImage())
            return img;
    return &pSkin.image();
}

void ucLed::rf()
{
    if (m_ctrlStyle == KindAnimation && m_gif)
        m_gif->update();
    else
        update();
}

void ucLed::HideLP(bool visible)
{
    // An animation leaves its handles to the player. The parameter shows them when true, and the
    // first show makes them.
    if (m_ctrlStyle == KindAnimation && m_gif) {
        m_gif->HideLP(visible);
        return;
    }
    m_lpShown = visible;
    if (visible)
        ensureHandles();
    if (m_lp[0])
        for (QLabel *l : m_lp)
            l->setVisible(visible);
}

void ucLed::SetLPColor(const QColor &c)
{
    QColor use = c;
    // With m_isFX, the area's own handles become black on a white colour and white on any other;
    // the player still gets the colour as given.
    if (m_isFX)
        use = (c.rgb() & 0xFFFFFF) == 0xFFFFFF ? QColor(Qt::black) : QColor(Qt::white);
    m_lpColor = use;
    if (m_lp[0])
        for (QLabel *l : m_lp) {
            QPalette p = l->palette();
            p.setColor(QPalette::Window, use);
            l->setPalette(p);
        }
    m_gifLPColor = c;
    if (m_gif)
        m_gif->SetLPColor(c);
}

// The eight handles are small widgets of their own: an area that is never
// selected does without them. Made late, they take the colour, visibility,
// places and event filter they would have had.
void ucLed::ensureHandles()
{
    if (m_lp[0])
        return;
    for (int i = 0; i < 8; ++i) {
        auto *l = new QLabel(this);
        l->setFixedSize(kHandleSize, kHandleSize);
        l->setAutoFillBackground(true);
        l->installEventFilter(this);
        if (m_handleFilter)
            l->installEventFilter(m_handleFilter);
        l->setMouseTracking(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, m_lpColor);
        l->setPalette(p);
        if (m_gif)
            l->stackUnder(m_gif); // the animation player stays on top, as when both were made at once
        l->setVisible(m_lpShown);
        m_lp[size_t(i)] = l;
    }
    // The handles are placed only once all eight exist, with any margin offsets recorded since the
    // last layout.
    placeHandles();
}

QLabel *ucLed::handle(int i)
{
    // All eight are made on first use, and i must be from 0 to 7.
    ensureHandles();
    return m_lp[size_t(i)];
}

void ucLed::setHandleFilter(QObject *filter)
{
    // The filter is kept for handles made later and installed on any that exist now.
    m_handleFilter = filter;
    if (m_lp[0])
        for (QLabel *l : m_lp)
            l->installEventFilter(filter);
}

void ucLed::LayoutHandles()
{
    // the margins' moves of the side handles last until the next layout
    m_lpLeftX.reset();
    m_lpRightX.reset();
    if (m_lp[0])
        placeHandles();
}

void ucLed::placeHandles()
{
    const int W = width(), H = height();
    const int w = kHandleSize, h = kHandleSize;
    const int midY = int(zx::RoundHalfEven(H / 2.0 - h / 2.0));
    const int midX = int(zx::RoundHalfEven(W / 2.0 - w / 2.0));
    // Handle order: 0 to 2 along the top from left to right, 3 and 4 at the middle left and right,
    // 5 to 7 along the bottom; W of 80 and H of 40 give midX 38 and midY 18.
    const int top[8] = {0, 0, 0, midY, midY, H - h, H - h, H - h};
    const int left[8] = {0, midX, W - w, 0, W - w, 0, midX, W - w};
    for (int i = 0; i < 8; ++i)
        m_lp[size_t(i)]->move(left[i], top[i]);
    if (m_lpLeftX)
        for (int i : {0, 3, 5})
            m_lp[size_t(i)]->move(*m_lpLeftX, m_lp[size_t(i)]->y());
    if (m_lpRightX)
        for (int i : {2, 4, 7})
            m_lp[size_t(i)]->move(*m_lpRightX, m_lp[size_t(i)]->y());
}

void ucLed::paintEvent(QPaintEvent *)
{
    EnsureDrawn();
    QPainter p(this);
    // With a player, an animation paints nothing itself unless pShow is shown, and its player
    // widget draws the frame.
    if (m_ctrlStyle == KindAnimation && m_gif && !pShow.visible)
        return;
    p.drawImage(0, 0, visibleImage());
}

// ---------------------------------------------------------------- input

void ucLed::mousePressEvent(QMouseEvent *e)
{
    // Positions are cut to whole pixels before being sent as floats; press and release report the
    // button that changed, and a move reports the buttons held.
    emit MouseDown(mouseButtonCode(e->button()), shiftStateCode(e->modifiers()), float(int(e->position().x())),
                   float(int(e->position().y())));
}

void ucLed::mouseMoveEvent(QMouseEvent *e)
{
    emit MouseMove(mouseButtonCode(e->buttons()), shiftStateCode(e->modifiers()), float(int(e->position().x())),
                   float(int(e->position().y())));
}

void ucLed::mouseReleaseEvent(QMouseEvent *e)
{
    emit MouseUp(mouseButtonCode(e->button()), shiftStateCode(e->modifiers()), float(int(e->position().x())),
                 float(int(e->position().y())));
}

void ucLed::mouseDoubleClickEvent(QMouseEvent *) { emit DblClick(); }

void ucLed::keyPressEvent(QKeyEvent *e) { emit KeyDown(keyCode(e->key()), shiftStateCode(e->modifiers())); }

bool ucLed::eventFilter(QObject *o, QEvent *e)
{
    for (int i = 0; i < 8; ++i) {
        if (o != m_lp[size_t(i)])
            continue;
        // Press, move and release on a handle are consumed and sent with the handle's index; any
        // other event on it goes on.
        if (e->type() == QEvent::MouseButtonPress)
            emit lPMouseDown(qint16(i), mouseButtonCode(static_cast<QMouseEvent *>(e)->button()));
        else if (e->type() == QEvent::MouseMove)
            emit lPMouseMove(qint16(i), mouseButtonCode(static_cast<QMouseEvent *>(e)->buttons()));
        else if (e->type() == QEvent::MouseButtonRelease)
            emit LPMouseUp(qint16(i), mouseButtonCode(static_cast<QMouseEvent *>(e)->button()));
        else
            return false;
        return true;
    }
    // Key presses on the player are sent as KeyDown but still reach the player.
    if (o == m_gif && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        emit KeyDown(keyCode(k->key()), shiftStateCode(k->modifiers()));
    }
    return false;
}
