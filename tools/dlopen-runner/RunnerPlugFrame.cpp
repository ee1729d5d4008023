/*
 * Plays the part of a host's GUI loop for an editor view. The plug-in's registrations fill two
 * lists; pump() sleeps in poll until a descriptor is ready, a timer is due or its time is up, and
 * calls the handlers on its own thread. A handler may change the lists from inside its callback,
 * so pump() walks copies and looks each entry up in the live list before calling it.
 */
#include "RunnerPlugFrame.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>

using namespace Steinberg;

namespace
{
// The steady clock keeps due times right when the wall clock is set.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

tresult PLUGIN_API RunnerPlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    if (onResize)
        onResize (newSize->getWidth(), newSize->getHeight());
    return view->onSize (newSize);
}

tresult PLUGIN_API RunnerPlugFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    fds.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API RunnerPlugFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Drops each descriptor the handler registered, and succeeds even when there was none.
    fds.erase (std::remove_if (fds.begin(), fds.end(), [handler] (const Fd& e) { return e.handler == handler; }), fds.end());
    return kResultOk;
}

tresult PLUGIN_API RunnerPlugFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // An interval of 0 would be due on every pass and keep pump() from sleeping.
    const int interval = (int) std::max<Linux::TimerInterval> (1, milliseconds);
    timers.push_back ({ handler, interval, nowMs() + interval });
    return kResultOk;
}

tresult PLUGIN_API RunnerPlugFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }),
                  timers.end());
    return kResultOk;
}

bool RunnerPlugFrame::stillRegistered (const Fd& entry) const
{
    return std::any_of (fds.begin(), fds.end(),
                        [&entry] (const Fd& e) { return e.handler == entry.handler && e.fd == entry.fd; });
}

void RunnerPlugFrame::pump (int milliseconds)
{
    const auto end = nowMs() + std::max (0, milliseconds);
    for (;;)
    {
        // One reading serves the whole pass, so pump (0) runs the due timers once and returns
        // before it polls.
        const auto now = nowMs();
        // Timers that are due, on a copy: a handler may unregister itself or others.
        for (const auto& timer : std::vector<Timer> (timers))
        {
            auto it = std::find_if (timers.begin(), timers.end(),
                                    [&timer] (const Timer& t) { return t.handler == timer.handler; });
            if (it == timers.end() || it->dueMs > now)
                continue;
            // Set before the call, since onTimer may change the list and make the iterator
            // invalid. Counting from now drops missed ticks: a 50 ms timer due at 100 but run at
            // 130 is next due at 180.
            it->dueMs = now + it->intervalMs;
            timer.handler->onTimer();
        }
        if (now >= end)
            return;

        // Sleeps no longer than the nearest timer allows: with 40 ms left and a timer due in 15,
        // poll waits 15.
        auto wait = end - now;
        for (const auto& timer : timers)
            wait = std::min (wait, std::max (0ll, timer.dueMs - now));
        const auto entries = fds;
        std::vector<pollfd> polled;
        for (const auto& e : entries)
            polled.push_back ({ e.fd, POLLIN, 0 });
        // After a timeout the loop starts over, which runs the timers now due and checks the end.
        if (::poll (polled.data(), (nfds_t) polled.size(), (int) wait) <= 0)
            continue;
        for (size_t i = 0; i < polled.size(); ++i)
            if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && stillRegistered (entries[i]))
                entries[i].handler->onFDIsSet (entries[i].fd);
    }
}

bool RunnerPlugFrame::pumpUntil (const std::function<bool()>& done, int milliseconds)
{
    const auto end = nowMs() + milliseconds;
    while (! done())
    {
        if (nowMs() >= end)
            return false;
        // Short slices let done() be asked again about every 10 ms; a slow handler can still carry
        // the wait past the limit.
        pump (10);
    }
    return true;
}

tresult PLUGIN_API RunnerPlugFrame::queryInterface (const TUID iid, void** obj)
{
    if (std::memcmp (iid, FUnknown_iid, sizeof (TUID)) == 0 || std::memcmp (iid, IPlugFrame_iid, sizeof (TUID)) == 0)
    {
        addRef();
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }
    // The two interfaces sit at different addresses in this object, so the pointer has to be cast
    // to the one asked for.
    if (std::memcmp (iid, Linux::IRunLoop_iid, sizeof (TUID)) == 0)
    {
        addRef();
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
