#pragma once

#include "riffbox/ZnRiffNote.h"

#include <juce_core/juce_core.h>

#include <list>

/** One riff: metadata and seven note lists, a plain copyable value.

    Each list is kept in ascending order of begin step. std::list keeps
    pointers to notes valid while other notes are added or removed, which
    the editor's selection relies on.

    Not thread-safe: the edited riff belongs to the message thread; the
    audio thread only ever sees immutable snapshots (see ZnRiffbox). */
class ZnRiff
{
public:
    using NoteList = std::list<ZnRiffNote>;

    static constexpr int numStringLists = 4;
    static constexpr int fxLane = 4;
    static constexpr int strumLane = 5;
    static constexpr int minMeasures = 1;
    static constexpr int maxMeasures = 64;
    static constexpr int minTempo = 1;
    static constexpr int maxTempo = 999;

    ZnRiff() = default;
    ZnRiff (const ZnRiff&) = default;
    /** Copies every field and all seven lists; existing nodes are reused.
        Assigning a riff to itself leaves it unchanged. */
    ZnRiff& operator= (const ZnRiff&) = default;
    ~ZnRiff() = default;

    bool operator== (const ZnRiff&) const = default;

    /** Removes every note. Marks the riff saved first; when any list held a
        note it is then marked unsaved again and true is returned. */
    bool clear();

    /** Sets the saved flag: saved trims every trailing "*" from the name,
        unsaved appends one "*" unless the name already ends with one. */
    void setSaveState (bool isSaved);

    /** The list of a lane: 0..3 string lists, 4 FX, 5 strum; nullptr for any
        other lane. */
    NoteList* listForLane (int lane) noexcept;
    const NoteList* listForLane (int lane) const noexcept;

    /** True when no list holds a note. */
    bool hasNoNotes() const noexcept;

    juce::String path;              // folder of the riff file, no trailing separator
    juce::String name;              // file name without ".briff"; ends in "*" while unsaved
    bool saved = true;
    juce::String author;
    int32_t category = 0;           // row of CATEGORIES
    int32_t measures = 1;           // 1..64
    int32_t timeSignature = 2;      // row of TIME_SIGNATURES
    int32_t quantize = 2;           // row of QUANTIZES
    int32_t tempo = 120;            // beats per minute, used when not following the host
    int32_t key = 0;                // row of NOTE_NAMES, -1 for none
    NoteList stringNotes[numStringLists];   // 0 is the lowest string
    NoteList fxNotes;
    NoteList reservedNotes;         // never filled by this instrument; copied and cleared with the others
    NoteList strumNotes;
    int32_t type = 0;               // row of typeNames_
    int32_t rating = 0;
    juce::String chord;

    static const juce::StringArray typeNames_;   // "Riff", "Fill", "ARP", "Strum"
};
