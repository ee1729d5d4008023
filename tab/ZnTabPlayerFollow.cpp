#include "tab/ZnTabPlayer.h"

#include "foundation/ZnParameterListV1.h"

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

    const auto nTrack = (int) track->measures.size();
    for (double mm = std::floor (from / L); mm * L <= to && mm <= (double) nTrack; mm += 1.0)
    {
        const int m = (int) mm;
        consider (mm * L, m, 0);
        if (m < 0 || m >= nTrack || m >= (int) song->measureHeaders.size())
            continue;
        const auto& beats = track->measures[(size_t) m].beats;
        const auto& signature = song->measureHeaders[(size_t) m].timeSignature;
        const int tabDenominator = signature.denominator.value;
        if (signature.numerator <= 0 || tabDenominator <= 0)
            continue;
        const double T = signature.numerator * 4.0 / tabDenominator;
        double sum = 0.0;
        for (int i = 0; i + 1 < (int) beats.size(); ++i)
        {
            sum += beatLength (beats[(size_t) i]) / T;
            consider ((mm + sum) * L, m, i + 1);
        }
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
