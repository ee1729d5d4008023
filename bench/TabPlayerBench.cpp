// The tab player on the audio thread at the bounds of what a bar and a beat
// may hold: following a stopped host, every block looks up the bar under
// the host's position (a bar of 500 beats, the readers' bound, or of
// 100,000 built past it); ending a beat compares what the two beats sound,
// however often a built beat lists its notes; playing bars of the shortest
// beats the readers keep costs per block what is struck there.
#include "bench/BenchApi.h"
#include "bench/BenchCountingLink.h"
#include "engine/ZnInstrument.h"
#include "foundation/LocalAppInfo.h"
#include "parameters/LocalParameters.h"
#include "tab/ZnGP3Reader.h"
#include "tab/ZnTabPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
struct QuietInstrument : ZnInstrument
{
    void addClock (ZnClock*) override {}
    void removeClock (ZnClock*) override {}
    void convertMessageToMidi (const ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg&) override {}
};

/** A tab player with the parameters' defaults and a song installed. */
struct BenchTab
{
    explicit BenchTab (std::unique_ptr<ZnTabSong> song)
    {
        api.list = list.get();
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            if (auto* p = list->getParam (id))
                p->setValueAsFloat (p->default_);
        list->getParam (ZnTabPlayer::pPlayback)->setValueAsFloat (1.0f);
        player.install (std::move (song), 0, "Bench.gp5");
    }

    BenchApi api;
    QuietInstrument instrument;
    std::unique_ptr<XRDParameterList> list = std::make_unique<XRDParameterList> (
        &api, &instrument, nullptr, [] (const juce::String&) { return juce::String ("KeyNotFound"); },
        LocalAppInfo::getInstance());
    BenchCountingLink link;
    ZnTabPlayer player { link, *list, nullptr };
};

ZnTabNote noteOn (int string, int fret)
{
    ZnTabNote note;
    note.string = string;
    note.fret = fret;
    return note;
}

/** One four-string track of one 4/4 measure of the given beats. */
std::unique_ptr<ZnTabSong> oneBar (std::vector<ZnTabBeat> beats)
{
    auto song = std::make_unique<ZnTabSong>();
    song->tempo = 120;
    ZnTabMeasureHeader header;
    header.timeSignature.numerator = 4;
    header.timeSignature.denominator.value = 4;
    song->measureHeaders.push_back (header);
    ZnTabTrack track;
    for (int s = 1; s <= 4; ++s)
        track.strings.push_back ({ s, 43 - 5 * (s - 1) });
    ZnTabMeasure measure;
    measure.header = header;
    measure.beats = std::move (beats);
    track.measures.push_back (std::move (measure));
    song->tracks.push_back (std::move (track));
    return song;
}

/** `measures` bars of 500 beats of one tick each (a 64th in a 60:1 tuplet,
    the shortest the readers keep), a fret on string 4 each, at `tempo`. */
std::unique_ptr<ZnTabSong> denseBars (int tempo, int measures)
{
    auto song = oneBar ({});
    song->tempo = tempo;
    auto& track = song->tracks[0];
    track.measures[0].beats.resize ((size_t) ZnGP3Reader::maxBeatsPerVoice);
    for (auto& beat : track.measures[0].beats)
    {
        beat.voices[0].duration.value = 64;
        beat.voices[0].duration.enters = 60;
        beat.voices[0].notes.push_back (noteOn (4, 5));
    }
    for (int m = 1; m < measures; ++m)
    {
        song->measureHeaders.push_back (song->measureHeaders[0]);
        track.measures.push_back (track.measures[0]);
    }
    return song;
}

/** A bar of `count` 64th notes, a fret on string 4 each. */
std::vector<ZnTabBeat> sixtyFourths (int count)
{
    std::vector<ZnTabBeat> beats ((size_t) count);
    for (auto& beat : beats)
    {
        beat.voices[0].duration.value = 64;
        beat.voices[0].notes.push_back (noteOn (4, 3));
    }
    return beats;
}
} // namespace

// Per block while the host rests on the last beat boundary of its first
// 4/4 measure (64th notes: boundary 63, or the bar's last): the same cost
// at 500 beats and 100,000, however far the bar runs past its measure.
static void BM_TabFollowStoppedHost (benchmark::State& state)
{
    const auto beats = (int) state.range (0);
    BenchTab tab (oneBar (sixtyFourths (beats)));
    const int target = std::min (beats, 64) - 1;
    const double position = target / 16.0;   // quarter notes
    for (auto _ : state)
        tab.player.detectPlayback (4, 4, position, 0.0);
    if (tab.player.getPlayBeat() != target)
        state.SkipWithError ("the follow did not find the beat under the host");
}
BENCHMARK (BM_TabFollowStoppedHost)->Arg (16)->Arg (ZnGP3Reader::maxBeatsPerVoice)->Arg (100000);

// Ending a beat built with `listings` copies of one note, into a beat that
// lists the same: the install keeps one note per string, and ending the
// beat costs what sounds, one note, however many the built song listed.
static void BM_TabBeatOffRepeatedNote (benchmark::State& state)
{
    const auto listings = (size_t) state.range (0);
    std::vector<ZnTabBeat> beats (2);
    for (auto& beat : beats)
    {
        beat.voices[0].duration.value = 4;
        beat.voices[0].notes.assign (listings, noteOn (4, 3));
    }
    beats[1].voices[0].notes.front().fret = 5;   // the note of beat 0 ends
    BenchTab tab (oneBar (std::move (beats)));
    const auto& measure = tab.player.song->tracks[0].measures[0];
    tab.player.lastBeat = &measure.beats[0];
    tab.player.currentBeat = &measure.beats[1];
    for (auto _ : state)
        tab.player.beatOff();
    state.counters["messages/op"] = benchmark::Counter ((double) tab.link.messages,
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_TabBeatOffRepeatedNote)->Arg (1)->Arg (40)->Arg (5000)->Arg (50000);

// One 64-frame block (48 kHz, host 120, "T-Sync" off, "T-Loop" on) of a song
// of bars of 500 one-tick beats at the song tempo given: the player's own
// cost, what it sends, and the frames at which it may act (each one splits
// the voices' rendering of the block into another run).
static void BM_TabPlayDenseBeats (benchmark::State& state)
{
    BenchTab tab (denseBars ((int) state.range (0), 16));
    auto& list = *tab.list;
    list.beatsPerSecond_ = 2.0;
    list.qnIncrement_ = 2.0 / 48000.0;
    list.getParam (ZnTabPlayer::pSync)->setValueAsFloat (0.0f);
    list.getParam (ZnTabPlayer::pLoop)->setValueAsFloat (1.0f);
    if (! tab.player.setPlay (true))
    {
        state.SkipWithError ("the player did not start");
        return;
    }
    int64_t acting = 0;
    for (auto _ : state)
        for (int frame = 0; frame < 64; ++frame)
        {
            acting += tab.player.mayActAtNextTick() ? 1 : 0;
            tab.player.tick();
        }
    state.counters["messages/block"] = benchmark::Counter ((double) tab.link.messages,
                                                          benchmark::Counter::kAvgIterations);
    state.counters["acting frames/block"] = benchmark::Counter ((double) acting, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_TabPlayDenseBeats)->Arg (60)->Arg (400)->Arg (999);
