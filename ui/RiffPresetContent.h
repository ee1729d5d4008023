#pragma once

#include "ui/PresetContent.h"

#include <optional>

/** The browser body of the riff library (kind 9): signature and type
    filters beside the category filter, columns Name, LMTime, Author, Rat
    (stars), Key, Quantize, Signature, BPM, Type, Cat; 1220 x 420.

    The search matches, ignoring case, author, name, quantize, category,
    signature, tempo, key, type and the date as the table shows it; the
    filters match the file's text exactly apart from case. Sorting by a
    text column compares by code point (capitals first), BPM by number.

    A double click or Return on a row does not load anything itself: it
    keeps the row as the chosen riff and tells the window (a change
    message); the window's owner reads the file (takeChoice) and, once the
    riff is read, makes it the library's current riff. Message thread only. */
class RiffPresetContent : public PresetContent
{
public:
    RiffPresetContent (juce::Component* window, XRDParameterList* list, ZnPresetManager& manager);
    ~RiffPresetContent() override;

    void paint (juce::Graphics&) override;
    void onRowDoubleClicked (int row) override;

    bool loadPreset (const PresetInfo& info) override;
    juce::String getColumnString (int row, int columnId) const override;

    /** The riff chosen since the last call, if any; clears it. */
    std::optional<PresetInfo> takeChoice();

    std::unique_ptr<ZnSimpleComboBox> signatureFilter;
    std::unique_ptr<ZnSimpleComboBox> typeFilter;

    enum ColumnId { nameColumn = 1, timeColumn, authorColumn, ratingColumn, keyColumn, quantizeColumn,
                    signatureColumn, bpmColumn, typeColumn, categoryColumn };

protected:
    bool passesFilters (const PresetInfo& info) const override;
    bool matchesSearch (const PresetInfo& info, const juce::String& search) const override;
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const override;
    void layOutFilters (int width, int height) override;

private:
    /** The text a text column shows and sorts by. */
    static juce::String textOf (const PresetInfo& info, int columnId);

    std::optional<PresetInfo> choice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffPresetContent)
};
