/*
 * Builds and places the four buttons of a preset bar in one of two looks, and finds the library
 * that the bar works on. The library is looked up once, during construction, and stays fixed for
 * the bar's life. Kinds 0 to 4 are looked up in the parameter list directly, while the tuning kind
 * goes through the instrument's current database name.
 */
#include "ui/PresetComponentBase.h"

#include "engine/ZnInstrument.h"
#include "foundation/LocalAppInfo.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
std::unique_ptr<FXClickButton> imageButton (PresetComponentBase* bar, const char* data, int size, bool whiteLook)
{
    auto b = std::make_unique<FXClickButton> (bar, data, size, true);
    // The image cache hands the same decoded image to all three white buttons.
    if (whiteLook)
        b->hoverImage = juce::ImageCache::getFromMemory (BinaryDataCommon::temp_binary_data_463,
                                                         BinaryDataCommon::temp_binary_data_463Size);
    return b;
}
} // namespace

PresetComponentBase::PresetComponentBase (XRDParameterList* list, PresetType kind, ZnInstrument* instrument, bool whiteLook)
    : whiteLook_ (whiteLook), kind_ (kind), paramList_ (list), manager_ (managerFor (list, kind, instrument))
{
    using namespace BinaryDataCommon;
    prevButton_ = whiteLook ? imageButton (this, temp_binary_data_523, temp_binary_data_523Size, true)
                            : imageButton (this, temp_binary_data_218, temp_binary_data_218Size, false);
    nextButton_ = whiteLook ? imageButton (this, temp_binary_data_520, temp_binary_data_520Size, true)
                            : imageButton (this, temp_binary_data_217, temp_binary_data_217Size, false);
    saveButton_ = whiteLook ? imageButton (this, temp_binary_data_525, temp_binary_data_525Size, true)
                            : imageButton (this, temp_binary_data_219, temp_binary_data_219Size, false);
    nameButton_ = whiteLook ? std::make_unique<FXClickTextButton> (this, temp_binary_data_499, temp_binary_data_499Size)
                            : std::make_unique<FXClickTextButton> (this, temp_binary_data_39, temp_binary_data_39Size);
    if (whiteLook)
    {
        nameButton_->setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
        nameButton_->setTextColour (juce::Colours::black);
    }
    else
    {
        nameButton_->setLookAndFeel (&ZnLookAndFeelV1::getDefault());
        nameButton_->setTextColour (juce::Colours::white);
    }

    // The casts give the list one element type, as the name button's class differs from the
    // others.
    for (juce::Component* c : { (juce::Component*) prevButton_.get(), (juce::Component*) nextButton_.get(),
                                (juce::Component*) saveButton_.get(), (juce::Component*) nameButton_.get() })
        addAndMakeVisible (c);
    prevButton_->setTooltip (juce::translate ("PresetPrev"));
    nextButton_->setTooltip (juce::translate ("PresetNext"));
    saveButton_->setTooltip (juce::translate ("PresetSave"));
    nameButton_->setTooltip (juce::translate ("PresetLoad"));
    // Must follow the creation of all four buttons, because resized uses them without null checks.
    setSize (getBarWidth(), barHeight);
}

PresetComponentBase::~PresetComponentBase()
{
    // Lets go of the shared look before the button is destroyed.
    nameButton_->setLookAndFeel (nullptr);
}

void PresetComponentBase::resized()
{
    // The last button must end at getBarWidth. In the dark look the name spans 29 to 179, next 182
    // to 208 and save 214 to 240; in the white look save ends at 290.
    const int nameWidth = whiteLook_ ? 200 : 150;
    prevButton_->setBounds (0, 0, 26, barHeight);
    nameButton_->setBounds (29, 0, nameWidth, barHeight);
    nextButton_->setBounds (32 + nameWidth, 0, 26, barHeight);
    saveButton_->setBounds (64 + nameWidth, 0, 26, barHeight);
}

void PresetComponentBase::setDisplayedName (const juce::String& text)
{
    if (nameButton_->getButtonText() != text)
        nameButton_->setButtonText (text);   // repaints
}

ZnPresetManager* PresetComponentBase::managerFor (XRDParameterList* list, PresetType kind, ZnInstrument* instrument)
{
    if (kind == Tune)
        return getTuneFileManager (list, instrument);
    // Riff falls outside this range, so a bar of that kind gets null even though libraryOf knows
    // its library.
    return kind >= Global && kind <= Reverb ? libraryOf (list, kind) : nullptr;
}

ZnPresetManager* PresetComponentBase::libraryOf (XRDParameterList* list, PresetType kind)
{
    if (list == nullptr)
        return nullptr;
    // The effect slots do not follow the order of the kinds: Echo is kind 2 but slot 2, and EQ is
    // kind 3 but slot 1, so kind - 1 would swap these two.
    switch (kind)
    {
        case Global:     return list->globalPresets_.get();
        case Compressor: return list->fxPresets_[0].get();
        case Echo:       return list->fxPresets_[2].get();
        case EQ:         return list->fxPresets_[1].get();
        case Reverb:     return list->fxPresets_[3].get();
        case Riff:       return list->riffPresets_.get();
        default:         return nullptr;
    }
}

ZnPresetManager* getTuneFileManager (XRDParameterList* list, ZnInstrument* instrument)
{
    if (list == nullptr || instrument == nullptr)
        return nullptr;
    const auto& info = LocalAppInfo::getInstance();
    const auto current = instrument->getDbName();
    // Database names and tuning libraries share one index, and the loop stops at the shorter list.
    // With five names and three libraries, a match on the fourth name is not reached and the
    // result is null.
    for (int i = 0; i < info.getNumSupportedDB() && i < (int) list->tuningPresets_.size(); ++i)
        if (info.getSupportedDBName (i) == current)
            return list->tuningPresets_[(size_t) i].get();
    return nullptr;
}
