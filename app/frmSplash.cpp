/*
 * Builds a frameless splash window: the constructor places a picture label and four text labels at
 * fixed twip positions, paints a generated gradient behind them, then Form_Load restyles the
 * labels from keys of section Comm. Each key is applied only when its value parses, so a missing
 * or bad value leaves what the constructor set. Once all texts and fonts are in place, the labels
 * are sized, the company caption is centred horizontally, and logo.jpg replaces the built-in
 * picture if it can be read. The constructor then centres the window on the primary screen's
 * available area.
 */
#include "app/frmSplash.h"

#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "platform/programfolder.h"
#include "platform/version.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QGuiApplication>

namespace {

// Positions and sizes are given in twips, 15 to a pixel.
constexpr int px(int twips) { return twips / 15; }

QString comm(const char *key) { return zx::ReadIni(QStringLiteral("Comm"), QLatin1String(key)); }

// A truth value: a number (0 false, any other true) or True / False.
bool truth(const QString &v, bool *out)
{
    const QString t = v.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    // Anything that is neither word nor numeric, such as "yes" or an empty value, returns false
    // and leaves *out untouched, so callers skip the setting.
    if (!zx::IsNumeric(t))
        return false;
    *out = zx::ToDouble(t) != 0;
    return true;
}

void applyFontName(QLabel *l, const char *key)
{
    const QString v = comm(key);
    // An empty value keeps the current family. Whether the named family exists is not checked.
    if (v.isEmpty())
        return;
    QFont f = l->font();
    f.setFamily(v);
    l->setFont(f);
}

void applyFontSize(QLabel *l, const char *key)
{
    const QString v = comm(key);
    if (!zx::IsNumeric(v))
        return;
    const double pt = zx::ToDouble(v);
    // Sizes outside (0, 500] points are ignored: "0" or "600" leaves the font as it is.
    if (pt <= 0 || pt > 500)
        return;
    QFont f = l->font();
    f.setPointSizeF(pt);
    l->setFont(f);
}

void applyBold(QLabel *l, const char *key)
{
    bool on = false;
    if (!truth(comm(key), &on))
        return;
    QFont f = l->font();
    f.setBold(on);
    l->setFont(f);
}

void applyVisible(QLabel *l, const char *key)
{
    bool on = false;
    if (truth(comm(key), &on))
        l->setVisible(on);
}

void applyCaption(QLabel *l, const char *key)
{
    const QString v = comm(key);
    if (!v.isEmpty())
        l->setText(v);
}

QPixmap builtInPicture(QSize size)
{
    // The pixmap starts uninitialised; fillRect below covers all of it.
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0.0, QColor(0xE8, 0xF1, 0xFB));
    g.setColorAt(0.6, QColor(0xC6, 0xDC, 0xF5));
    g.setColorAt(1.0, QColor(0x8F, 0xB8, 0xE8));
    p.fillRect(pm.rect(), g);
    // A strip of LED dots along the bottom edge.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int y = size.height() - 14;
    // Dots are spaced 12 px apart from x = 10 while x < width - 6, cycling red, green, yellow. For
    // Image1's 763 x 297 this gives 63 dots at y = 283, the last at x = 754.
    for (int x = 10, i = 0; x < size.width() - 6; x += 12, ++i) {
        p.setBrush(i % 3 == 0 ? QColor(0xE0, 0x30, 0x30) : i % 3 == 1 ? QColor(0x30, 0xB0, 0x40) : QColor(0xF0, 0xC0, 0x20));
        p.drawEllipse(QPoint(x, y), 3, 3);
    }
    return pm;
}

QLabel *label(QWidget *parent, int xTw, int yTw)
{
    auto *l = new QLabel(parent);
    l->move(px(xTw), px(yTw));
    // The label's background is transparent so the picture behind it shows through.
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    return l;
}

} // namespace

QString frmSplash::companyCaption() { return QStringLiteral("Zentrix"); }

QString frmSplash::versionCaption()
{
    return zx::Own(zx::OwnText::VersionCaption)
        .arg(zx::versionText());
}

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(px(11385), px(4320));

    Image1 = new QLabel(this);
    // Starts 3 px left of and above the window and covers it wholly (763 x 297 px against 759 x
    // 288). Scaled contents stretch any picture over that area.
    Image1->setGeometry(px(-45), px(-45), px(11445), px(4455));
    Image1->setScaledContents(true);
    // Painted at the size setGeometry just gave the label.
    Image1->setPixmap(builtInPicture(Image1->size()));

    lbl = label(this, 4455, 855);
    lbl->setText(companyCaption());
    lbl->setStyleSheet(QStringLiteral("color: black;"));
    QFont f1(QStringLiteral("宋体"));
    f1.setPointSizeF(42);
    f1.setBold(true);
    lbl->setFont(f1);

    lblProductName = label(this, 3240, 1710);
    QFont f2(QStringLiteral("宋体"));
    f2.setPointSizeF(21.75);
    f2.setBold(true);
    lblProductName->setFont(f2);

    lblVersion = label(this, 5805, 2700);

    lbMsg = label(this, 4995, 3645);
    lbMsg->setStyleSheet(QStringLiteral("color: blue;"));

    // Runs after every label exists, because it writes to each of them.
    Form_Load();

    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void frmSplash::Form_Load()
{
    applyFontName(lblVersion, "verFntN");
    applyFontSize(lblVersion, "verFntS");
    applyBold(lblVersion, "verFntB");
    applyCaption(lblVersion, "verCap");
    applyVisible(lblVersion, "verV");
    // lblVersion starts empty, and applyCaption skips empty values, so without a verCap value the
    // built-in version caption is shown.
    if (lblVersion->text().isEmpty())
        lblVersion->setText(versionCaption());
    lbMsg->setText(zx::Text(zx::txt::SplashLoading));
    applyVisible(lbMsg, "lbMV");
    lblProductName->setText(zx::Text(zx::txt::SplashProductName));
    applyVisible(lblProductName, "lbNMV");
    applyFontName(lbl, "ProgFntN");
    applyFontSize(lbl, "ProgFntS");
    applyBold(lbl, "ProgFntB");
    applyCaption(lbl, "ProgCap");
    applyVisible(lbl, "ProgV");
    if (lbl->text().isEmpty())
        lbl->setText(companyCaption());
    // Sized after every text and font is set, so the widths used for centring reflect them.
    for (QLabel *l : {lbl, lblProductName, lblVersion, lbMsg})
        l->adjustSize();
    // Centred on Image1's width, not the window's. For example, a label 300 px wide on 763 px goes
    // to x = 231; y stays at 57 (855 twips).
    lbl->move((Image1->width() - lbl->width()) / 2, lbl->y());

    // If logo.jpg is absent or unreadable, the built-in picture stays and m_logo stays false. A
    // loaded logo is stretched to the label's size.
    QImageReader reader(zx::folder::inProgramFolder(QStringLiteral("logo.jpg")));
    const QImage logo = reader.read();
    if (!logo.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(logo));
        m_logo = true;
    }
}
