#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class ZnSample;

/** The sample editor's rows: which of the tuning bar's samples are shown
    (the sustain groups 76..80 and the harmonic groups 21..24, narrowed by
    the string, articulation and pitch filter texts) and in which order
    (stable, by one column, forwards or backwards), with the values each
    column shows.

    Holds pointers into the sample pool without owning them: the owner
    rebuilds the rows whenever the listed samples change and never keeps
    them past the samples' database. Message thread only. */
class ZnSampleRows
{
public:
    /** Column ids of the table. */
    enum Column
    {
        articulationColumn = 1,
        pitchColumn,
        stringColumn,
        fretColumn,
        velLayerColumn,
        cycleColumn,
        tuneColumn,
        gainColumn
    };

    /** One shown sample and its position in the tuning bar's list. */
    struct Row
    {
        int32_t position = 0;
        ZnSample* sample = nullptr;
    };

    /** 0 for the sustain groups 76..80, 1 for the harmonic groups 21..24,
        -1 for any other group. */
    static int articulationIndex (int groupId) noexcept;
    /** 1 (G) .. 4 (E) for 76..79 and 21..24, 5 (low B) for 80, else -1. */
    static int stringNumber (int groupId) noexcept;
    /** The fret a sample's root note lies at on its string; for harmonics
        the fret whose natural harmonic sounds it (12, 7, 5, 9 or 3), -1
        where none does or for any other group. */
    static int fret (int groupId, int rootNote) noexcept;
    /** True for the groups the table lists. */
    static bool isListedGroup (int groupId) noexcept;

    /** The text a painted column (1..6) shows for a sample; empty for the
        articulation of an unlisted group and for the value columns. */
    static juce::String cellText (const ZnSample& sample, int columnId);

    /** The rows of list (position, sample) that pass the filters, in the
        list's order, then sorted. "" or "All" (any case) filters nothing. */
    void filter (const std::vector<ZnSample*>& list);
    /** Sorts the rows stably by the sort column and direction; column 0
        keeps them as they are. */
    void sort();
    /** True when a goes before b by the sort column and direction. */
    bool before (const Row& a, const Row& b) const;

    juce::String stringFilter, articulationFilter, pitchFilter;
    int sortColumn = 0;
    bool forwards = true;
    std::vector<Row> rows;
};
