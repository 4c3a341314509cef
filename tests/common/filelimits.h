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
#include <QFile>
#include <QString>

#include <csignal>
#include <linux/capability.h>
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

} // namespace zxtest
