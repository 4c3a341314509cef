#pragma once
// What the main window asks of the desktop around it: a file name from a
// file dialog, an answer from an input box, a URL opened in the browser, and
// the end of the program when the project cannot be loaded at start. The
// window implements it once, on itself; tests hand the window a stand-in
// (frmMain::setDialogs) that answers from a script and records what was asked.
#include <QString>

namespace zx::ui {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A file dialog: a file to save to (`save`) or to open, of the patterns
    // in `filter` ("*.LED"), proposing `proposed`; "" when cancelled.
    virtual QString fileName(bool save, const QString &filter, const QString &proposed) = 0;
    // A file dialog to save to that adds `defaultSuffix` ("LED") to a name
    // typed without one, before it asks whether to replace that file; ""
    // when cancelled. One without its own default suffix asks as fileName.
    virtual QString saveFileName(const QString &filter, const QString &proposed,
                                 [[maybe_unused]] const QString &defaultSuffix)
    {
        return fileName(true, filter, proposed);
    }
    // An input box with `prompt` and the default answer `dflt` (the window's
    // own hides what is typed); "" when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &dflt) = 0;
    // Opens `url` outside the program (browser, viewer).
    virtual void openUrl(const QString &url) = 0;
    // A load at start failed with an error that is not a port error: the
    // program ends.
    virtual void endAfterLoadFailure() = 0;
};

} // namespace zx::ui
