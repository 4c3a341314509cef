#pragma once
// Queries over the card-model table (ModelTable, from the settings key ACS)
// and the routine that makes the capability object follow the project's
// current screen.
#include <QString>

namespace zx {

class ProjectModel;

bool IsSimpleModel(qint16 code);
bool IsKnownModel(qint16 code);
qint16 ValidModelOr83(qint16 code);
// mode -1 names an unknown code UnknownText(), any other mode "KV-D1".
QString ModelName(qint16 code, qint16 mode);
qint16 ModelCode(const QString &name);
bool IsARMCard(qint16 code);
QString UnknownText();
void ApplyScreenModel(ProjectModel &project);

} // namespace zx
