#pragma once
// Start-up of the program.
#include <QString>

namespace zx::app {

// Creates the application object, runs the start-up sequence, then the event
// loop. Returns the process exit code.
int run(int argc, char *argv[]);

// The start-up sequence (needs a QApplication): card capabilities, shipped
// files, text tables, splash, LedCfg.ini, content numbers, main window. An
// error is logged with location "070" and false is returned (the program
// then ends).
bool Main();

// Writes the skin style sheet skinh.she into the program folder when it is
// missing (the main window deletes it at exit). Nothing is written to or
// read from the current folder.
void ExtractSkinFiles();

// Writes the files the program ships (card capability files Scanning0.ini and
// Scanning1.ini, pictures under Images/, files under resources/programfolder/)
// into the program folder when they are missing; existing files stay.
void ExtractShippedFiles();

} // namespace zx::app
