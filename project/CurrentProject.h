#pragma once
// The project of the window that owns it (ProjectModel::current()), for code
// that has no model handed to it: the card routines, the sender and the
// windows they open. Code that is handed a model reads that one.
#include "project/ProjectModel.h"

namespace zx {

inline ProjectModel &currentProject() { return ProjectModel::current(); }
// The current screen's record and the current program's record (nothing
// when its slot lies outside the screen's table).
inline ScreenRecord &CurScreenRecord() { return ProjectModel::current().currentScreenRecord(); }
inline ProgramRecord *CurProgramRecord() { return ProjectModel::current().currentProgramRecord(); }
// The current screen and program slot; setting a bad one raises a subscript
// error.
inline qint16 curScreen() { return ProjectModel::current().currentScreen(); }
inline void setCurScreen(int n) { ProjectModel::current().setCurrentScreen(n); }
inline qint16 curProgram() { return ProjectModel::current().currentProgram(); }
inline void setCurProgram(int slot) { ProjectModel::current().setCurrentProgram(slot); }
// Screen n (a subscript error for another n) and every screen.
inline ScreenRecord &projectScreen(int n) { return ProjectModel::current().screen(n); }
inline ScreenTable &projectScreens() { return ProjectModel::current().screens(); }
// The screens the card routines read: the screen-parameter window's working
// copy while it is open, else the project's.
inline ScreenTable &activeScreens() { return ProjectModel::current().activeScreens(); }

} // namespace zx
