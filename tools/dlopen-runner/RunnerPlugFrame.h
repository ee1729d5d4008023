#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <functional>
#include <vector>

/** The frame an editor view is attached to, and the run loop JUCE's Linux
    editors ask their frame for: the plug-in registers the file descriptors
    it waits on (its X connection, its message queue) and timers; pump()
    waits on them and calls the plug-in back, as a host's GUI loop does.

    Owned by the runner and outliving every view, so reference counts are
    only counted. Main thread only. */
class RunnerPlugFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    /** Called when the view asks for another size (the host window follows). */
    std::function<void (int width, int height)> onResize;

    /** Waits on the registered descriptors and timers for milliseconds and
        calls their handlers as they become ready. */
    void pump (int milliseconds);

    /** Pumps until done() holds or milliseconds have passed; done()'s answer. */
    bool pumpUntil (const std::function<bool()>& done, int milliseconds);

    /** Descriptors and timers the plug-in left registered. */
    int registrations() const { return (int) (fds.size() + timers.size()); }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

private:
    struct Fd
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        int intervalMs;
        long long dueMs;
    };

    bool stillRegistered (const Fd& entry) const;

    std::vector<Fd> fds;
    std::vector<Timer> timers;
    std::atomic<int> references { 0 };
};
