#include "platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace zx::fonts {

QString defaultChineseFace() { return QStringLiteral("WenQuanYi Zen Hei"); }

void installSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList song = {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
                              QStringLiteral("NSimSun")};
    for (const QString &face : song)
        QFont::insertSubstitution(face, defaultChineseFace());
}

QFont ledFont(const QString &family, int pixelSize, bool bold, bool italic, bool underline)
{
    installSubstitutions();
    QFont f(family);
    f.setPixelSize(qMax(1, pixelSize));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

} // namespace zx::fonts
