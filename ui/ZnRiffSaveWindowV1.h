#pragma once

#include "ui/PresetSaveDialog.h"

#include <functional>

class ZnRiff;

/** The riff save window (520 x 406): the save dialog of the riff library
    with key, type, signature, quantize, BPM and chord fields beside name,
    author and category.

    Save refuses a BPM that is not 1..999 (read as a leading whole number,
    "95.5" is 95) with a message and writes nothing. A save writes a copy of
    the riff with the chosen folder, name and fields through
    XRDParameterList::saveRiff; only once it is written do the fields and
    the saved mark go into the riff, the library list the file as current
    and the riff folder of the plug-in state follow. A failed write leaves
    the riff as it was (unsaved) and keeps the window open with the base's
    message.

    Message thread only. The riff page's file operations own the window and
    show it on the desktop; the riff and the parameter list outlive it. */
class ZnRiffSaveWindowV1 : public PresetSaveDialog
{
public:
    static constexpr int windowHeight = 406;
    static constexpr const char* badTempoText = "The tempo must be a whole number from 1 to 999.";

    /** signature and quantize: the riff player's current timing (rows of
        TIME_SIGNATURES and QUANTIZES); bpm: the tempo to show. */
    ZnRiffSaveWindowV1 (XRDParameterList* list, ZnRiff& riff, int signature, int quantize, int bpm);
    ~ZnRiffSaveWindowV1() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    bool savePreset (const juce::String& path) override;

    /** The tempo a BPM text gives: its leading whole number, 0 without one. */
    static int tempoOf (const juce::String& text);

    /** Called each time the window is hidden (saved or closed). */
    std::function<void()> onHidden;

    std::unique_ptr<ZnSimpleComboBox> quantizeBox_;
    std::unique_ptr<ZnSimpleComboBox> signatureBox_;
    std::unique_ptr<ZnSimpleComboBox> keyBox_;
    std::unique_ptr<ZnSimpleComboBox> typeBox_;
    std::unique_ptr<FXLabelWhite> bpmField_;
    std::unique_ptr<FXLabelWhite> chordField_;

private:
    ZnRiff& riff_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnRiffSaveWindowV1)
};
