#pragma once

#include <pluginterfaces/vst/ivstevents.h>

#include <atomic>
#include <vector>

/** A fixed-capacity event list for one audio block: the runner fills the
    input list before process(); the plug-in adds its MIDI out to the output
    list. Events past the capacity are refused (kResultFalse) and counted. */
class RunnerEventList : public Steinberg::Vst::IEventList
{
public:
    explicit RunnerEventList (size_t capacity = 512) { events.reserve (capacity); }

    void clear() { events.clear(); }
    int size() const { return (int) events.size(); }
    int refused() const { return refusedCount; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return (Steinberg::int32) events.size(); }
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

private:
    std::vector<Steinberg::Vst::Event> events;
    int refusedCount = 0;
    std::atomic<int> references { 0 };
};
