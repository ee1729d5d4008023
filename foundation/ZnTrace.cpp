#include "foundation/ZnTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
constexpr int notForced = -1;

std::atomic<int> forced { notForced };   // -1: the environment decides; 0 off; 1 on
std::mutex writeLock;                      // one line at a time; guards the capture

/** A test's capture (empty: standard error). Made on first use and never
    destroyed, so that a trace from another file's static set-up or from a
    thread that ends during exit (the streaming thread) finds it. */
ZnTrace::Capture& capture()
{
    static auto* c = new ZnTrace::Capture();
    return *c;
}

bool onInEnvironment() noexcept
{
    static const bool on = []
    {
        const char* value = std::getenv ("TORVELL_TRACE");
        return value != nullptr && *value != 0 && std::strcmp (value, "0") != 0;
    }();
    return on;
}
} // namespace

bool ZnTrace::isOn() noexcept
{
    const int f = forced.load (std::memory_order_relaxed);
    return f == notForced ? onInEnvironment() : f == 1;
}

void ZnTrace::write (const juce::String& text)
{
    const std::lock_guard<std::mutex> guard (writeLock);
    if (auto& c = capture())
    {
        c (text);
        return;
    }
    const auto line = text.toStdString() + "\n";
    std::fwrite (line.data(), 1, line.size(), stderr);
    std::fflush (stderr);
}

ZnTrace::ScopedOverride::ScopedOverride (bool on, Capture newCapture)
{
    {
        const std::lock_guard<std::mutex> guard (writeLock);
        previousCapture_ = std::exchange (capture(), std::move (newCapture));
    }
    previousForced_ = forced.exchange (on ? 1 : 0);
}

ZnTrace::ScopedOverride::~ScopedOverride()
{
    {
        const std::lock_guard<std::mutex> guard (writeLock);
        capture() = std::move (previousCapture_);
    }
    forced.store (previousForced_);
}
