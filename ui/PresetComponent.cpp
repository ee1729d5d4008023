/*
 * Gives the preset bar its behaviour: stepping through the library, saving and browsing. Clicks
 * are matched to a button and act on the library found by the base; without a library they do
 * nothing. The save dialog and browser report back as change broadcasters, and the bar then reads
 * the name again from the library's preset template.
 */
#include "ui/PresetComponent.h"

#include "parameters/LocalParameters.h"
#include "presets/ZnPresetManager.h"
#include "ui/FXPresetSaveDialog.h"
#include "ui/GlobalPresetSaveDialog.h"
#include "ui/PresetFileLoader.h"
#include "ui/ZnPresetLoadingWindow.h"

namespace
{
void centreOnMainDisplay (juce::Component& c)
{
    // The user area leaves out taskbars and the like. Without a primary display the component
    // keeps its position.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        c.setCentrePosition (display->userArea.getCentre());
}
} // namespace

// The instrument is not passed on, so a bar of kind Tune gets no library here.
PresetComponent::PresetComponent (XRDParameterList* list, PresetType kind, ZnInstrument*)
    : PresetComponentBase (list, kind, nullptr, false)
{
    refreshName();
}

PresetComponent::~PresetComponent()
{
    // Unregisters before the window goes, so that its teardown cannot call back into a bar being
    // destroyed.
    if (browserWindow_ != nullptr)
        browserWindow_->removeChangeListener (this);
    browserWindow_.reset();
    saveDialog_.reset();
}

void PresetComponent::buttonClicked (juce::Button* b)
{
    buttonClickedWithManager (b);
}

void PresetComponent::buttonClickedWithManager (juce::Button* b)
{
    if (manager_ == nullptr)
        return;
    if (b == prevButton_.get())
        step (false);
    else if (b == nextButton_.get())
        step (true);
    else if (b == saveButton_.get())
        openSaveDialog();
    else if (b == nameButton_.get())
        openBrowser();
}

void PresetComponent::step (bool forwards)
{
    // Relies on the caller's null check of manager_. An empty path loads nothing, but the name is
    // still refreshed.
    const auto path = (forwards ? manager_->getNextPreset() : manager_->getPrevPreset()).second;
    if (path.isNotEmpty())
        PresetFileLoader::loadAndUse (*manager_, path);
    refreshName();
}

void PresetComponent::refreshName()
{
    if (manager_ != nullptr)
        setDisplayedName (manager_->presetTemplate.name);
}

void PresetComponent::openSaveDialog()
{
    saveDialog_.reset();
    if (kind_ == Global)
        saveDialog_ = std::make_unique<GlobalPresetSaveDialog> (this, paramList_);
    else
        saveDialog_ = std::make_unique<FXPresetSaveDialog> (this, paramList_, kind_);

    saveDialog_->setName ("presetSaveDialog");
    // Set before addToDesktop, which takes the window's transparency from this flag.
    saveDialog_->setOpaque (false);
    saveDialog_->addToDesktop (juce::ComponentPeer::windowHasCloseButton);
    saveDialog_->setAlwaysOnTop (paramList_ != nullptr && paramList_->dialogsOnTop_);
    centreOnMainDisplay (*saveDialog_);
    saveDialog_->setVisible (true);
    saveDialog_->toFront (true);
}

void PresetComponent::openBrowser()
{
    if (manager_ == nullptr)
        return;
    // Built at the first opening: a bar on every effect view must not put a
    // hidden desktop window (an X window of its own) up with each page.
    if (browserWindow_ == nullptr)
    {
        browserWindow_ = std::make_unique<ZnPresetLoadingWindow> (paramList_, *manager_);
        browserWindow_->addChangeListener (this);
    }
    browserWindow_->refreshAndShow (paramList_ != nullptr && paramList_->dialogsOnTop_);
}

void PresetComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the windows owned at this moment count; any other source is ignored.
    if (source == browserWindow_.get() || (saveDialog_ != nullptr && source == saveDialog_.get()))
        refreshName();
}
