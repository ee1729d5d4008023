#pragma once

#include "foundation/ZnCtrlMsg.h"
#include "engine/ZnVoice.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ZnInstrument;
class ZnSamplePool;
class ZnSample;

/** The engine's voice pool: the voices built with the instrument, the list
    of sounding voices in start order, and configVoices, which turns one
    engine message into voice starts and releases.

    Audio thread, except initVoices, reInitVoices, releaseStreams and the
    destructor, which run while the instrument's audio processing is
    suspended. Starting a note allocates nothing: voices, the sounding list
    and the complement database names exist in advance. */
class ZnAudioModule : public ZnVoice::Listener
{
public:
    static constexpr int maxVoiceSlots = 256;
    /** Half-buffer length used when the instrument's bufSize is unusable. */
    static constexpr int32_t defaultBufSize = 8192;
    static constexpr int32_t minBufSize = 256;
    static constexpr int32_t maxBufSize = 1 << 20;

    ZnAudioModule (ZnInstrument* instrument, ZnSamplePool* samplePool);
    ~ZnAudioModule() override;

    /** Builds min(maxVoices, 256) voices: streaming voices (two half
        buffers each) or memory voices. */
    void initVoices (bool diskStreaming);

    /** Applies one message (types 0..5; others are ignored). */
    void configVoices (ZnCtrlMsg& msg);

    /** Starts one voice for the message body on database bus complementIndex
        (0 main). Returns the sample started or null. */
    ZnSample* noteOnHelper (ZnCtrlExt& ext, int side, int complementIndex, ZnSample* mainSample);

    /** Active voices of the message's sample group on that bus, in list
        order, into out; returns how many. */
    int findVoicesOnString (const ZnCtrlMsg& msg, bool side, int complementIndex,
                            std::array<ZnVoice*, maxVoiceSlots>& out) const noexcept;

    /** Stops every voice and rebuilds the pool (a database or the voice limit
        changed). Holds the pool's owner (ZnInstrument::poolLock) and the
        streaming registry's lock throughout, so no other rebuild or walk
        and no streaming pass visits voices being freed. */
    void reInitVoices();

    /** Stops every voice at once and lets the streaming side release their
        file uses, under the pool's owner and the registry's lock: afterwards
        no voice refers to a sample any more, and a database can be removed. */
    void releaseStreams();

    /** Stops and frees every voice under the registry's lock (the owner's
        destruction); the pool is empty afterwards. */
    void destroyVoices();

    /** Streaming thread, registry lock held: serves every streaming voice. */
    int serviceStreams();

    /** Builds the database name of each bus (the main name, then the name
        with "Vaz" and the complement number) from the instrument's
        getDbName(). Off the audio thread, while no block renders, holding
        the pool's owner: initVoices calls it, and whoever changes the
        database or the complement count calls it there (and changes them
        under that owner too). A voice start only reads the names. */
    void refreshDbNames();

    /** Drops voices that are no longer active from the sounding list. */
    void removeInactiveVoices() noexcept;

    /** Ends every voice at once, without a release or a fade (a waiting note
        is dropped), and empties the sounding list; allocates nothing. On the
        audio thread in its block, or while no block runs. */
    void stopAll();

    void onVoiceReset (ZnVoice* voice) override;

    /** The fast release of a voice, with the configurator's release hook. */
    void applyFastRelease (ZnVoice* voice);

    std::array<std::unique_ptr<ZnVoice>, maxVoiceSlots> voices;
    int32_t voiceCount = 0;
    int32_t roundRobinCounter = 0;
    std::vector<ZnVoice*> activeVoices;
    ZnInstrument* instrument;
    ZnSamplePool* samplePool;

    /** Notes that found no voice at all (every voice waiting with a note). */
    uint64_t droppedNotes = 0;

private:
    void startReleaseWithHook (ZnVoice* voice);
    bool matches (const ZnVoice* voice, const ZnCtrlExt& ext) const noexcept;
    /** The voice waits, after its steal's fade, to start a note that matches
        ext on bus complementIndex. */
    bool waitsWith (const ZnVoice* voice, const ZnCtrlExt& ext, int complementIndex) const noexcept;
    /** Of the waiting notes that match, the one struck first; null if none. */
    ZnVoice* earliestWaiting (const ZnCtrlExt& ext, int complementIndex) const noexcept;
    /** The voice's waiting note never starts; the voice fades out and is free. */
    static void dropWaitingNote (ZnVoice* voice) noexcept;
    ZnVoice* chooseVoice();

    bool streaming = true;
    std::array<std::string, 6> dbNames;
};
