#include "tab/ZnTabPlayer.h"

#include "foundation/ZnParameterListV1.h"

#include <algorithm>
#include <cmath>

// Following the host transport (audio thread in its block, holding the clock
// gate, at the start of every block).

bool ZnTabPlayer::followHostTransport (bool hostPlaysNow, double position)
{
    const bool wasPlaying = parameters.hostPlaying_.load (std::memory_order_relaxed);
    if (hostPlaysNow)
    {
        if (wasPlaying && param (pPlayback) > 0.5f && position < parameters.hostPosition_.load (std::memory_order_relaxed)
            && param (pTabPlay) > 0.5f)
            setParam (pTabPlay, 0.0f);
        return false;
    }
    if (! wasPlaying)
        return false;
    if (param (pTabPlay) > 0.5f)
    {
        setParam (pTabPlay, 0.0f);
        if (param (pPlayback) <= 0.5f)
            jumpNow (0, 0);
    }
    return true;
}

ZnTabPlayer::Installed::Boundaries ZnTabPlayer::findBoundaries (const ZnTabSong& song, const ZnTabTrack& track)
{
    Installed::Boundaries found;
    found.firstOfMeasure.reserve (track.measures.size() + 1);
    for (size_t m = 0; m < track.measures.size(); ++m)
    {
        found.firstOfMeasure.push_back (found.ends.size());
        if (m >= song.measureHeaders.size())
            continue;
        const auto& signature = song.measureHeaders[m].timeSignature;
        if (signature.numerator <= 0 || signature.denominator.value <= 0)
            continue;
        const double T = signature.numerator * 4.0 / signature.denominator.value;   // quarter notes
        const auto& beats = track.measures[m].beats;
        double sum = 0.0;
        for (size_t i = 0; i + 1 < beats.size(); ++i)
        {
            sum += beatLength (beats[i]) / T;
            found.ends.push_back (sum);
        }
    }
    found.firstOfMeasure.push_back (found.ends.size());
    return found;
}

const ZnTabPlayer::Installed::Boundaries* ZnTabPlayer::selectedBoundaries() const noexcept
{
    // The records hold a reference to their song, so a song with the same
    // address as theirs is theirs.
    if (installed == nullptr || trackIndex < 0 || (size_t) trackIndex >= installed->byTrack.size()
        || installed->byTrack[(size_t) trackIndex].song.get() != song.get()
        || installed->byTrack[(size_t) trackIndex].track != track)
        return nullptr;
    const auto& found = installed->boundaries[(size_t) trackIndex];
    return found.firstOfMeasure.size() == track->measures.size() + 1 ? &found : nullptr;
}

void ZnTabPlayer::detectPlayback (int numerator, int denominator, double position, double blockQuarterNotes)
{
    if (param (pPlayback) <= 0.5f || param (pTabPlay) > 0.5f || song == nullptr || track == nullptr
        || numerator <= 0 || denominator <= 0 || ! std::isfinite (position))
        return;

    const bool hostPlays = parameters.hostPlaying_.load (std::memory_order_relaxed);
    const double L = numerator * 4.0 / denominator;   // host measure, quarter notes
    const double tolerance = 0.005 * L;
    const double from = position - tolerance;
    // While the host plays, a boundary crossed during the block counts too.
    const double to = position + std::max (tolerance, hostPlays ? std::max (0.0, blockQuarterNotes) : 0.0);

    int bestMeasure = -1, bestBeat = -1;
    double best = 0.0;
    auto consider = [&] (double boundary, int m, int b)
    {
        if (boundary < from || boundary > to || (bestMeasure >= 0 && boundary >= best))
            return;
        if (m < 0 || m >= (int) track->measures.size() || b >= (int) track->measures[(size_t) m].beats.size())
            return;
        best = boundary;
        bestMeasure = m;
        bestBeat = b;
    };

    // A measure's boundaries rise with its beats, so the first one at or
    // after the window's start is the only one of that measure that can
    // win: it is looked up, whatever the measure holds. The walk counts the
    // track's measures by index from the host measure the window starts in:
    // a position far outside the track walks none (a double bar count past
    // 2^53 would no longer move when one is added).
    const auto* boundaries = selectedBoundaries();
    const auto nTrack = (int) track->measures.size();
    const double firstHostMeasure = std::floor (from / L);
    if (! (firstHostMeasure < (double) nTrack))
        return;
    for (int m = firstHostMeasure > 0.0 ? (int) firstHostMeasure : 0; m < nTrack; ++m)
    {
        const double mm = m;
        if (mm * L > to)
            break;
        consider (mm * L, m, 0);
        if (boundaries == nullptr)
            continue;
        const auto first = boundaries->ends.begin() + (std::ptrdiff_t) boundaries->firstOfMeasure[(size_t) m];
        const auto last = boundaries->ends.begin() + (std::ptrdiff_t) boundaries->firstOfMeasure[(size_t) m + 1];
        const auto at = std::partition_point (first, last, [&] (double sum) { return (mm + sum) * L < from; });
        if (at != last)
            consider ((mm + *at) * L, m, (int) (at - first) + 1);
    }
    if (bestMeasure < 0)
        return;

    if (jumpNow (bestMeasure, bestBeat) && hostPlays)
    {
        pendingStart = best;
        hasPendingStart = true;
        setParam (pTabPlay, 1.0f);
        hasPendingStart = false;
    }
}
