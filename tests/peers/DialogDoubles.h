#pragma once
// A stand-in for what the main window asks of the desktop
// (zx::ui::UserDialogs): each question goes to a function the test sets
// (an empty answer where none is set), and nothing is shown or ended.
#include "ui/main/UserDialogs.h"

#include <functional>

namespace zxpeer {

class ScriptedDialogs : public zx::ui::UserDialogs {
public:
    std::function<QString(bool save, const QString &filter, const QString &proposed)> onFileName;
    std::function<QString(const QString &prompt, const QString &dflt)> onInputBox;
    std::function<void(const QString &url)> onOpenUrl;
    std::function<void()> onEndAfterLoadFailure;

    QString fileName(bool save, const QString &filter, const QString &proposed) override
    {
        return onFileName ? onFileName(save, filter, proposed) : QString();
    }
    QString inputBox(const QString &prompt, const QString &dflt) override
    {
        return onInputBox ? onInputBox(prompt, dflt) : QString();
    }
    void openUrl(const QString &url) override
    {
        if (onOpenUrl)
            onOpenUrl(url);
    }
    void endAfterLoadFailure() override
    {
        if (onEndAfterLoadFailure)
            onEndAfterLoadFailure();
    }
};

} // namespace zxpeer
