#pragma once

#include "presets/PresetType.h"
#include "ui/FXClickButton.h"
#include "ui/FXClickTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XRDParameterList;
class ZnPresetManager;
class ZnInstrument;

/** The preset bar's look: previous, name, next and save buttons in one
    26-pixel row, and the library of the bar's kind. Subclasses give the
    buttons their behaviour (buttonClicked).

    Dark look (effect views, editor header): buttons span 240 pixels. White
    look (the sample editor's tuning bar): a wider name, 290 pixels.

    Message thread only. The parameter list and the library outlive the bar. */
class PresetComponentBase : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int barHeight = 26;

    /** list may be null (no library then); instrument is read for kind 6 only. */
    PresetComponentBase (XRDParameterList* list, PresetType kind, ZnInstrument* instrument, bool whiteLook);
    ~PresetComponentBase() override;

    void resized() override;

    /** The library a bar of kind serves: the global library (0), the effect
        libraries (1 compressor, 2 delay, 3 equaliser, 4 reverb), the tuning
        library of the instrument's database (6); null for any other kind or
        without a list. */
    static ZnPresetManager* managerFor (XRDParameterList* list, PresetType kind, ZnInstrument* instrument);

    /** The parameter list's library of kind: global (0), the effects (1-4)
        and riffs (9); null for other kinds or without a list. */
    static ZnPresetManager* libraryOf (XRDParameterList* list, PresetType kind);

    /** The width the four buttons span: 240, or 290 in the white look. */
    int getBarWidth() const noexcept { return whiteLook_ ? 290 : 240; }

    /** Puts text on the name button; repaints only when it changed. */
    void setDisplayedName (const juce::String& text);
    juce::String getDisplayedName() const { return nameButton_->getButtonText(); }

    std::unique_ptr<FXClickButton> prevButton_;
    std::unique_ptr<FXClickButton> nextButton_;
    std::unique_ptr<FXClickTextButton> nameButton_;
    std::unique_ptr<FXClickButton> saveButton_;
    const bool whiteLook_;
    const PresetType kind_;
    XRDParameterList* const paramList_;
    /** Not owned; null where the kind has no library. */
    ZnPresetManager* const manager_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponentBase)
};

/** The tuning library of the instrument's current sample database (the
    supported database of that exact name), or null when either is missing
    or the database is not supported. Message thread. */
ZnPresetManager* getTuneFileManager (XRDParameterList* list, ZnInstrument* instrument);
