// The detector sees inside the processor's audio callback: an allocation or
// a blocking lock planted in the engine's MIDI handling is caught, and the
// same blocks pass once the plant is gone.
#include "realtime/RealTimeProcessorFixture.h"

#include "engine/ZnControlModule.h"

#include <mutex>

using namespace realtime_test;

namespace
{
/** Stands in for the control module; when armed, every event it is handed
    makes the planted call. */
struct PlantedModule : ZnControlModule
{
    enum class Plant { allocation, lock };

    explicit PlantedModule (Plant p) : plant (p) { kept.reserve (64); }

    void processMidi (ZnMidiEvent& event, ZnCtrlMsg&) override
    {
        ++seen;
        if (! armed)
            return;
        if (plant == Plant::allocation)
        {
            kept.push_back (std::make_unique<ZnMidiEvent> (event));
        }
        else
        {
            const std::lock_guard<std::mutex> hold (mutex);
            ++locked;
        }
    }
    void processCtrlMsg (ZnCtrlMsg&) override {}
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}

    const Plant plant;
    bool armed = true;
    int seen = 0, locked = 0;
    std::vector<std::unique_ptr<ZnMidiEvent>> kept;
    std::mutex mutex;
};
} // namespace

TEST (RealTimeProcessorPlant, APlantedAllocationOrLockInTheCallbackIsCaughtAndPassesOnceRemoved)
{
    REQUIRE_REALTIME_DETECTOR();
    struct Case { const char* name; PlantedModule::Plant plant; realtime_check::Violation kind; };
    const Case cases[] = {
        { "allocation", PlantedModule::Plant::allocation, realtime_check::Violation::newCall },
        { "lock", PlantedModule::Plant::lock, realtime_check::Violation::mutexLock },
    };
    const Events notes { { RealTimeProcessor::on (45), 3 }, { RealTimeProcessor::on (47), 9 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RealTimeProcessor f;
        PlantedModule planted (c.plant);
        auto* const module = f.p->instrument.controlModule;
        f.p->instrument.controlModule = &planted;

        // The same blocks disarmed and armed: the plant's calls are what
        // the armed blocks add.
        planted.armed = false;
        f.render (notes);
        const auto quiet = realtime_check::report();
        realtime_check::reset();
        planted.armed = true;
        f.plantedViolations = true;
        f.render (notes);
        f.plantedViolations = false;
        const auto caught = realtime_check::report();
        realtime_check::reset();
        ASSERT_EQ (planted.seen, 4) << "both blocks reached the plant";
        EXPECT_GE (caught.countOf (c.kind), quiet.countOf (c.kind) + 2) << realtime_check::describe (caught);
        EXPECT_FALSE (realtime_check::noViolation (caught));

        // Removed: the processor's own module again.
        f.p->instrument.controlModule = module;
        f.render (notes, 4);
        EXPECT_TRUE (realtime_check::noViolation());
    }
}
