#pragma once
// A hint window for one parent widget: shown when the pointer rests on the
// parent, or at a given point on demand; optionally a balloon with a title
// and an icon.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTimer;
class QLabel;

class CTips : public QObject {
    Q_OBJECT
public:
    explicit CTips(QObject *parent = nullptr);
    ~CTips() override;

    qint32 VisibleTime() const { return m_visibleTime; }
    void setVisibleTime(qint32 ms) { m_visibleTime = ms; }
    qint32 DelayTime() const { return m_delayTime; }
    void setDelayTime(qint32 ms) { m_delayTime = ms; }
    // 0 none, 1 information, 2 warning, 3 error
    qint32 Icon() const { return m_icon; }
    void setIcon(qint32 icon);
    // RGB value with red in the low byte; 0 keeps the system colour
    qint32 ForeColor() const { return m_foreColor; }
    void setForeColor(qint32 rgb);
    QString Title() const { return m_title; }
    void setTitle(const QString &title);
    bool PopupOnDemand() const { return m_popupOnDemand; }
    void setPopupOnDemand(bool on) { m_popupOnDemand = on; }
    qint32 BackColor() const { return m_backColor; }
    void setBackColor(qint32 rgb);
    QString TipText() const { return m_tipText; }
    void setTipText(const QString &text);
    // 1 balloon, anything else the plain rectangle
    qint32 Style() const { return m_style; }
    void setStyle(qint32 style) { m_style = style; }
    bool Centered() const { return m_centered; }
    void setCentered(bool on) { m_centered = on; }

    // Shows the tip at a point in the parent's coordinates.
    void Show(int x, int y);
    // Creates the tip window for the parent and watches the parent for hovering.
    void CreateToolTip(QWidget *parentWidget);
    // Removes the tip window.
    void Destroy();

    // For tests and callers: the live tip window, or null.
    QWidget *tipWindow() const { return m_tip; }
    bool isCreated() const { return m_tip != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLook();
    void popUp(const QPoint &globalPos);
    void hideTip();

    qint32 m_visibleTime = 5000;
    qint32 m_delayTime = 500;
    qint32 m_icon = 0;
    qint32 m_foreColor = 0;
    QString m_title;
    bool m_popupOnDemand = false;
    qint32 m_backColor = 0;
    QString m_tipText;
    qint32 m_style = 0;
    bool m_centered = false;

    // The style in force for the live window (taken at CreateToolTip).
    bool m_liveBalloon = false;
    bool m_liveCentered = false;
    bool m_liveTracking = false;

    QPointer<QWidget> m_parent;
    QWidget *m_tip = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QTimer *m_delay = nullptr;
    QTimer *m_visible = nullptr;
    QPoint m_lastPos;
};
