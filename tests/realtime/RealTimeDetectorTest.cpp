// The detector catches what the audio span must not do, on the marked
// thread only, and nothing else.
#include "realtime/RealTimeDetector.h"
#include "TestSupport.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using realtime_check::AudioSpan;
using realtime_check::Violation;

// An alignment of 64 is above that of std::max_align_t, so a plain new of this type goes to the
// operator new overload that takes an alignment. The static_assert in its table row guards that.
struct alignas (64) Aligned
{
    float lane[16];
};

/** What the planted operations work on, made and released outside spans. */
struct Resources
{
    Resources()
    {
        const auto file = dir.get().getChildFile ("data.bin");
        file.replaceWithText ("0123456789");
        path = file.getFullPathName().toStdString();
        readFd = ::open (path.c_str(), O_RDONLY);
        writeFd = ::open ("/dev/null", O_WRONLY);
        readFile = std::fopen (path.c_str(), "rb");
        writeFile = std::fopen ("/dev/null", "wb");
        // These two exist before the span opens, so the delete, free and realloc rows record just
        // their own call and not the allocation it needs.
        held = new int (1);
        heldBlock = std::malloc (16);
        // With a capacity of at least 4 and no elements, one push_back stays within the reserve,
        // while resize (capacity() + 1) must reallocate. That costs one new and one delete, hence
        // the 2 calls in that row.
        buffer.reserve (4);
    }
    ~Resources()
    {
        // A row fills few of these members, and the rest keep -1 or null, which are skipped here
        // or accepted by delete and free. Rows that release held or heldBlock leave null behind
        // through std::exchange, so nothing is released twice.
        for (int fd : { readFd, writeFd, madeFd })
            if (fd >= 0)
                ::close (fd);
        for (FILE* f : { readFile, writeFile, madeFile })
            if (f != nullptr)
                std::fclose (f);
        delete held;
        delete made;
        delete[] madeArray;
        delete aligned;
        std::free (heldBlock);
        std::free (block);
    }

    // The files in it are closed by the destructor's body, which runs before this member removes
    // the folder.
    ScopedTempDir dir;
    std::string path;
    int readFd = -1, writeFd = -1, madeFd = -1;
    FILE* readFile = nullptr;
    FILE* writeFile = nullptr;
    FILE* madeFile = nullptr;
    int* held = nullptr;
    int* made = nullptr;
    float* madeArray = nullptr;
    Aligned* aligned = nullptr;
    void* heldBlock = nullptr;
    void* block = nullptr;
    std::vector<int> buffer;
    std::mutex mutex;
    juce::CriticalSection section;
    char bytes[16] {};
};

// One row of the table: an operation and the record it must leave. The lambdas capture nothing, so
// they convert to plain function pointers and calling them allocates nothing by itself.
struct Planted
{
    const char* name;
    Violation kind;
    const char* function;   // the interposer that records it first
    int calls;              // the calls it records
    void (*run) (Resources&);
};

// Each operation leaves what it made in the resources, so the pointers stay
// alive and the compiler cannot drop the call.
const Planted planted[] = {
    { "new", Violation::newCall, "operator new", 1, [] (Resources& r) { r.made = new int (2); } },
    { "new[]", Violation::newCall, "operator new[]", 1, [] (Resources& r) { r.madeArray = new float[64]; } },
    { "aligned new", Violation::newCall, "operator new", 1,
      [] (Resources& r) { r.aligned = new Aligned; static_assert (alignof (Aligned) > alignof (std::max_align_t)); } },
    { "nothrow new", Violation::newCall, "operator new", 1, [] (Resources& r) { r.made = new (std::nothrow) int (3); } },
    { "vector grows past its reserve", Violation::newCall, "operator new", 2,
      [] (Resources& r) { r.buffer.resize (r.buffer.capacity() + 1); } },
    { "delete", Violation::deleteCall, "operator delete", 1, [] (Resources& r) { delete std::exchange (r.held, nullptr); } },
    { "malloc", Violation::mallocCall, "malloc", 1, [] (Resources& r) { r.block = std::malloc (32); } },
    { "calloc", Violation::mallocCall, "calloc", 1, [] (Resources& r) { r.block = std::calloc (4, 8); } },
    { "realloc", Violation::mallocCall, "realloc", 1,
      [] (Resources& r) { r.heldBlock = std::realloc (r.heldBlock, 4096); } },
    { "posix_memalign", Violation::mallocCall, "posix_memalign", 1,
      [] (Resources& r) { EXPECT_EQ (posix_memalign (&r.block, 64, 64), 0); } },
    { "aligned_alloc", Violation::mallocCall, "aligned_alloc", 1, [] (Resources& r) { r.block = std::aligned_alloc (64, 64); } },
    { "free", Violation::freeCall, "free", 1, [] (Resources& r) { std::free (std::exchange (r.heldBlock, nullptr)); } },
    { "std::mutex::lock", Violation::mutexLock, "pthread_mutex_lock", 1,
      [] (Resources& r) { r.mutex.lock(); r.mutex.unlock(); } },
    { "juce::ScopedLock", Violation::mutexLock, "pthread_mutex_lock", 1,
      [] (Resources& r) { const juce::ScopedLock lock (r.section); } },
    { "open", Violation::fileOpen, "open", 1, [] (Resources& r) { r.madeFd = ::open (r.path.c_str(), O_RDONLY); } },
    { "fopen", Violation::fileOpen, "fopen", 1, [] (Resources& r) { r.madeFile = std::fopen (r.path.c_str(), "rb"); } },
    { "read", Violation::fileRead, "read", 1, [] (Resources& r) { EXPECT_EQ (::read (r.readFd, r.bytes, 4), 4); } },
    { "fread", Violation::fileRead, "fread", 1,
      [] (Resources& r) { EXPECT_EQ (std::fread (r.bytes, 1, 4, r.readFile), 4u); } },
    { "write", Violation::fileWrite, "write", 1, [] (Resources& r) { EXPECT_EQ (::write (r.writeFd, "x", 1), 1); } },
    { "fwrite", Violation::fileWrite, "fwrite", 1, [] (Resources& r) { std::fwrite ("x", 1, 1, r.writeFile); } },
    { "console fprintf", Violation::fileWrite, "fprintf", 1, [] (Resources&) { std::fprintf (stderr, "%.0d", 0); } },   // prints nothing
    { "sleep_for", Violation::sleep, "nanosleep", 1,
      [] (Resources&) { std::this_thread::sleep_for (std::chrono::microseconds (1)); } },
    { "usleep", Violation::sleep, "usleep", 1, [] (Resources&) { ::usleep (1); } },
    { "juce::Thread::sleep", Violation::sleep, "nanosleep", 1, [] (Resources&) { juce::Thread::sleep (0); } },
};

/** Runs an operation in an audio span on this thread; returns the record. */
realtime_check::Report runInSpan (void (*run) (Resources&), Resources& r)
{
    // The caller has built its Resources by now, and the reset drops anything recorded earlier.
    // The inner block ends the span before the report is copied, so the checks that follow, which
    // may allocate, run unmarked.
    realtime_check::reset();
    {
        const AudioSpan span;
        run (r);
    }
    return realtime_check::report();
}

// Skips its tests in runners without the interposers, where a span does nothing and the tests that
// expect a record would fail. The record is shared by the whole process, so it is cleared before
// and after each test.
class RealTimeDetector : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! realtime_check::compiledIn)
            GTEST_SKIP() << "the detector is compiled out in this runner";
        realtime_check::reset();
    }
    void TearDown() override { realtime_check::reset(); }
};
} // namespace

TEST_F (RealTimeDetector, CatchesEachPlantedOperationInASpanWithItsKind)
{
    for (const auto& p : planted)
    {
        SCOPED_TRACE (p.name);
        // Fresh for each row, because an operation uses up or replaces what it works on. It is
        // destroyed after the checks, outside the span.
        Resources r;
        const auto report = runInSpan (p.run, r);
        EXPECT_EQ (report.count, p.calls) << realtime_check::describe (report);
        EXPECT_EQ (report.first, p.kind) << realtime_check::describe (report);
        // At least 1 rather than p.calls: the growing vector records 2 calls, but only one of them
        // is a newCall, the other being the delete of its old block.
        EXPECT_GE (report.countOf (p.kind), 1) << "counted under its own kind";
        EXPECT_STREQ (report.function, p.function);
        EXPECT_NE (report.caller, nullptr);
        // This overload reads the live record, which still holds the violation because nothing has
        // reset it since the span.
        EXPECT_FALSE (realtime_check::noViolation());
    }
}

// The counterpart of the test above: the same table without a span must leave the record empty,
// which shows that the mark and not the call itself decides.
TEST_F (RealTimeDetector, IgnoresTheSameOperationsOutsideASpan)
{
    for (const auto& p : planted)
    {
        SCOPED_TRACE (p.name);
        Resources r;
        realtime_check::reset();
        p.run (r);
        EXPECT_TRUE (realtime_check::noViolation());
    }
}

TEST_F (RealTimeDetector, IgnoresTheSameOperationsOnAnotherThreadWhileASpanIsOpen)
{
    for (const auto& p : planted)
    {
        SCOPED_TRACE (p.name);
        Resources r;
        // The two flags force the order: the span opens, the operation runs from start to end on
        // the other thread, then the span closes. Without them the operation could fall before or
        // after the span and the test would prove nothing.
        std::atomic<bool> go { false }, done { false };
        std::thread other ([&]
        {
            while (! go.load())
                std::this_thread::yield();
            p.run (r);
            done.store (true);
        });
        // Starting a thread may allocate, so the thread is created before the reset and outside
        // the span.
        realtime_check::reset();
        {
            const AudioSpan span;
            go.store (true);
            // The marked thread waits by spinning on an atomic and yielding; a blocking wait here
            // could be recorded as its own violation.
            while (! done.load())
                std::this_thread::yield();
        }
        other.join();
        EXPECT_TRUE (realtime_check::noViolation());
    }
}

TEST_F (RealTimeDetector, CatchesAnOperationOnAnotherThreadInsideThatThreadsSpan)
{
    Resources r;
    std::thread other ([&]
    {
        // The mark belongs to the thread that makes the span, so this one covers the new below but
        // not the main thread, as the last check confirms.
        const AudioSpan span;
        r.made = new int (4);
    });
    // Joining first guarantees that the span has ended and its record is complete before it is
    // read here.
    other.join();
    const auto report = realtime_check::report();
    EXPECT_EQ (report.count, 1);
    EXPECT_EQ (report.first, Violation::newCall);
    EXPECT_FALSE (realtime_check::inAudioSpan());
}

TEST_F (RealTimeDetector, PassesACleanSpan)
{
    // Arithmetic on preallocated buffers, atomics, growth within a reserve
    // and try-locks, which never wait.
    Resources r;
    std::array<float, 512> samples {};
    // Allocated before the reset, as the loop in the span may only touch memory that already
    // exists.
    std::vector<float> gains (512, 0.5f);
    std::atomic<int> blocks { 0 };
    bool locked = false, entered = false;
    realtime_check::reset();
    {
        const AudioSpan span;
        for (int pass = 0; pass < 4; ++pass)
        {
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = samples[i] * gains[i] + 0.25f;
            blocks.fetch_add (1);
        }
        // The buffer is empty with room reserved for 4, so this stores an element without
        // reallocating.
        r.buffer.push_back (1);
        // Nobody else holds either lock, so both tries must succeed. The results are kept in
        // locals and checked after the span, which proves the locks were really taken and not just
        // skipped.
        if ((locked = r.mutex.try_lock()))
            r.mutex.unlock();
        // Destroyed before the span, so its unlock runs on the marked thread; unlocking is not
        // among the recorded kinds.
        const juce::ScopedTryLock tryLock (r.section);
        entered = tryLock.isLocked();
    }
    EXPECT_TRUE (realtime_check::noViolation());
    EXPECT_TRUE (locked);
    EXPECT_TRUE (entered);
    EXPECT_EQ (blocks.load(), 4);
}

TEST_F (RealTimeDetector, NestedSpansRestoreTheEnclosingState)
{
    Resources r;
    {
        const AudioSpan outer;
        {
            const AudioSpan inner;
        }
        // The inner span saved true as the enclosing state and put it back. Had its destructor
        // simply cleared the mark, this check would fail and the malloc below would go unrecorded.
        EXPECT_TRUE (realtime_check::inAudioSpan());
        r.block = std::malloc (8);
    }
    EXPECT_FALSE (realtime_check::inAudioSpan());
    EXPECT_EQ (realtime_check::report().first, Violation::mallocCall);

    realtime_check::reset();
    // With both spans ended the mark is back to false, so this allocation must leave the fresh
    // record empty.
    r.made = new int (5);
    EXPECT_TRUE (realtime_check::noViolation());
}

TEST_F (RealTimeDetector, CountsEveryCallAndKeepsTheFirst)
{
    Resources r;
    realtime_check::reset();
    {
        const AudioSpan span;
        // Three calls count here: the lock, the malloc and the new. The unlock is not a violation,
        // and the new must count once even if its memory comes from malloc. The lock ran first, so
        // it stays the first kind whatever follows.
        r.mutex.lock();
        r.mutex.unlock();
        r.block = std::malloc (8);
        r.made = new int (6);
    }
    const auto report = realtime_check::report();
    EXPECT_EQ (report.count, 3);
    EXPECT_EQ (report.first, Violation::mutexLock);
    // The text begins with the count, "3 real-time violation(s)", and names the function of the
    // first call, not of the last.
    const auto text = realtime_check::describe (report);
    EXPECT_NE (text.find ("3 real-time violation"), std::string::npos) << text;
    EXPECT_NE (text.find ("pthread_mutex_lock"), std::string::npos) << text;

    // A reset has to clear the first kind along with the count; otherwise the next span would
    // report a stale first violation.
    realtime_check::reset();
    EXPECT_EQ (realtime_check::report().count, 0);
    EXPECT_EQ (realtime_check::report().first, Violation::none);
}
