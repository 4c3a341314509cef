/*
 * Helpers shared by the content panels. Effect, speed and stay edits go through
 * ProjectModel::editArea, and LoadTiming fills those three controls back from an area. Small
 * checks cover file choices, dialog filters and numbers.
 */
#include "ui/panels/PanelCommon.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/loadtexts.h"
#include "area/ucLed.h"
#include "platform/files.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <cmath>

namespace zx::panels {

QString EffectName(int code)
{
    // Effect codes index the OptionItems(30) list from 1. The clamp maps codes below 1 to the
    // first name and codes past the end to the last, e.g. 5 names and code 7 give index 4.
    const QStringList names = OptionItems(30);
    if (names.isEmpty())
        return QString();
    return names.at(std::clamp(code - 1, 0, int(names.size()) - 1));
}

void ChooseEffect(ProjectModel &model, PanelHost &host, QComboBox *box, ucLed *area)
{
    if (!area)
        return;
    const QString name = box->currentText();
    const QStringList names = OptionItems(30);
    // On a screen whose CurType is 17, the second effect in the list is refused: the status bar
    // says so and the box goes back to the area's own effect.
    if (model.currentScreenRecord().CurType == 17 && names.size() > 1 && name == names.at(1)) {
        host.status().message(Text(txt::DisplayNotOnCard));
        box->setCurrentText(EffectName(area->StyleOfEnter()));
        return;
    }
    // The effect is stored as the list index plus one, and only when the name differs from the
    // current effect and is in the list.
    if (name != EffectName(area->StyleOfEnter()) && names.contains(name))
        model.editArea(area, ProjectModel::AreaEntrance,
                       [&](ucLed &a) { a.setStyleOfEnter(qint32(names.indexOf(name)) + 1); });
}

void ChooseSpeed(ProjectModel &model, QComboBox *box, ucLed *area)
{
    // A pick is reported even when the list holds no entry: the play time
    // shown follows every pick (the status bar listens for the speed).
    const int i = box->currentIndex();
    model.editArea(area, ProjectModel::AreaSpeed, [i](ucLed &a) {
        // Index 0 is speed 1, capped at 255; an index of -1 stores nothing, but the edit is still
        // reported.
        if (i >= 0)
            a.setSpeedOfEnter(qint16(std::min(i + 1, 255)));
    });
}

void StayChanged(ProjectModel &model, QLineEdit *box, ucLed *area)
{
    if (!area)
        return;
    // A negative value is stored as 0. A value above 255 is rewritten to "255", and 255 is stored
    // when the handler runs again.
    const int v = ToInt(box->text());
    if (v > 255) {
        box->setText(QStringLiteral("255")); // runs the box's handler again
        return;
    }
    model.editArea(area, ProjectModel::AreaStay, [v](ucLed &a) { a.setTimeOfShow(std::max(v, 0)); });
}

void LoadTiming(QComboBox *effect, QComboBox *speed, QLineEdit *stay, ucLed *area)
{
    effect->setCurrentText(EffectName(area->StyleOfEnter()));
    // Speed 1 selects index 0, the reverse of ChooseSpeed.
    speed->setCurrentIndex(area->SpeedOfEnter() - 1);
    stay->setText(QString::number(area->TimeOfShow()));
}

bool RefusedAsNotRegular(QWidget *window, const QString &path)
{
    if (!files::isNotRegular(path))
        return false;
    MsgInfo(window, Text(ptext::MediaNotRegular).arg(QDir::toNativeSeparators(path)));
    return true;
}

QString DialogFilter(const QString &pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList out;
    // Parts are read in pairs: "Pictures|*.bmp;*.jpg|All|*.*" gives "Pictures (*.bmp *.jpg);;All
    // (*.*)". An unpaired last part is used as both name and patterns.
    for (int i = 0; i < parts.size(); i += 2) {
        const QString patterns = (i + 1 < parts.size() ? parts[i + 1] : parts[i]).split(u';', Qt::SkipEmptyParts).join(u' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

bool IsNumber(const QString &t)
{
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
}

int NearestStep(int v, int step)
{
    // With step 8: 68 gives 8.5, rounded to 8, so 64; 76 gives 9.5, rounded to 10, so 80.
    return int(std::nearbyint(double(v) / step)) * step; // halves to the even multiple
}

} // namespace zx::panels
