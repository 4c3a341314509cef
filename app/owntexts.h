#pragma once
// Messages of this program that the text tables have no slot for, in the
// three built-in languages (a language file shows the English ones).
#include <QString>

namespace zx {

enum class OwnText {
    WideAreaCommand,     // a card command for a wide-area screen is not sent locally
    RelayWindowMissing,  // the relay send window that would take the frame is not there
    NothingSentUsb,      // a USB-disk screen takes no card command
    SendFailed,          // the command did not go out
    PortRange,           // a port box outside 1..65535
    ControlCharacters,   // a name or address with a control character
    ModuleSizeMissing,   // the chosen module has no width or height in the capability file
    WindowMissing,       // a window this command opens is not available yet
    NoLocalAddress,      // the computer has no IPv4 address
    LoadedWithLosses,    // %1: a project file; what follows could not be used
    MoreInErrorLog,      // %1: the number of further lines, all of them in Error.log
    OriginalWillBeKept,  // %1: the name of the copy kept before the first save
    OriginalKept,        // %1: the path of the copy just made
    HostInvalid,         // a server or DNS box that is neither an address nor a host name
    RelayLoginNoAnswer,  // the relay server did not answer the login in time
    RelayListNoAnswer,   // the relay server did not send the module list in time
    RelayUploadNoAnswer, // a module row: the upload ended without the server's answer
    RelayServerClosed,   // the relay server closed the connection
    NoHelpFile,          // %1: the program folder, where no help file was found
    VersionCaption,      // %1: the program's version numbers, as in About and the splash window
};

QString Own(OwnText id);

} // namespace zx
