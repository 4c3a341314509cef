#include "common/privatehome.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace zxtest {

namespace {

std::string g_folder;
pid_t g_owner = 0;

// A value of a D-Bus address: bytes other than these few are written %XX.
std::string busAddressValue(const std::string &raw)
{
    static const char *const kHex = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : raw) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || std::strchr("-_/.\\*", c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool makeFolder(const std::string &path, mode_t mode = 0700)
{
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "zxtest: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Gives the owner every right on the folders under `path` (a test that made a
// folder read-only and then ended leaves it so), so that they can be emptied.
void makeRemovable(const std::filesystem::path &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    ::chmod(path.c_str(), st.st_mode | S_IRWXU);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(path, ec))
        makeRemovable(entry.path());
}

} // namespace

bool usePrivateHome()
{
    if (!g_folder.empty())
        return true;
    // The folder the run was given for temporary files, by its real path.
    const char *given = std::getenv("TMPDIR");
    std::string base = given && *given ? given : "/tmp";
    char real[PATH_MAX];
    if (::realpath(base.c_str(), real))
        base = real;
    std::string folder = base + "/zx-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "zxtest: cannot make a private home in %s: %s\n", base.c_str(), std::strerror(errno));
        return false;
    }
    g_folder = folder;
    g_owner = ::getpid();
    const std::string home = folder + "/h";
    const std::string run = folder + "/r";
    const std::string tmp = folder + "/t";
    for (const std::string &f : {home, home + "/.config", home + "/.cache", home + "/.local", home + "/.local/share",
                                 home + "/.local/state", run, tmp}) {
        if (!makeFolder(f)) {
            removePrivateHome();
            return false;
        }
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // Neither the user's session bus nor one a client library would start
    // for us (with a bus file in the home folder and a daemon outliving the
    // run): the tests that need a bus start it at this address.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + busAddressValue(run + "/bus")).c_str(), 1);
    std::atexit(removePrivateHome);
    return true;
}

const std::string &privateHome() { return g_folder; }

void removePrivateHome()
{
    if (g_folder.empty() || ::getpid() != g_owner)
        return;
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    if (ec) {
        makeRemovable(g_folder);
        ec.clear();
        std::filesystem::remove_all(g_folder, ec);
    }
    if (ec)
        std::fprintf(stderr, "zxtest: cannot remove %s: %s\n", g_folder.c_str(), ec.message().c_str());
    g_folder.clear();
}

} // namespace zxtest
