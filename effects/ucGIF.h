#pragma once
// ucGIF: the animated-GIF user control. Loads a GIF, decodes every frame
// once, plays the frames on its own timer and paints the current frame onto
// its drawing surface, stretched, mirrored and offset as its properties say.
// It carries eight selection-handle labels for the editor.
#include "effects/GifCodec.h"

#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <array>

class ucGIF : public QWidget {
    Q_OBJECT
public:
    explicit ucGIF(QWidget *parent = nullptr);
    ~ucGIF() override;

    // Properties
    QImage AnimatedGIF() const;                 // current frame, written and read back; null when empty
    void setAnimatedGIF(const QImage &) {}      // no effect
    qint32 CurrentFrame() const { return m_current; }
    qint32 FrameCount() const { return m_anim.frameCount(); }
    void setFrameCount(qint32) {}               // ignored
    qint32 ActualWidth() const { return m_anim.W; }
    qint32 ActualHeight() const { return m_anim.H; }
    qint32 Stretch() const { return m_stretch; }
    void setStretch(qint32 v);
    qint16 MinFrameDelay() const { return m_minDelay; }
    void setMinFrameDelay(int v);
    qint32 Loops() const { return m_loops; }
    void setLoops(qint32 v);
    qint32 LoopsRemaining() const;
    qint32 Mirrored() const { return m_mirrored; }
    void setMirrored(qint32 v);
    qint32 Action() const { return m_action; }
    void setAction(qint32 command);
    qint32 DelayAnimation() const { return m_delayAnimation; }
    void setDelayAnimation(qint32 v);
    qint16 MousePointer() const { return m_mousePointer; }
    void setMousePointer(qint16 v);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap &icon);
    qint32 OffsetX() const { return m_offX; }
    void setOffsetX(qint32 v);
    qint32 OffsetY() const { return m_offY; }
    void setOffsetY(qint32 v);
    qint32 SolidBkgColor() const { return m_bkgColor; }
    void setSolidBkgColor(qint32 v) { m_bkgColor = v; }
    bool SolidBkgColorUsed() const { return m_bkgUsed; }
    void setSolidBkgColorUsed(bool v) { m_bkgUsed = v; }
    qint32 SteppedDelay() const { return m_steppedDelay; }
    void setSteppedDelay(qint32 v) { m_steppedDelay = qMax(0, v); }
    qint16 GetDelay() const;
    QString PKey() const { return m_pkey; }
    void setPKey(const QString &v) { m_pkey = v; }
    qint32 CtrlStyle() const { return 5; }
    void setGifHBG(qint16 v) { m_gifHBG = v; }
    qint16 gifHBG() const { return m_gifHBG; }
    void setBGetPnt(bool v) { m_bGetPnt = v; }
    bool bGetPnt() const { return m_bGetPnt; }
    QString fileName() const { return m_fileName; }

    // Methods
    bool LoadAnimatedGIF_File(const QString &fileName);
    bool LoadAnimatedGIF_Array(const QByteArray &bytes);
    bool GetPalette(qint32 index, QVector<quint32> &paletteEntries);
    bool SetPalette(qint32 index, const QVector<quint32> &paletteEntries);
    bool CacheColorTables();
    bool RestoreColorTables(bool bReleaseCache);
    quint32 point(int x, int y) const;          // 0xRRGGBB of the control pixel (x, y) as painted
    void Refresh();
    WId GethWnd() { return winId(); }
    // The surface as last painted: the part of the control its window shows
    // (the whole control when the window holds it), from surfaceAt() on.
    const QImage &hDC() const { return m_surface; }
    QPoint surfaceAt() const { return m_surfaceAt; }
    QImage &surfaceImage() { return m_surface; }
    void SetLPPos();
    void HideLP(bool flag);
    void SetLPColor(QRgb clr);
    QLabel *handle(int i) const { return m_lp[size_t(i)]; }

    // The GIF writer for frame k (1-based): a one-frame GIF89a stream.
    QByteArray EncodeGif(int k) const { return m_anim.encodeGif(k); }
    const zx::gif::GifAnimation &animation() const { return m_anim; }

    // Saved state (the names under which the control keeps its properties).
    QVariantMap saveState() const;
    void restoreState(const QVariantMap &state);

    // The frame timer, reachable so tests can run it without waiting.
    bool timerArmed() const { return m_timer.isActive(); }
    int timerInterval() const { return m_timer.interval(); }
    bool deferredBuildPending() const { return m_timerMode == 2 && m_timer.isActive(); }
    void fireTimer();
    // Display time of frame k in ms.
    int displayTime(int k) const;

signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void LoopsEnded();
    void FrameChanged(qint32 frameIndex, bool viaTimer);
    void DbClick();
    void KeyDown(int keyCode, int shift);
    void LPMD(int index, int button);
    void LPMM(int index, int button);
    void LPMU(int index, int button);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The colour table of palette index (0 the global one, k the one of
    // frame k when it has its own); nullptr when there is none.
    zx::gif::Palette *paletteOf(qint32 index);
    bool loadGifData();
    void resetGif();
    bool firstPass();
    void secondPass(bool startPlayback);
    void finish(bool startPlayback);
    bool startFrameTimer(int mode);
    void onFrameTimer();
    void onDeferredBuild();
    void completePendingBuild();
    void computeStretch(int &w, int &h);
    void resizeHandling();
    void paintSurface();
    QRect shownPart() const;
    void applyCommand(qint32 command);

    zx::gif::GifAnimation m_anim;
    QImage m_surface;
    QPoint m_surfaceAt;
    QTimer m_timer;
    int m_timerMode = 0; // 1 frame timer, 2 deferred build
    bool m_inResize = false;
    QSize m_handledSize;
    bool m_firstMirrored = false;

    QString m_fileName;
    QByteArray m_pendingBytes; // bytes handed to the load pipeline
    qint32 m_offX = 0, m_offY = 0;
    qint32 m_bkgColor = 0;
    bool m_bkgUsed = false;
    qint16 m_minDelay = 50;
    qint32 m_loops = 0;
    qint32 m_loopsRemaining = 0;
    qint32 m_action = 0;
    qint32 m_stretch = 1;
    qint32 m_current = 0;
    qint32 m_delayAnimation = 1;
    qint32 m_mirrored = 0;
    qint32 m_steppedDelay = 0;
    QString m_pkey;
    qint16 m_gifHBG = 0;
    bool m_bGetPnt = false;
    qint16 m_mousePointer = 0;
    QPixmap m_mouseIcon;
    float m_sx = 0, m_sy = 0;

    QVector<zx::gif::Palette> m_paletteCache;
    bool m_paletteCached = false;

    std::array<QLabel *, 8> m_lp{};
};
