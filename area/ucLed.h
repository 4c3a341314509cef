#pragma once
// The area control: one display area of a program. It keeps the area's whole
// state in its properties, draws its content at one pixel per LED into the
// hidden render picture pText and shows it on the visible picture pSkin.
//
// Properties are getter/setter pairs named as the project stores them
// (CtrlStyle()/setCtrlStyle(), PrtMsg()/setPrtMsg(), ...). Flags that the
// project model treats as Boolean are bool; 16-bit integers are qint16.
// Colours (ForeColor) are windows colour values: red in the low byte.
//
// Parts that other folders build plug in here:
//  - the preview effect engine (AreaEffectEngine) and the animated-GIF
//    player of kind 5 (AreaGifPlayer), made by the AreaEffectsSource that
//    effects/ registers with ucLed::setEffectsSource when the application
//    object starts (its library makes every program that links it keep the
//    installer); without it an area has no preview and no GIF player;
//  - the controller bytes, given by an AreaDataSource (areadata/'s builders)
//    that the caller hands to GetPoints and GetBytesCnt;
//  - the clock, timer and lunar drawing: the member functions in
//    area/ucLed_clockkinds.cpp (DrawDial, RenderDigitalClock, RenderTimer,
//    RenderLunar, PrintClockText).
// The render pictures and the layout state are public so those parts can
// read and draw them.
#include "app/ContentKind.h"
#include "platform/gdi.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class ucLed;

namespace zx {
class RichEdit;

// One message of a subtitle area.
struct SubtitleMessage {
    QString text;
    QString fontName;
    qint16 fontSize = 16;
    qint32 color = 0x0000FF;   // windows colour value, red
    qint16 bold = 0;           // -1 / 0
    qint16 underline = 0;
    qint16 italic = 0;
    qint32 effect = 19;
    qint32 holdTime = 5;
    qint16 speed = 3;
    qint16 frameCount = 0;
    qint16 centre = 0;         // -1 = a single page is centred
};

// The area's logical font record.
struct AreaFontRecord {
    qint32 height = 0;
    qint32 width = 0;
    qint32 weight = 400;
    quint8 italic = 0;
    quint8 underline = 0;
    QString faceName;          // at most 31 ANSI bytes
};

// Left, top, right, bottom in pixels.
struct AreaRect {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    qint32 width() const { return right - left; }
    qint32 height() const { return bottom - top; }
};

// The preview engine of an area (effects/). ucLed owns one when an effects
// source is registered; without one Play does nothing.
class AreaEffectEngine {
public:
    virtual ~AreaEffectEngine() = default;
    // Play := -1 (true) starts the preview, 0 stops it.
    virtual void setPlay(bool on) = 0;
    virtual bool playing() const = 0;
    // Effect step ranges of the current entrance (mode 1) or exit (mode 2) effect.
    virtual void initEffectSteps(int mode) = 0;
    // One tick of the area's Timer.
    virtual void tick() = 0;
};

// The animated-GIF player of kind 5 (effects/): a child widget of the area.
class AreaGifPlayer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool LoadAnimatedGIF_File(const QString &path) = 0;
    virtual qint32 Action() const = 0;
    virtual void setAction(qint32 command) = 0;
    virtual qint16 SteppedDelay() const = 0;
    virtual void setSteppedDelay(qint16 v) = 0;
    virtual qint16 GetDelay() const = 0;
    virtual qint16 FrameCount() const = 0;
    virtual void HideLP(bool visible) = 0;
    virtual void SetLPColor(const QColor &c) = 0;
    virtual void setGifHBG(qint16 inset) = 0;
    virtual void Refresh() = 0;
    // The current frame's surface (the device context of hDC).
    virtual QImage *frameImage() = 0;
signals:
    // Re-raised by the area as its own events.
    void DblClick();
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);
    void FrameChanged(qint32 frame, bool fromTimer);
    void KeyDown(qint16 key, qint16 shift);
    void lPMouseDown(qint16 index, qint16 button);
    void lPMouseMove(qint16 index, qint16 button);
    void LPMouseUp(qint16 index, qint16 button);
};

// Makes the parts of an area that the effects library builds. Implemented
// once in effects/ (registered at start-up with ucLed::setEffectsSource);
// ucLed calls it when an area is made and when a kind-5 area first needs its
// player. The default bodies make nothing, as when no source is registered.
class AreaEffectsSource {
public:
    virtual ~AreaEffectsSource() = default;
    // The preview effect engine of the new area `led` (the area owns it), or
    // null for none.
    virtual std::unique_ptr<AreaEffectEngine> makeEffectEngine(ucLed &led);
    // The animated-GIF player of `led` (the area makes it its child), or
    // null for none.
    virtual AreaGifPlayer *makeGifPlayer(ucLed &led);
};

// Turns an area into its controller bytes. Implemented once in areadata/
// (areadata::areaDataBuilders()); the compiler hands it to ucLed's GetPoints
// and GetBytesCnt, which draw the area first where the conversion needs it.
class AreaDataSource {
public:
    virtual ~AreaDataSource() = default;
    // The area's bytes in the controller's layout.
    virtual QByteArray getPoints(ucLed &a) = 0;
    // The estimate of the area's bytes for the memory figure.
    virtual qint32 getBytesCnt(ucLed &a) = 0;
    // What the area, named `name`, lacks to give its bytes, in the user's
    // language; empty when it has what it needs.
    virtual QString missingData(ucLed &a, const QString &name) = 0;
};

} // namespace zx

class ucLed : public QWidget {
    Q_OBJECT
public:
    explicit ucLed(QWidget *parent = nullptr);
    ~ucLed() override;

    // ---- plug-in points ---------------------------------------------------
    // The source every area uses (not owned; it outlives the areas).
    // Null: no engine, no GIF player.
    static void setEffectsSource(zx::AreaEffectsSource *source);
    static zx::AreaEffectsSource *effectsSource();
    zx::AreaEffectEngine *effectEngine() { return m_effects.get(); }
    void setEffectEngine(std::unique_ptr<zx::AreaEffectEngine> engine);
    zx::AreaGifPlayer *gifPlayer() { return m_gif; }

    // ---- public variables -------------------------------------------------
    qint16 ControlType = 0;
    qint16 iSM = 0;
    qint16 iSMMX = 0;
    qint16 cColor = 0;
    qint16 tColor = 0;
    qint16 bRefresh = 0;

    // ---- properties -------------------------------------------------------
    qint32 CtrlStyle() const { return m_ctrlStyle; }
    void setCtrlStyle(qint32 v);
    QString PKey() const { return m_pKey; }
    void setPKey(const QString &v) { m_pKey = v; }
    QString PrtMsg() const;
    void setPrtMsg(const QString &v);
    qint32 StyleOfEnter() const;
    void setStyleOfEnter(qint32 v);
    // Stores the area's own entrance effect alone (no redraw, no event): the
    // code the random effect drew, or 2 again when the preview stops.
    void storeStyleOfEnter(qint32 v) { m_styleOfEnter = v; }
    qint16 SpeedOfEnter() const;
    void setSpeedOfEnter(qint16 v);
    qint32 StyleOfShow() const { return m_styleOfShow; }
    void setStyleOfShow(qint32 v);
    qint16 SpeedOfExit() const { return m_speedOfExit; }
    void setSpeedOfExit(qint16 v) { m_speedOfExit = v; }
    qint32 TimeOfShow() const;
    void setTimeOfShow(qint32 v);
    qint32 StyleOfExit() const { return m_styleOfExit; }
    void setStyleOfExit(qint32 v);
    qint16 FontSize() const { return m_fontSize; }
    void setFontSize(qint16 v);
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool v);
    QString FontName() const { return m_fontName; }
    void setFontName(const QString &v);
    bool FontUnderLine() const { return m_fontUnderline; }
    void setFontUnderLine(bool v);
    bool FontItalic() const { return m_fontItalic; }
    void setFontItalic(bool v);
    qint32 ForeColor() const { return m_foreColor; }
    void setForeColor(qint32 colorRef);
    void setPlay(bool on);
    bool Play() const;
    qint16 DoubleColor() const { return m_doubleColor; }
    void setDoubleColor(qint16 v) { m_doubleColor = v; }
    qint16 DataFX() const { return m_dataFX; }
    void setDataFX(qint16 v) { m_dataFX = v; }
    qint32 txtH() const { return m_txtH; }
    void settxtH(qint32 v) { m_txtH = v; }
    qint32 txtW() const { return m_txtW; }
    void settxtW(qint32 v) { m_txtW = v; }
    qint64 hWnd() const { return qint64(winId()); }
    qint16 FrameCount();
    // Written by the effect-frame exporters (the stored count).
    void setStoredFrameCount(qint16 v) { m_frameCount = v; }
    qint16 SteppedDelay() const;
    void setSteppedDelay(qint16 v);
    qint32 Action() const;
    void setAction(qint32 v);
    qint16 GetDelay() const;
    QString Loc() const { return m_loc; }
    void setLoc(const QString &v);
    bool IsFX() const { return m_isFX; }
    void setIsFX(bool v) { m_isFX = v; }
    qint16 StretchPic() const { return m_stretchPic; }
    void setStretchPic(qint16 v);
    // The estimate of the area's bytes by `source`; the area is drawn first
    // unless the estimate follows from its settings.
    qint32 GetBytesCnt(zx::AreaDataSource &source);
    qint16 DZData() const { return m_dzData; }
    void setDZData(qint16 v) { m_dzData = v; }
    qint16 HBG() const { return m_hbg; }
    void setHBG(qint16 v);
    qint16 JM() const { return m_jm; }
    void setJM(qint16 v);
    qint16 HBH() const { return m_hbh; }
    void setHBH(qint16 v);
    bool xh() const { return m_xh; }
    void setxh(bool v);
    qint16 Scrns() const { return m_scrns; }
    // Written by the data builders while they convert the area.
    void setScrns(qint16 v) { m_scrns = v; }
    QString DialStyle() const { return m_dialStyle; }
    void setDialStyle(const QString &v);
    qint16 LeftMargin() const { return m_leftMargin; }
    void setLeftMargin(qint16 v);
    qint16 RightMargin() const { return m_rightMargin; }
    void setRightMargin(qint16 v);
    qint32 HBYS() const { return m_hbys; }
    void setHBYS(qint32 v);
    bool HasHB() const { return m_hasHB; }
    void setHasHB(bool v);
    qint16 HBStyle() const { return m_hbStyle; }
    void setHBStyle(qint16 v) { m_hbStyle = v; }
    qint16 SJJX() const { return m_sjjx; }
    void setSJJX(qint16 v) { m_sjjx = v; }
    qint16 SIdx() const { return m_curMsg; }
    QString TmpFileLoc() const { return m_tmpFileLoc; }
    void setTmpFileLoc(const QString &v) { m_tmpFileLoc = v; }
    QString TmpFileMsg() const { return m_tmpFileMsg; }
    void setTmpFileMsg(const QString &v) { m_tmpFileMsg = v; }
    qint16 GetHBData() const { return m_getHBData; }
    void setGetHBData(qint16 v) { m_getHBData = v; }
    qint16 BHBH() const { return m_bhbh; }
    void setBHBH(qint16 v) { m_bhbh = v; }
    qint16 CurMsgIdx() const { return m_curMsg; }
    qint16 SingleCenter() const;
    void setSingleCenter(qint16 v);

    // ---- methods ----------------------------------------------------------
    void Refresh() { RedrawContent(); }
    // Loads the animation (an empty or missing path leaves none), stops it on
    // its first frame and keeps the path in Loc; an animation area takes the
    // frame count and the first frame's delay as txtW and txtH.
    bool LoadAnimatedGIF_File(const QString &path);
    // Loads a picture into the area; throws zx::RuntimeError when the file is
    // missing or no picture (nothing changes then).
    void LoadPic(const QString &path);
    qint32 TextWidth(const QString &text) const;
    qint32 TextHeight(const QString &text) const;
    void GetTxtWH(qint32 &width, qint32 &height, qint16 &direction);
    qint16 IsUpDown() const;
    static qint16 IsUpDownOf(qint32 effect);
    // Returns false (font unchanged) for a font text of fewer than 7 fields.
    bool SetNewFnt(const QString &fontText);
    void AddMsg(const QString &text);
    void DelMsg(qint16 index);
    void MoveIdx(qint16 index, const QString &direction);
    QStringList GetstrMsgs() const;
    void ShowMsg(qint16 index, bool redraw = false);
    void ChangeBK(qint16 flag);
    // The drawing surface of hDC: the GIF's current frame (kind 5), else pSkin.
    QImage *hDC();
    void rf();
    void HideLP(bool visible);
    void SetLPColor(const QColor &c);
    void PrintREPic(const QString &ss);
    void PrintToPic(qint16 prtAll);
    void PrintClockText();
    // Shaped reveal from pSrc onto pDest at position pos: fx 0 edges to middle,
    // 1 middle to edges; lb 0 rectangle, 1 diamond, 2 ellipse, 3 cross.
    void szzj(qint16 pos, qint16 fx, qint16 lb, QImage &pDest, const QImage &pSrc);
    // Makes the snowflakes of the snow effects for the area's size.
    void SetSnowPnt();
    // The area's controller bytes by `source`, the area drawn first.
    QByteArray GetPoints(zx::AreaDataSource &source);
    qint16 IsTxtGif() const;
    // Whether entrance effect e is exported as frames on card type controlType.
    static qint16 IsTxtGifOf(qint32 e, qint16 controlType);

    // ---- drawing on demand ----------------------------------------------------
    // A loaded area need not draw at once: between HoldDrawing and
    // EndHoldDrawing nothing is drawn (only the settings change), and the
    // drawing is owed until the area is painted, previewed, converted to
    // bytes or EnsureDrawn is called. ReleasePictures gives back the pictures
    // of an area nobody sees (kinds whose drawing follows from their settings
    // alone); they are drawn again when next needed.
    void HoldDrawing();
    void EndHoldDrawing();
    void EnsureDrawn();
    // A kind that sizes itself to its text takes the size its drawing would
    // give it, without drawing, also while its redraws are off (bRefresh 0,
    // as while it is made): its size is then the one its first drawing keeps.
    void FitToContent();
    bool DrawingOwed() const { return m_drawOwed; }
    // True when the pictures are given back already (every canvas empty, the
    // drawing owed): ReleasePictures would change nothing.
    bool PicturesReleased() const;
    void ReleasePictures();
    // The kinds drawn from their settings alone (subtitle, clocks, timer,
    // lunar calendar): their pictures can always be made again.
    static bool DrawsFromSettings(qint32 kind);
    // The kinds whose drawing sets the area's size (digital clock, timer,
    // lunar calendar): while undrawn they still take that size.
    static bool SizesItself(qint32 kind);

    // ---- internal procedures (public for the effect engine and data builders)
    void RedrawContent();
    void ApplyKindDefaults();
    QStringList SplitPages();
    void RenderSubtitle();
    void RenderPicture();
    void BlitToSkin();
    void DrawBorder();
    void LayoutHandles();
    void SelectAreaFont(zx::gdi::Canvas *target = nullptr);
    QFont CreateAreaFont(qint16 size);
    void InitEffectSteps(int mode);
    // Clock, timer and lunar drawing (area/ucLed_clockkinds.cpp).
    void DrawDial(const QStringList &settings);
    // The data builders' form: mode 0 face and hands, 1 face, 2 hour hand
    // (given hours, minutes), 3 minute hand (given minutes, seconds), 4 second
    // hand (given seconds). While dataBuild is -1 the hands leave their corner
    // points in HandPoints (1..4 at indexes 0..3).
    void DrawDial(int mode, const QStringList &settings, int given1 = 0, int given2 = 0);
    std::array<QPoint, 4> HandPoints{};
    void RenderDigitalClock();
    void RenderTimer();
    void RenderLunar();
    // The picture of a kind that shows the time (ContentKindInfo::showsTime),
    // drawn for the current moment: a clock face on the skin (its shown
    // picture left as it was), the other kinds' text picture. For any other
    // kind the text picture as it stands.
    QImage DrawTimeNow();
    static QStringList defaultDialSettings();
    // What a clock area (kinds 3 and 4) carries to the card: its date and time
    // formats as card tokens, and the glyph block in the clock's font (data
    // filled, the offset of the first full-width glyph returned).
    QString GetDateTokens() const;
    QString GetTimeTokens() const;
    qint32 BuildClockGlyphs(QByteArray &data) const;
    static QString SwapRedGreenCode(const QString &code);
    // The timer's count for the current moment ("" when nothing is shown or
    // the settings are malformed); the area font is left selected in pText so
    // the caller can measure the text right away.
    QString CountdownText();
    // Resizing: the area redraws for its new size at once, shown or hidden
    // (Qt delivers no resize event to a hidden widget, so these do it).
    void resize(int w, int h);
    void resize(const QSize &s) { resize(s.width(), s.height()); }
    void setGeometry(int x, int y, int w, int h);
    void setGeometry(const QRect &r) { setGeometry(r.x(), r.y(), r.width(), r.height()); }
    void HandleResize();
    // For an area that only draws and is never shown (a program's
    // background): takes `size` with its corner at the origin, so that what
    // it loads and the bytes it gives are drawn at that size.
    void DrawAt(const QSize &size);

    // ---- state --------------------------------------------------------------
    zx::gdi::Canvas pText;
    zx::gdi::Canvas pSkin;
    zx::gdi::Canvas pShow;
    zx::gdi::Canvas pCache;
    std::array<zx::gdi::Canvas, 2> pTmp;
    QTimer Timer;
    zx::AreaRect textBox;      // where subtitles are laid out and the border drawn
    zx::AreaRect drawRect;     // the area narrowed by HBG
    qint16 dataBuild = 0;      // -1 while the data builders convert the area
    qint16 RandomEffect = 0;
    QString SavedText;
    double Pi = 0;
    zx::AreaFontRecord fontRecord;
    QFont areaFont;            // the font made from fontRecord
    // Status text of the last failed load (damaged picture or document).
    QString lastError;
    // The rich-text document (the rich-edit child txt).
    zx::RichEdit &txt();

    const QVector<zx::SubtitleMessage> &Messages() const { return m_msgs; }
    zx::SubtitleMessage &currentMessage() { return m_msgs[m_curMsg]; }
    int innerWidth() const { return width(); }
    int innerHeight() const { return height(); }
    // A selection handle (made on first use).
    QLabel *handle(int i);
    // An event filter every handle gets, now or when the handles are made.
    void setHandleFilter(QObject *filter);
    // The image the canvas shows: pShow while it is visible, else pSkin.
    const QImage &visibleImage() const;

signals:
    void Resize();
    void DblClick();
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);
    void FrameChanged(qint32 frame, bool fromTimer);
    void KeyDown(qint16 key, qint16 shift);
    void lPMouseDown(qint16 index, qint16 button);
    void lPMouseMove(qint16 index, qint16 button);
    void LPMouseUp(qint16 index, qint16 button);
    void ReCount();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void SizeTextPicture(int w, int h);
    void ensureHandles();
    void placeHandles();
    bool redrawAllowed() const;
    // True when drawing is put off (and remembers that it is owed).
    bool drawingPutOff();
    // The steps of RenderPicture: the picture file into pCache (false when it
    // failed, lastError says why), scaled to the area as StretchPic asks,
    // laid out in pages for the entrance effect, and the page surface's
    // final width, size and dithering.
    bool loadPictureSource();
    void scalePicture(int W, int H);
    void layOutPages(int W, int H);
    void finishPictureText(int W, int H);
    void drawContent();
    // Works out the size a self-sizing kind's drawing would give the area.
    void measureContent();
    void applyFontToCanvases();
    // A font property set from outside: the area's own value and, on a
    // subtitle, the current message's copy (inMessage, as the message keeps
    // it); then the content is drawn again.
    template <typename T, typename M>
    void setFontProperty(T &own, const T &v, M zx::SubtitleMessage::*inMessage, const M &messageValue);
    void saveRenderedPage(QStringList &list);
    bool ownsTempFile(const QString &path) const;
    void renderPictureSteps();
    void showPicturePath(const QString &path);
    void ensureGifPlayer();

    qint32 m_ctrlStyle = 0;
    QString m_pKey;
    QString m_prtMsg;
    qint32 m_styleOfEnter = 19;
    qint16 m_speedOfEnter = 3;
    qint32 m_styleOfShow = 19;
    qint16 m_speedOfExit = 3;
    qint32 m_timeOfShow = 5;
    qint32 m_styleOfExit = 19;
    qint16 m_fontSize = 16;
    bool m_fontBold = false;
    QString m_fontName;
    bool m_fontUnderline = false;
    bool m_fontItalic = false;
    qint32 m_foreColor = 0x0000FF;
    qint16 m_doubleColor = 0;
    qint16 m_dataFX = 0;
    qint32 m_txtH = 0;
    qint32 m_txtW = 0;
    qint16 m_frameCount = 0;
    qint16 m_steppedDelay = 0;
    QString m_loc;
    bool m_isFX = false;
    qint16 m_stretchPic = 3;
    qint16 m_dzData = 0;
    qint16 m_hbg = 0;
    qint16 m_jm = 0;
    qint16 m_hbh = 0;
    bool m_xh = false;
    qint16 m_scrns = 0;
    QString m_dialStyle;
    qint16 m_leftMargin = 0;
    qint16 m_rightMargin = 0;
    qint32 m_hbys = 12;
    bool m_hasHB = false;
    qint16 m_hbStyle = 1;
    qint16 m_sjjx = 0;
    QString m_tmpFileLoc;
    QString m_tmpFileMsg;
    qint16 m_getHBData = 0;
    qint16 m_bhbh = 0;

    QVector<zx::SubtitleMessage> m_msgs;
    qint16 m_curMsg = 0;
    std::array<QLabel *, 8> m_lp{};
    bool m_lpShown = false;
    QColor m_lpColor;
    std::optional<int> m_lpLeftX, m_lpRightX;
    QPointer<QObject> m_handleFilter;
    zx::AreaGifPlayer *m_gif = nullptr;
    std::unique_ptr<zx::AreaEffectEngine> m_effects;
    std::unique_ptr<zx::RichEdit> m_txt;
    QStringList m_createdTmp;  // temporary bitmaps this area wrote
    bool m_inResize = false;
    QColor m_gifLPColor;
    bool m_holdDrawing = false;
    bool m_drawOwed = false;
    QSize m_handledSize;
};
