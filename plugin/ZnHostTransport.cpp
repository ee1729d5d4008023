/*
 * Reduces the play head's answer to a plain struct of checked values. A read starts from the
 * defaults and overwrites a field only when the host reported it and it passes its range test, so
 * a bad value costs only itself. The sample rate takes its own path with the same fallback rule.
 */
#include "plugin/ZnHostTransport.h"

#include "engine/WavSRC.h"
#include "riffbox/ZnRiff.h"
#include "tab/ZnGPIFReader.h"
#include "tab/ZnTabSong.h"

#include <cmath>

// The limits are repeated in the header; these checks stop the build if one side changes alone.
static_assert (ZnHostTransport::minTempo == ZnRiff::minTempo && ZnHostTransport::maxTempo == ZnRiff::maxTempo
               && ZnHostTransport::maxTempo == ZnTabSong::maxTempo);
static_assert (ZnHostTransport::maxNumerator == ZnGPIFReader::maxTimeNumerator
               && ZnHostTransport::maxDenominator == ZnGPIFReader::maxTimeDenominator);
static_assert (ZnHostTransport::minSampleRate == WavSRC::minHostRate && ZnHostTransport::maxSampleRate == WavSRC::maxHostRate);

ZnHostTransport ZnHostTransport::read (juce::AudioPlayHead* head)
{
    if (head == nullptr)
        return {};
    if (const auto info = head->getPosition())
        return read (*info);
    return {};
}

ZnHostTransport ZnHostTransport::read (const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    ZnHostTransport t;
    // Set even if every value below is refused.
    t.answered = true;
    // Written so that NaN fails every test.
    if (const auto bpm = info.getBpm(); bpm && *bpm >= minTempo && *bpm <= maxTempo)
        t.bpm = *bpm;
    // Both halves must pass: 300/4 becomes 4/4, not 255/4.
    if (const auto sig = info.getTimeSignature();
        sig && sig->numerator >= 1 && sig->numerator <= maxNumerator && sig->denominator >= 1 && sig->denominator <= maxDenominator)
    {
        t.numerator = sig->numerator;
        t.denominator = sig->denominator;
    }
    if (const auto ppq = info.getPpqPosition(); ppq && std::abs (*ppq) <= maxPosition)
        t.position = *ppq;
    t.playing = info.getIsPlaying() || info.getIsRecording();
    return t;
}

double ZnHostTransport::sampleRate (double hostRate) noexcept
{
    // NaN fails both comparisons and yields the default.
    return hostRate >= minSampleRate && hostRate <= maxSampleRate ? hostRate : defaultSampleRate;
}
