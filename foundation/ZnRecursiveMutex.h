#pragma once

#include <pthread.h>

/** A recursive mutex with priority inheritance, usable with std::lock_guard
    and std::unique_lock. Never lock it on the audio thread; try_lock is the
    only call allowed there. */
class ZnRecursiveMutex
{
public:
    ZnRecursiveMutex()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init (&attributes);
        pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init (&mutex, &attributes);
        pthread_mutexattr_destroy (&attributes);
    }

    ~ZnRecursiveMutex() { pthread_mutex_destroy (&mutex); }

    void lock() noexcept { pthread_mutex_lock (&mutex); }
    bool try_lock() noexcept { return pthread_mutex_trylock (&mutex) == 0; }
    void unlock() noexcept { pthread_mutex_unlock (&mutex); }

    ZnRecursiveMutex (const ZnRecursiveMutex&) = delete;
    ZnRecursiveMutex& operator= (const ZnRecursiveMutex&) = delete;

private:
    pthread_mutex_t mutex;
};
