#pragma once

// Files of this process grow to at most `size` bytes while it lives, as on a disk that has no more room: a write
// beyond fails with EFBIG.

#include <sys/resource.h>

#include <csignal>

class DiskLimit {
public:
    explicit DiskLimit(rlim_t size) : m_handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        const rlimit limit{size, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    DiskLimit(const DiskLimit&) = delete;
    DiskLimit& operator=(const DiskLimit&) = delete;

private:
    void (*m_handler)(int);
    rlimit m_before{};
};
