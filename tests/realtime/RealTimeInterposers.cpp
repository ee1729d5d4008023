// The interposers of the real-time detector, linked into the test runner
// only: the runner's own definitions of the allocation, lock, file and sleep
// functions take precedence over the C and C++ libraries' for the whole
// process. Each forwards to the library's function; while the calling thread
// is inside an audio span it first records the call. Recording touches only
// a thread-local flag and a fixed set of atomics: it never allocates, locks
// or calls another interposed function. During the forwarded call the flag
// is lowered, so a call the library makes inside (fopen's malloc, operator
// new's malloc) is not counted twice.
#ifdef _FORTIFY_SOURCE
 #undef _FORTIFY_SOURCE
#endif

#include "realtime/RealTimeDetector.h"

#if TORVELL_REALTIME_DETECTOR_ON

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

// The C library's allocator under its own names: forwarding there needs no
// symbol lookup, which itself may allocate.
extern "C" {
// Glibc exports these names beside the standard ones. The malloc family and operator new and
// delete below call them directly, so a block from any of the allocating forms here can be given
// back through __libc_free.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace realtime_check
{
namespace
{
// Set per thread, so other threads may allocate or lock freely while one thread is in a span.
// constinit rules out a run-time initialiser, so malloc can read the flag however early in a
// thread's life it is called.
constinit thread_local bool inside = false;

// Total since the last reset. It also decides who fills the first* fields: the thread that raises
// it from 0.
std::atomic<int> count { 0 };
std::atomic<Violation> firstKind { Violation::none };
std::atomic<const char*> firstFunction { nullptr };
std::atomic<const void*> firstCaller { nullptr };
// Indexed by the integer value of Violation, so every kind must be smaller than numViolationKinds.
std::atomic<int> kindCount[numViolationKinds] {};

// With TORVELL_REALTIME_BACKTRACE set, each violation whose call stack was
// not seen before is written to standard error with its stack: the way to
// find where an audio span breaks the rules. Runs with the span's flag
// lowered, so its own allocation and writing are not recorded.
constexpr int traceSlots = 4096;
// An open-addressed hash set of stack hashes in which 0 marks a free slot. reset() leaves it
// alone, so a stack written in one test is not written again in a later one.
std::atomic<uint64_t> seenStacks[traceSlots] {};

// The variable is read once, at the first recorded violation; changing it afterwards has no
// effect. Unset, empty or starting with '0' means off, so "1" turns tracing on and "01" does not.
bool backtraceWanted() noexcept
{
    static const bool wanted = [] {
        const char* v = getenv ("TORVELL_REALTIME_BACKTRACE");
        return v != nullptr && *v != 0 && *v != '0';
    }();
    return wanted;
}

// Reduces the return addresses to one hash and claims a slot for it without a lock, so several
// threads can trace at once and only the one that claims the slot writes that stack.
void traceViolation (const char* function) noexcept
{
    void* frames[32];
    const int n = backtrace (frames, 32);
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < n; ++i)
        hash = (hash ^ (uint64_t) (uintptr_t) frames[i]) * 1099511628211ull;
    // A hash of 0 would look like a free slot, so it is moved to 1.
    if (hash == 0)
        hash = 1;
    // Linear probing that wraps round: if the hash lands on slot 4095 and another stack holds it,
    // slot 0 is tried next. When other stacks hold all 4096 slots the loop runs out and the stack
    // is written anyway, at each occurrence.
    for (int probe = 0; probe < traceSlots; ++probe)
    {
        auto& slot = seenStacks[(hash + (uint64_t) probe) % traceSlots];
        // Must be 0 again for each probe, because a failed exchange overwrites it with the slot's
        // content. That content is then compared with the hash to tell a known stack from a mere
        // collision.
        uint64_t expected = 0;
        if (slot.compare_exchange_strong (expected, hash))
            break;            // new stack: write it
        if (expected == hash)
            return;           // seen before
    }
    dprintf (2, "---- real-time violation: %s\n", function);
    // Writes straight to the descriptor, unlike backtrace_symbols, which returns its strings in
    // malloc'd memory.
    backtrace_symbols_fd (frames, n, 2);
}

void record (Violation kind, const char* function, const void* caller) noexcept
{
    kindCount[(int) kind].fetch_add (1, std::memory_order_relaxed);
    // fetch_add returns the old value, so after a reset exactly one thread sees 0 and writes the
    // first* fields, even if several violate the rules at once.
    if (count.fetch_add (1, std::memory_order_acq_rel) == 0)
    {
        firstFunction.store (function, std::memory_order_relaxed);
        firstCaller.store (caller, std::memory_order_relaxed);
        // Stored last, with release: a report that reads this kind with acquire also sees the
        // function and caller stored before it.
        firstKind.store (kind, std::memory_order_release);
    }
    if (backtraceWanted())
        traceViolation (function);
}

/** Records the call when the thread is inside a span and lowers the flag
    for the forwarded call. */
class Hook
{
public:
    // wasInside takes its copy before the body lowers the flag; the destructor relies on that
    // copy.
    Hook (Violation kind, const char* function, const void* caller) noexcept : wasInside (inside)
    {
        if (wasInside)
        {
            // Lowered before record(), since tracing a stack may allocate and does write; with the
            // flag still up those calls would be recorded in turn.
            inside = false;
            record (kind, function, caller);
        }
    }
    // Runs after the forwarded call has returned or thrown, so a std::bad_alloc out of operator
    // new still leaves the span's flag raised. It writes only the flag, so errno from the
    // forwarded call reaches the caller unchanged.
    ~Hook()
    {
        if (wasInside)
            inside = true;
    }
    // A copy that ended early would raise the flag while the forwarded call was still running.
    Hook (const Hook&) = delete;
    Hook& operator= (const Hook&) = delete;

private:
    // False for a hook nested in another's forwarded call, which therefore neither records nor
    // raises the flag.
    const bool wasInside;
};

/** The next definition of a function (the C library's), looked up once. */
template <typename Fn>
class Next
{
public:
    // constexpr lets RT_NEXT declare its statics constinit, so the interposers need no
    // initialisation guard on their first call.
    explicit constexpr Next (const char* n) : name (n) {}
    Fn get() noexcept
    {
        auto fn = resolved.load (std::memory_order_acquire);
        if (fn == nullptr)
        {
            // RTLD_NEXT searches the objects after the runner, so it finds the library's function
            // and not the interposer itself, which would call itself forever. Two threads may both
            // look it up at first use; they store the same address. Interposers call get() with
            // their Hook already built, so what dlsym allocates is not recorded.
            fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
            // Without a function to forward to, the interposer has no result it could return.
            if (fn == nullptr)
                std::abort();
            resolved.store (fn, std::memory_order_release);
        }
        return fn;
    }

private:
    const char* name;
    std::atomic<Fn> resolved { nullptr };
};

// Follows the contract of operator new: it never returns null, but retries as long as a
// new-handler is installed and throws once there is none.
void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    // Even a request for no bytes must yield a non-null pointer.
    if (size == 0)
        size = 1;
    for (;;)
    {
        // The unaligned forms pass 0 and take the malloc branch. Where max_align_t is aligned to
        // 16, a request for 16 goes there too and one for 64 goes to memalign.
        void* p = alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size) : __libc_malloc (size);
        if (p != nullptr)
            return p;
        // Fetched anew on each pass, since a handler may free memory, install another handler or
        // remove itself before the next try.
        auto handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// For the nothrow forms: bad_alloc and whatever a new-handler throws both end as null, because an
// exception leaving a noexcept function would terminate the process.
void* allocateOrNull (std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return allocateOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

// False during a forwarded call even though the span is still open, because the Hook has lowered
// the flag.
bool inAudioSpan() noexcept { return inside; }
void setInAudioSpan (bool in) noexcept { inside = in; }

void reset() noexcept
{
    firstKind.store (Violation::none, std::memory_order_relaxed);
    firstFunction.store (nullptr, std::memory_order_relaxed);
    firstCaller.store (nullptr, std::memory_order_relaxed);
    for (auto& n : kindCount)
        n.store (0, std::memory_order_relaxed);
    // Cleared last, with release: a thread whose fetch_add then finds 0 writes its first* fields
    // after the clearing above, which therefore cannot wipe them.
    count.store (0, std::memory_order_release);
}

Report report() noexcept
{
    Report r;
    r.count = count.load (std::memory_order_acquire);
    // Read before the function and caller, to pair with the release store in record().
    r.first = firstKind.load (std::memory_order_acquire);
    r.function = firstFunction.load (std::memory_order_relaxed);
    r.caller = firstCaller.load (std::memory_order_relaxed);
    for (int k = 0; k < numViolationKinds; ++k)
        r.perKind[(size_t) k] = kindCount[k].load (std::memory_order_relaxed);
    return r;
}
} // namespace realtime_check

using realtime_check::Violation;

// A macro, because the address must be taken in the interposer itself; inside a helper function it
// would point back into the interposer instead of the code that called it.
#define RT_CALLER __builtin_return_address (0)
// Declares a local that lives to the end of the interposer, so it has to stand before the
// forwarding call and in the function's own scope.
#define RT_HOOK(kind, name) const realtime_check::Hook hook (Violation::kind, name, RT_CALLER)
// One static per interposer; #name makes the function's name the string that dlsym looks up.
#define RT_NEXT(type, name) static constinit realtime_check::Next<type> next (#name)

// ---- operator new and delete: every replaceable global form ----

#define RT_NEW(kind, label, alignment)                           \
    RT_HOOK (newCall, label);                                     \
    return allocate##kind (size, alignment)

// Deleting null does no work and is not recorded. The macro uses the parameter name p, as RT_NEW
// uses size. Sizes and alignments are ignored, since __libc_free takes blocks from both
// __libc_malloc and __libc_memalign.
#define RT_DELETE(label)                                          \
    if (p == nullptr)                                             \
        return;                                                   \
    RT_HOOK (deleteCall, label);                                  \
    __libc_free (p)

using realtime_check::allocateOrThrow;
using realtime_check::allocateOrNull;

void* operator new (std::size_t size) { RT_NEW (OrThrow, "operator new", 0); }
void* operator new[] (std::size_t size) { RT_NEW (OrThrow, "operator new[]", 0); }
void* operator new (std::size_t size, std::align_val_t a) { RT_NEW (OrThrow, "operator new", (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { RT_NEW (OrThrow, "operator new[]", (std::size_t) a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { RT_NEW (OrNull, "operator new", 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { RT_NEW (OrNull, "operator new[]", 0); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { RT_NEW (OrNull, "operator new", (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { RT_NEW (OrNull, "operator new[]", (std::size_t) a); }

void operator delete (void* p) noexcept { RT_DELETE ("operator delete"); }
void operator delete[] (void* p) noexcept { RT_DELETE ("operator delete[]"); }
void operator delete (void* p, std::size_t) noexcept { RT_DELETE ("operator delete"); }
void operator delete[] (void* p, std::size_t) noexcept { RT_DELETE ("operator delete[]"); }
void operator delete (void* p, std::align_val_t) noexcept { RT_DELETE ("operator delete"); }
void operator delete[] (void* p, std::align_val_t) noexcept { RT_DELETE ("operator delete[]"); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { RT_DELETE ("operator delete"); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { RT_DELETE ("operator delete[]"); }
void operator delete (void* p, const std::nothrow_t&) noexcept { RT_DELETE ("operator delete"); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { RT_DELETE ("operator delete[]"); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { RT_DELETE ("operator delete"); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { RT_DELETE ("operator delete[]"); }

extern "C" {

// ---- the C allocator ----

void* malloc (size_t size)
{
    RT_HOOK (mallocCall, "malloc");
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    RT_HOOK (mallocCall, "calloc");
    return __libc_calloc (n, size);
}

// Recorded as an allocation whatever it does, even when the block could shrink in place.
void* realloc (void* p, size_t size)
{
    RT_HOOK (mallocCall, "realloc");
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    RT_HOOK (mallocCall, "memalign");
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    RT_HOOK (mallocCall, "aligned_alloc");
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    RT_HOOK (mallocCall, "posix_memalign");
    // On a 64-bit system 4 is refused as smaller than a pointer and 24 because 24 & 23 is 16,
    // while 32 & 31 is 0 and passes. Errors are returned as the function's value, and *out stays
    // untouched.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void free (void* p)
{
    if (p == nullptr)
        return;
    RT_HOOK (freeCall, "free");
    __libc_free (p);
}

// ---- locks: the blocking form only (trylock and timedlock pass) ----

int pthread_mutex_lock (pthread_mutex_t* m)
{
    RT_NEXT (int (*) (pthread_mutex_t*), pthread_mutex_lock);
    RT_HOOK (mutexLock, "pthread_mutex_lock");
    return next.get() (m);
}

// ---- files and the console ----

static mode_t modeArgument (int flags, va_list args)
{
    // The caller passes a mode only with these flags, and reading an argument that was not passed
    // is undefined. O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared; opening
    // a plain directory does not match.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t) va_arg (args, int) : 0;
}

// The arguments are read before the hook, and a mode is always passed on: without a creating flag
// it is 0, which open ignores.
#define RT_OPEN(name)                                                         \
    int name (const char* path, int flags, ...)                               \
    {                                                                         \
        va_list args;                                                         \
        va_start (args, flags);                                               \
        const mode_t mode = modeArgument (flags, args);                       \
        va_end (args);                                                        \
        RT_NEXT (int (*) (const char*, int, ...), name);                      \
        RT_HOOK (fileOpen, #name);                                            \
        return next.get() (path, flags, mode);                                \
    }
RT_OPEN (open)
RT_OPEN (open64)

#define RT_OPENAT(name)                                                       \
    int name (int dir, const char* path, int flags, ...)                      \
    {                                                                         \
        va_list args;                                                         \
        va_start (args, flags);                                               \
        const mode_t mode = modeArgument (flags, args);                       \
        va_end (args);                                                        \
        RT_NEXT (int (*) (int, const char*, int, ...), name);                 \
        RT_HOOK (fileOpen, #name);                                            \
        return next.get() (dir, path, flags, mode);                           \
    }
RT_OPENAT (openat)
RT_OPENAT (openat64)

int creat (const char* path, mode_t mode)
{
    RT_NEXT (int (*) (const char*, mode_t), creat);
    RT_HOOK (fileOpen, "creat");
    return next.get() (path, mode);
}

FILE* fopen (const char* path, const char* mode)
{
    RT_NEXT (FILE* (*) (const char*, const char*), fopen);
    RT_HOOK (fileOpen, "fopen");
    return next.get() (path, mode);
}

// A symbol of its own, used by code built for 64-bit file offsets, so hooking fopen alone would
// miss it.
FILE* fopen64 (const char* path, const char* mode)
{
    RT_NEXT (FILE* (*) (const char*, const char*), fopen64);
    RT_HOOK (fileOpen, "fopen64");
    return next.get() (path, mode);
}

// Counts for any descriptor, pipes and sockets included.
ssize_t read (int fd, void* buffer, size_t size)
{
    RT_NEXT (ssize_t (*) (int, void*, size_t), read);
    RT_HOOK (fileRead, "read");
    return next.get() (fd, buffer, size);
}

size_t fread (void* buffer, size_t size, size_t n, FILE* f)
{
    RT_NEXT (size_t (*) (void*, size_t, size_t, FILE*), fread);
    RT_HOOK (fileRead, "fread");
    return next.get() (buffer, size, n, f);
}

char* fgets (char* buffer, int size, FILE* f)
{
    RT_NEXT (char* (*) (char*, int, FILE*), fgets);
    RT_HOOK (fileRead, "fgets");
    return next.get() (buffer, size, f);
}

ssize_t write (int fd, const void* buffer, size_t size)
{
    RT_NEXT (ssize_t (*) (int, const void*, size_t), write);
    RT_HOOK (fileWrite, "write");
    return next.get() (fd, buffer, size);
}

size_t fwrite (const void* buffer, size_t size, size_t n, FILE* f)
{
    RT_NEXT (size_t (*) (const void*, size_t, size_t, FILE*), fwrite);
    RT_HOOK (fileWrite, "fwrite");
    return next.get() (buffer, size, n, f);
}

int fputs (const char* text, FILE* f)
{
    RT_NEXT (int (*) (const char*, FILE*), fputs);
    RT_HOOK (fileWrite, "fputs");
    return next.get() (text, f);
}

// Compilers may turn printf of a fixed line into puts, so hooking printf alone would miss such
// output.
int puts (const char* text)
{
    RT_NEXT (int (*) (const char*), puts);
    RT_HOOK (fileWrite, "puts");
    return next.get() (text);
}

int fputc (int c, FILE* f)
{
    RT_NEXT (int (*) (int, FILE*), fputc);
    RT_HOOK (fileWrite, "fputc");
    return next.get() (c, f);
}

int putc (int c, FILE* f)
{
    RT_NEXT (int (*) (int, FILE*), putc);
    RT_HOOK (fileWrite, "putc");
    return next.get() (c, f);
}

// Shared end of the printf family. The caller's address is handed in, because RT_CALLER here would
// name the interposer. It forwards to the library's vfprintf, not the one defined below, so it
// does not loop.
static int printTo (FILE* f, const char* format, va_list args, const char* function, const void* caller)
{
    RT_NEXT (int (*) (FILE*, const char*, va_list), vfprintf);
    const realtime_check::Hook hook (Violation::fileWrite, function, caller);
    return next.get() (f, format, args);
}

int vfprintf (FILE* f, const char* format, va_list args) { return printTo (f, format, args, "vfprintf", RT_CALLER); }

int vprintf (const char* format, va_list args) { return printTo (stdout, format, args, "vprintf", RT_CALLER); }

// Variable arguments cannot be passed on as they are, so they are packed into a va_list for
// vfprintf; the record still says fprintf.
int fprintf (FILE* f, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int written = printTo (f, format, args, "fprintf", RT_CALLER);
    va_end (args);
    return written;
}

int printf (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const int written = printTo (stdout, format, args, "printf", RT_CALLER);
    va_end (args);
    return written;
}

// ---- sleeping ----

int nanosleep (const struct timespec* duration, struct timespec* left)
{
    RT_NEXT (int (*) (const struct timespec*, struct timespec*), nanosleep);
    RT_HOOK (sleep, "nanosleep");
    return next.get() (duration, left);
}

// Reports errors through its return value, not errno, so the result is passed on unchanged.
int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* left)
{
    RT_NEXT (int (*) (clockid_t, int, const struct timespec*, struct timespec*), clock_nanosleep);
    RT_HOOK (sleep, "clock_nanosleep");
    return next.get() (clock, flags, duration, left);
}

int usleep (useconds_t micros)
{
    RT_NEXT (int (*) (useconds_t), usleep);
    RT_HOOK (sleep, "usleep");
    return next.get() (micros);
}

// Recorded even for 0 seconds. If the library sleeps through another hooked function, the lowered
// flag keeps it at one record.
unsigned int sleep (unsigned int seconds)
{
    RT_NEXT (unsigned int (*) (unsigned int), sleep);
    RT_HOOK (sleep, "sleep");
    return next.get() (seconds);
}
} // extern "C"

#endif
