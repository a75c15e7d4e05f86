#pragma once

#if defined(__linux__) || defined(__APPLE__)
#include <csignal>
#include <sys/resource.h>

/** While it lives, files this process writes stop growing at the given size, so a write fails half-way as
    on a full disk; the signal that would end the process is ignored. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        active = getrlimit (RLIMIT_FSIZE, &original) == 0;
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = original;
        limited.rlim_cur = bytes;
        active = active && setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &original);
        std::signal (SIGXFSZ, previousHandler);
    }
    /** Whether the limit is in force. */
    bool isActive() const noexcept { return active; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit original{};
    void (*previousHandler) (int) = nullptr;
    bool active = false;
};
#endif
