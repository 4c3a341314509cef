/*
 * Answers questions about card model codes by scanning the global ModelTable by code or by name,
 * and keeps the capability object in step with the project's current screen. An empty table makes
 * every code unknown, and names and codes then fall back to defaults: 83, or the first entry.
 * ApplyScreenModel pushes the screen's type and scan mode into Capabilities(). When the card
 * rejects a value, it writes the first table code or the first supported scan mode back into the
 * screen record.
 */
#include "comm/ModelTable.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "comm/clsSetting.h"

namespace zx {

bool IsSimpleModel(qint16 code) { return code == 17 || code == 80; }

bool IsKnownModel(qint16 code)
{
    if (ModelTable.isEmpty())
        return false;
    // 104 counts as known even without an entry of its own; ModelName gives it the name of the
    // first entry whose code is 104 or 84.
    if (code == 104)
        return true;
    for (const ControllerModel &m : ModelTable)
        if (m.code == code)
            return true;
    return false;
}

qint16 ValidModelOr83(qint16 code) { return IsKnownModel(code) ? code : qint16(83); }

QString UnknownText()
{
    return LanIndex <= 1 ? QStringLiteral("未知") : QStringLiteral("Unknown");
}

QString ModelName(qint16 code, qint16 mode)
{
    QString name;
    if (IsKnownModel(code)) {
        for (const ControllerModel &m : ModelTable) {
            if (m.code == code || (code == 104 && m.code == 84)) {
                name = m.name;
                break;
            }
        }
    } else {
        name = mode == -1 ? UnknownText() : QStringLiteral("KV-D1");
    }
    // A known code whose entry has an empty name, or 104 with no 104 or 84 entry, takes the first
    // entry's name.
    if (name.isEmpty() && !ModelTable.isEmpty())
        name = ModelTable.first().name;
    return name;
}

qint16 ModelCode(const QString &name)
{
    if (ModelTable.isEmpty())
        return 83; // no table at all: the default card type
    for (const ControllerModel &m : ModelTable)
        if (m.name == name)
            return m.code != 0 ? m.code : ModelTable.first().code;
    return ModelTable.first().code;
}

bool IsARMCard(qint16 code) { return Capabilities().IsARM(code); }

void ApplyScreenModel(ProjectModel &project)
{
    // The clamp keeps an out-of-range current screen readable: an index of -1 reads screen 0.
    const int i = qBound(0, int(project.currentScreen()), ScreenCount - 1);
    const ScreenRecord &src = project.activeScreens()[size_t(i)];
    const qint16 type = src.CurType;
    const qint16 scan = src.LedSMFS;
    clsSetting &cs = Capabilities();
    // The fallback type is written to both the capabilities and the screen record, so the two
    // agree afterwards.
    if (!cs.SetControllerType(type) && !ModelTable.isEmpty()) {
        cs.SetControllerType(ModelTable.first().code);
        project.screen(i).CurType = ModelTable.first().code;
    }
    if (!cs.SetScanning(scan)) {
        const QStringList support = cs.GetSupportScanning(-1);
        // A card type without any scan mode keeps its settings as they are.
        if (!support.isEmpty()) {
            const qint16 first = qint16(support.first().toShort());
            project.screen(i).LedSMFS = first;
            cs.SetScanning(first);
        }
    }
}

} // namespace zx
