#include "LockCounter.h"

#include <pthread.h>

// glibc's own entry points (exported under these names for old binaries only, hence the explicit
// versions): the replacements below count and then forward to them.
extern "C" int glibcMutexLock (pthread_mutex_t*);
extern "C" int glibcMutexTrylock (pthread_mutex_t*);
__asm__(".symver glibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver glibcMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

namespace
{
thread_local bool armed = false;
thread_local std::size_t count = 0;

inline void note() noexcept
{
    if (armed)
        ++count;
}
} // namespace

namespace lock_counter
{
void arm() noexcept
{
    count = 0;
    armed = true;
}
std::size_t disarm() noexcept
{
    armed = false;
    return count;
}
} // namespace lock_counter

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        note();
        return glibcMutexLock (mutex);
    }
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        note();
        return glibcMutexTrylock (mutex);
    }
}
