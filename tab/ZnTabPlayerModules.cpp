#include "tab/ZnTabPlayer.h"

#include "foundation/ZnParameterListV1.h"

// The player's module pools and list (the holder of the clock gate: the audio
// thread in its block).

ZnTabNote ZnTabPlayer::defaultNote()
{
    ZnTabNote note;
    note.durationCode = 0;
    note.tupletCode = 0;
    note.fret = -1;
    note.velocity = 95;
    note.string = 1;
    return note;
}

double ZnTabPlayer::stretchFactor (const ZnTabBeat& beat) const noexcept
{
    const int t = beatTicks (beat);
    if (t <= 960)
        return 0.5;
    if (t >= 1920)
        return 0.25;
    return 0.5 - 0.25 * (double) (t - 960) / 960.0;
}

template <typename Module, size_t N>
Module* ZnTabPlayer::acquire (std::array<Module, N>& pool, const ZnTabNote& note, double step)
{
    if (moduleCount >= maxModules || ! (step > 0.0))
    {
        droppedModules.fetch_add (1);
        return nullptr;
    }
    for (auto& module : pool)
    {
        if (module.inUse)
            continue;
        if (! module.setNote (note))
            break;
        module.inUse = true;
        module.beat = currentBeat;
        // Armed at the beat's own host time (the time at which the player's
        // clock became due), so that the module keeps its distance from the
        // beat at any block size and shares the beats' frame grid.
        // A module due on the same host time as the next beat fires before
        // that beat ends it, whatever the rounding of step sums (modulesLead).
        module.arm (step, &parameters.qnIncrement_, beatOrigin() - modulesLead);
        module.tickPosition = tickPosition;
        modules[(size_t) moduleCount++] = &module;
        return &module;
    }
    droppedModules.fetch_add (1);
    return nullptr;
}

template ZnTabNoteModule* ZnTabPlayer::acquire (std::array<ZnTabNoteModule, noteModulePool>&, const ZnTabNote&, double);
template ZnTabTrillModule* ZnTabPlayer::acquire (std::array<ZnTabTrillModule, trillModulePool>&, const ZnTabNote&, double);
template ZnTabTremoloPickingModule* ZnTabPlayer::acquire (std::array<ZnTabTremoloPickingModule, tremoloModulePool>&,
                                                          const ZnTabNote&, double);
template ZnTabBendModule* ZnTabPlayer::acquire (std::array<ZnTabBendModule, bendModulePool>&, const ZnTabNote&, double);

double ZnTabPlayer::beatOrigin() const noexcept
{
    return start + (stepCount + stepOffset) * multiplier * interval;
}

void ZnTabPlayer::addNoteModule (const ZnTabNote& note, double step, bool on)
{
    if (auto* module = acquire (notePool, note, step))
        module->noteOn = on;
}

void ZnTabPlayer::addBendModule (const ZnTabNote& note, const ZnTabBeat& beat, bool tremoloBar)
{
    double span = beatLength (beat);
    if (const auto* next = nextBeatInTrack (measureIndex, beatIndex))
        if (hasTiedNote (soundingNotes (*next)))
            span += beatLength (*next);
    auto* module = acquire (bendPool, note, span / 1200.0);
    if (module == nullptr || ! tremoloBar)
        return;
    const auto& points = beat.effect.tremoloBarPoints;
    if (points.size() <= (size_t) ZnTabModule::maxBendPoints)
        module->note.effect.bendPoints.assign (points.begin(), points.end());   // within the reserved block
    else
        module->note.effect.bendPoints.clear();
}

void ZnTabPlayer::releaseModule (ZnTabModule* module) noexcept
{
    module->isOn = false;
    module->inUse = false;
    module->beat = nullptr;
}

void ZnTabPlayer::removeModuleAt (int index) noexcept
{
    if (index < 0 || index >= moduleCount)
        return;
    releaseModule (modules[(size_t) index]);
    for (int i = index; i + 1 < moduleCount; ++i)
        modules[(size_t) i] = modules[(size_t) i + 1];
    modules[(size_t) --moduleCount] = nullptr;
}

void ZnTabPlayer::clearModules() noexcept
{
    while (moduleCount > 0)
        removeModuleAt (moduleCount - 1);
}
