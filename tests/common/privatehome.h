#pragma once
// A home of its own for a test program. usePrivateHome() makes one temporary
// folder and points HOME, the XDG folders (configuration, cache, data, state,
// runtime) and TMPDIR of this process, and so of every process it starts, into
// it; the session bus address names a socket there that nothing serves, so
// that no client library starts a bus of its own for a test. The folder goes
// when the program ends: at exit, after the helpers kept in static objects
// (the private bus, the keyring) have ended, and before the test guard ends a
// stuck program. So a run reads nothing of the user's home folder and leaves
// nothing in it, in the temporary folder or anywhere else.
//
// The folder is made in $TMPDIR (or /tmp), resolved to its real path so that
// the sockets made inside it keep short paths. Call it first thing in main,
// before any Qt object exists.
#include <string>

namespace zxtest {

// False (with the reason on standard error) when the folder could not be made;
// the environment is then left as it was.
bool usePrivateHome();
// The folder (empty before usePrivateHome() or when it failed).
const std::string &privateHome();
// Removes the folder; only in the process that made it (a forked child that
// ends through exit() leaves it alone). Safe to call more than once.
void removePrivateHome();

} // namespace zxtest
