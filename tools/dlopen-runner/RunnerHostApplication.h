#pragma once

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <atomic>

/** The host context handed to the component's initialize: a name and
    nothing else (createInstance makes no objects). Owned by the runner and
    outlives every component; reference counts are kept only to be checked. */
class RunnerHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    /** References the plug-in still holds. */
    int heldReferences() const { return references.load(); }

private:
    std::atomic<int> references { 0 };
};
