#pragma once

/** What the controller's tab transport commands need of the tab player.
    Called on the audio thread only; every call is real-time safe. */
class ZnTabTransport
{
public:
    virtual ~ZnTabTransport() = default;

    /** A song is loaded; transport commands act only then. */
    virtual bool hasSong() const noexcept = 0;
    /** The current measure while positioned, else the resume measure. */
    virtual int currentMeasure() const noexcept = 0;
    /** The index of the song's last measure. */
    virtual int lastMeasure() const noexcept = 0;
    /** Measure `measure` has a non-empty marker name. */
    virtual bool hasMarker (int measure) const noexcept = 0;
    /** Moves the player to (measure, beat). */
    virtual void jumpToBeat (int measure, int beat) noexcept = 0;
};
