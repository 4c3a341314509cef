#pragma once
// Disks and folders that refuse writes, for tests of what the program tells
// when a file cannot be written, made without privileges of their own:
// - ReadOnlyFolder: the folder loses its write bits; a test running as root
//   also gives up, for this thread and while the object lives, the right to
//   pass over them (CAP_DAC_OVERRIDE), so that writes there fail with EACCES
//   as they would for a user.
// - FileSizeLimit: a file may not grow past `bytes` in this process while
//   the object lives (RLIMIT_FSIZE, with SIGXFSZ ignored): a write past it
//   fails with EFBIG, as a full disk fails a write with ENOSPC.
// - ReadOnlyDisk: a small empty disk (tmpfs) mounted read-only on the
//   folder, seen by this thread only (a mount namespace of its own), so that
//   writes there fail with EROFS as on a write-protected disk. It needs the
//   right to mount (CAP_SYS_ADMIN, e.g. root); ok() says whether it is in
//   place, why() why not. When the object goes, the disk and the namespace
//   go and the thread is back where it was; a test that dies takes the
//   namespace with it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zxtest {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        m_old = QFile::permissions(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (::geteuid() == 0)
            m_dropped = setOverride(false);
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            setOverride(true);
        QFile::setPermissions(m_path, m_old);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    static bool setOverride(bool on)
    {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &head, data) != 0)
            return false;
        if (on)
            data[0].effective |= 1u << CAP_DAC_OVERRIDE;
        else
            data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        return ::syscall(SYS_capset, &head, data) == 0;
    }
    QString m_path;
    QFileDevice::Permissions m_old;
    bool m_dropped = false;
};

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

class ReadOnlyDisk {
public:
    explicit ReadOnlyDisk(const QString &folder) : m_folder(QFile::encodeName(folder)) { m_mounted = mount(); }
    ~ReadOnlyDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
        if (m_own && ::setns(m_before, CLONE_NEWNS) == 0)
            (void)::chdir(m_cwd.constData()); // joining a namespace moves to its root
        if (m_before >= 0)
            ::close(m_before);
    }
    ReadOnlyDisk(const ReadOnlyDisk &) = delete;
    ReadOnlyDisk &operator=(const ReadOnlyDisk &) = delete;

    bool ok() const { return m_mounted; }
    const QString &why() const { return m_why; }

private:
    bool mount()
    {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            return fail("getcwd");
        m_cwd = cwd;
        m_before = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_before < 0)
            return fail("open /proc/thread-self/ns/mnt");
        if (::unshare(CLONE_NEWNS) != 0)
            return fail("unshare(CLONE_NEWNS)");
        m_own = true;
        // Nothing mounted here reaches the namespace the thread came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return fail("mount --make-rprivate /");
        if (::mount("zxtest", m_folder.constData(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return fail("mount -o ro tmpfs");
        return true;
    }
    bool fail(const char *step)
    {
        m_why = QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QByteArray m_folder, m_cwd;
    int m_before = -1;
    bool m_own = false, m_mounted = false;
    QString m_why;
};

} // namespace zxtest
