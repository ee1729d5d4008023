/*
 * Runs the plugin's editor: a header, a row of buttons, four pages of which one is current, and
 * separate settings and sample-editor windows. Pages are built when first needed and then kept. A
 * click leads through buttonClicked() and showPage() to slideTo(), and the animator's change
 * messages lead to finishSlide(), which hides the outgoing page. currentPanel_, lastPanel_ and
 * fxOpenGL_ only point at pages that the unique pointers own. Once detachFromProcessor() has run,
 * detached_ keeps painting and layout away from the released parts.
 */
#include "editor/PluginEditor.h"

#include "editor/XRDFretBoard.h"
#include "editor/XRDMainPanel.h"
#include "editor/ZnEditorImages.h"
#include "editor/ZnTabPanelV1.h"
#include "editor/ZnRiffEditorPage.h"
#include "ui/PresetComponent.h"
#include "editor/ZnFXPage.h"
#include "editor/ZnSampleEditorWindowV1.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "plugin/PluginProcessor.h"
#include "plugin/TorvellEditorFactory.h"
#include "plugin/ZnUpdateCheck.h"
#include "resources/BinaryDataCommon.h"
#include "resources/BinaryDataLocal.h"
#include "settings/ZnSettingsPanelV1.h"
#include "ui/ZnFontInfo.h"
#include "ui/ZnLookAndFeelV1.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
juce::Image localImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** "GLEnabled" is off only when it reads "false" (any case); a missing key
    or file counts as on. */
bool readGLEnabled()
{
    const auto value = ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "GLEnabled").toString();
    return ! value.equalsIgnoreCase ("false");
}
} // namespace

// Hands the factory a function that builds this editor, so code creating it through the factory
// needs only the processor's type.
void Qel2AudioProcessorEditor::registerWithProcessor()
{
    TorvellEditorFactory::set ([] (Qel2AudioProcessor& p) -> juce::AudioProcessorEditor*
                               { return new Qel2AudioProcessorEditor (p); });
}

Qel2AudioProcessorEditor::Qel2AudioProcessorEditor (Qel2AudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      processor_ (p),
      paramList_ (&p.parameterList),
      animator_ (&juce::Desktop::getInstance().getAnimator())
{
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    processor_.addChangeListener (this);
    background_ = localImage (BinaryDataLocal::temp_binary_data_5, BinaryDataLocal::temp_binary_data_5Size);

    buildHeader();
    buildPageButtons();

    // Read before openPage(), which starts the OpenGL timer for the FX page only if this is
    // already set.
    glEnabled_ = readGLEnabled();
    openPage (pageFromName (paramList_->currentPage_));

    presetBar_ = std::make_unique<PresetComponent> (paramList_, Global, &processor_.instrument);
    addAndMakeVisible (*presetBar_);

    // Steps of 0.0833 give 13 entries, from 0 to about 0.9996.
    for (float a = 0.0f; a <= 1.0f; a += 0.0833f)
        spinner_.angles.add (a);
    addChildComponent (spinner_);
    spinner_.setAlwaysOnTop (true);

    animator_->addChangeListener (this);
    tooltipsChanged();
    ZnUpdateCheck::checkNeedUpdate();

    setResizable (false, false);
    // Comes after the parts are built, because resized() uses the buttons, the tuners and the
    // preset bar without null checks.
    setSize (editorWidth, editorHeight);
    ZnEditorImages::keepImagesInUse();
}

Qel2AudioProcessorEditor::~Qel2AudioProcessorEditor()
{
    detachFromProcessor();
    setLookAndFeel (nullptr);
}

// The destructor calls this too, so after an earlier call the second one does nothing. Listeners
// and animations go first, so that no callback reaches a page or window while it is being
// released.
void Qel2AudioProcessorEditor::detachFromProcessor()
{
    if (detached_)
        return;
    detached_ = true;
    processor_.removeChangeListener (this);
    animator_->removeChangeListener (this);
    stopTimer();
    // Slides and fades still running would otherwise outlive their page or
    // window; cancelling one deletes its proxy image.
    for (auto* c : { currentPanel_, lastPanel_, static_cast<juce::Component*> (settingsPanel_.get()) })
        if (c != nullptr)
            animator_->cancelAnimation (c, false);
    for (auto& window : closedWindows_)
        animator_->cancelAnimation (window.get(), false);
    closedWindows_.clear();
    for (auto* b : { static_cast<juce::ChangeBroadcaster*> (settingsPanel_.get()),
                     static_cast<juce::ChangeBroadcaster*> (sampleEditorWindow_.get()) })
        if (b != nullptr)
            b->removeChangeListener (this);
    tooltipWindow_.reset();

    // Everything that reaches the processor, in the reverse order of the
    // members' declaration (the order they would go in with the editor).
    for (auto it = tuners_.rbegin(); it != tuners_.rend(); ++it)
        it->reset();
    fretBoard_.reset();
    sampleEditorWindow_.reset();
    settingsPanel_.reset();
    // Cleared before the pages they point to are deleted.
    currentPanel_ = lastPanel_ = nullptr;
    fxOpenGL_ = nullptr;
    fxPanel_.reset();
    tabPanel_.reset();
    riffPanel_.reset();
    mainPanel_.reset();
    presetBar_.reset();
    for (auto* button : { &editorButton_, &settingsButton_, &fxButton_, &tabButton_, &riffboxButton_, &mainButton_ })
        button->reset();
    spinner_.setVisible (false);
    strManImage_.setVisible (false);
    repaint();
}

void Qel2AudioProcessorEditor::buildPageButtons()
{
    struct ButtonRow
    {
        // Address of the member to fill, so that the loop can store each new button in its place.
        std::unique_ptr<ZnStateButton>* slot;
        const char* data;
        int size;
        const char* tooltip;
        // Group 1 lets only one page button be on at a time; 0 means no group, so the two window
        // buttons toggle on their own.
        int radioGroup;
    };
    const ButtonRow rows[] = {
        { &mainButton_, BinaryDataCommon::temp_binary_data_203, BinaryDataCommon::temp_binary_data_203Size, "Main", 1 },
        { &riffboxButton_, BinaryDataCommon::temp_binary_data_204, BinaryDataCommon::temp_binary_data_204Size, "Riffbox", 1 },
        { &tabButton_, BinaryDataCommon::temp_binary_data_207, BinaryDataCommon::temp_binary_data_207Size, "Tab", 1 },
        { &fxButton_, BinaryDataCommon::temp_binary_data_189, BinaryDataCommon::temp_binary_data_189Size, "FX", 1 },
        { &editorButton_, BinaryDataCommon::temp_binary_data_188, BinaryDataCommon::temp_binary_data_188Size, "Editor", 0 },
        { &settingsButton_, BinaryDataCommon::temp_binary_data_205, BinaryDataCommon::temp_binary_data_205Size, "Settings", 0 },
    };
    for (const auto& row : rows)
    {
        *row.slot = std::make_unique<ZnStateButton> (this, row.data, row.size, nullptr, -1, nullptr, juce::String(), false);
        auto& button = **row.slot;
        button.setRadioGroupId (row.radioGroup);
        button.setTooltip (juce::translate (row.tooltip));
        addAndMakeVisible (button);
    }
}

//==============================================================================
// Pages.

Qel2AudioProcessorEditor::Page Qel2AudioProcessorEditor::pageFromName (const juce::String& name) noexcept
{
    // Page values serve as indices here and in showPage(), so pageNames must follow the enum's
    // order. The match is case-sensitive, and an unknown name gives the main page.
    for (size_t i = 0; i < pageNames.size(); ++i)
        if (name == pageNames[i])
            return (Page) i;
    return Page::main;
}

ZnStateButton* Qel2AudioProcessorEditor::pageButton (Page page) const noexcept
{
    switch (page)
    {
        case Page::main: return mainButton_.get();
        case Page::riff: return riffboxButton_.get();
        case Page::tab: return tabButton_.get();
        case Page::fx: return fxButton_.get();
    }
    return nullptr;
}

// Looks up without building: a page not opened yet gives nullptr, which resized() and buildPage()
// test for.
juce::Component* Qel2AudioProcessorEditor::getPage (Page page) const noexcept
{
    switch (page)
    {
        case Page::main: return mainPanel_.get();
        case Page::riff: return riffPanel_.get();
        case Page::tab: return tabPanel_.get();
        case Page::fx: return fxPanel_.get();
    }
    return nullptr;
}

// Builds the page on first use; later calls return the same object with its state kept. Showing it
// is left to openPage() and slideTo().
juce::Component* Qel2AudioProcessorEditor::buildPage (Page page)
{
    switch (page)
    {
        case Page::main:
            if (mainPanel_ == nullptr)
            {
                mainPanel_.reset (makeMainPanel());
                addChildComponent (*getPage (Page::main));
            }
            break;
        case Page::riff:
            if (riffPanel_ == nullptr)
                makeRiffPanel();
            break;
        case Page::tab: initTabPanel(); break;
        case Page::fx: initFXPanel(); break;
    }
    auto* built = getPage (page);
    // The current and the outgoing page are left alone, since a slide may be moving them. Another
    // page is put back at the top position, for instance after it slid out to y = editorHeight.
    if (built != nullptr && built->getY() != pageTop && built != currentPanel_ && built != lastPanel_)
        built->setTopLeftPosition (0, pageTop);
    ZnEditorImages::keepImagesInUse();
    return built;
}

void Qel2AudioProcessorEditor::initFXPanel()
{
    if (fxPanel_ != nullptr)
        return;
    // The page receives just the strip of the background that it covers.
    fxPanel_ = std::make_unique<ZnFXPage> (background_.getClippedImage ({ 0, pageTop, editorWidth, pageHeight }),
                                           &processor_, paramList_);
    // A second, non-owning pointer to the same page, used to switch its OpenGL drawing; it must be
    // cleared whenever fxPanel_ is released.
    fxOpenGL_ = fxPanel_.get();
    fxPanel_->setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    addChildComponent (*fxPanel_);
}

// Shows the first page without a slide and leaves paramList_->currentPage_ as it is: with an
// unknown name stored there, the main page opens and the name stays until showPage() runs.
void Qel2AudioProcessorEditor::openPage (Page page)
{
    auto* shown = buildPage (page);
    pageButton (page)->setToggleState (true, juce::dontSendNotification);
    currentPanel_ = shown;
    lastPanel_ = nullptr;
    shown->setVisible (true);
    // OpenGL drawing is not switched on here but after a delay, by timerCallback().
    if (page == Page::fx && glEnabled_)
        startTimer (openGLDelayMs);
}

void Qel2AudioProcessorEditor::showPage (Page page)
{
    auto* next = buildPage (page);
    // Stored before the early return below, so the name is also put right when the page is already
    // current.
    paramList_->currentPage_ = pageNames[(size_t) page];
    // Sent without a notification, which could lead back here through buttonClicked().
    pageButton (page)->setToggleState (true, juce::dontSendNotification);
    if (next == currentPanel_)
        return;
    slideTo (next);
    if (page == Page::fx && glEnabled_)
        startTimer (openGLDelayMs);
}

void Qel2AudioProcessorEditor::slideTo (juce::Component* next)
{
    // A slide still running ends at once: its outgoing page is hidden (unless
    // it comes back now), so that only one page ever slides out.
    if (lastPanel_ != nullptr)
    {
        // Going back in mid-slide, from main to tab to main, makes main both lastPanel_ and next:
        // it stays visible, starts again from below, and tab becomes the outgoing page.
        animator_->cancelAnimation (lastPanel_, true);
        if (lastPanel_ != next)
            lastPanel_->setVisible (false);
        lastPanel_ = nullptr;
    }
    animator_->cancelAnimation (next, false);

    // Just below the editor's bottom edge, so the page rises into view.
    next->setTopLeftPosition (0, editorHeight);
    next->setVisible (true);

    lastPanel_ = currentPanel_;
    // The null test matters while fxPanel_ is not built, as two null pointers compare equal. The
    // timer is stopped as well, so that a pending switch-on cannot follow the switch-off.
    if (lastPanel_ == fxPanel_.get() && lastPanel_ != nullptr && glEnabled_)
    {
        stopTimer();
        fxOpenGL_->disableOpenGL();
    }
    currentPanel_ = next;

    const juce::Rectangle<int> shownBounds (0, pageTop, editorWidth, pageHeight);
    // Without an animation the final state is set at once, and lastPanel_ is cleared because
    // finishSlide() has nothing to wait for.
    if (paramList_->animationDisabled_ || lastPanel_ == nullptr)
    {
        if (lastPanel_ != nullptr)
            lastPanel_->setVisible (false);
        lastPanel_ = nullptr;
        next->setBounds (shownBounds);
        return;
    }
    // The true argument moves a snapshot in place of the page, which then need not repaint on the
    // way; the two speeds of 1.0 make the movement even.
    animator_->animateComponent (lastPanel_, { 0, editorHeight, editorWidth, pageHeight }, 1.0f, slideMs, true, 1.0, 1.0);
    animator_->animateComponent (next, shownBounds, 1.0f, slideMs, true, 1.0, 1.0);
}

void Qel2AudioProcessorEditor::finishSlide()
{
    // The desktop's animator is shared and reports starts as well as ends, so the outgoing page is
    // hidden only once it has itself stopped moving.
    if (lastPanel_ == nullptr || animator_->isAnimating (lastPanel_))
        return;
    lastPanel_->setVisible (false);
    lastPanel_ = nullptr;
}

void Qel2AudioProcessorEditor::timerCallback()
{
    // Makes the timer fire once. The conditions are tested after the delay, so OpenGL goes on only
    // if the FX page is still the current one.
    stopTimer();
    if (fxOpenGL_ != nullptr && glEnabled_ && currentPanel_ == fxPanel_.get())
        fxOpenGL_->enableOpenGL();
}

//==============================================================================
// Callbacks.

void Qel2AudioProcessorEditor::buttonClicked (juce::Button* b)
{
    for (auto page : { Page::main, Page::riff, Page::tab, Page::fx })
        if (b == pageButton (page))
        {
            // The radio group reports the button it switched off as well.
            if (b->getToggleState())
                showPage (page);
            return;
        }
    if (b == settingsButton_.get())
        toggleSettingsWindow();
    else if (b == editorButton_.get())
        toggleSampleEditorWindow();
}

void Qel2AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // One callback serves several senders, told apart by address. The animator's message does not
    // say which component it concerns, so closed windows and the page slide are both looked at.
    if (source == animator_)
    {
        disposeClosedWindows();
        finishSlide();
        return;
    }
    if (source == static_cast<juce::ChangeBroadcaster*> (&processor_))
    {
        // A load ended. A hidden editor is put right when it is shown again
        // (visibilityChanged).
        if (isVisible())
        {
            spinner_.setVisible (false);
            setEnabled (true);
            repaint();
        }
        return;
    }
    if (settingsPanel_ != nullptr && source == static_cast<juce::ChangeBroadcaster*> (settingsPanel_.get()))
    {
        settingsWindowClosed();
        return;
    }
    if (sampleEditorWindow_ != nullptr && source == static_cast<juce::ChangeBroadcaster*> (sampleEditorWindow_.get()))
    {
        sampleEditorWindowClosed();
        return;
    }
    for (int slot = 0; slot < (int) tuners_.size(); ++slot)
        if (tuners_[(size_t) slot] != nullptr && source == static_cast<juce::ChangeBroadcaster*> (tuners_[(size_t) slot].get()))
        {
            updateTunerLabels (slot);
            tuningChanged();
            return;
        }
}

bool Qel2AudioProcessorEditor::isLoading() const
{
    // The processor is itself a thread, and while that thread runs a load counts as in progress.
    return processor_.isThreadRunning();
}

void Qel2AudioProcessorEditor::visibilityChanged()
{
    if (detached_)
        return;
    // This runs on hiding as well as on showing. The disabled editor takes no mouse input until
    // changeListenerCallback() or a later showing enables it again.
    if (isLoading())
    {
        spinner_.setVisible (true);
        setEnabled (false);
    }
    else if (isVisible())
    {
        // The end-of-load message may have come while the editor was hidden.
        spinner_.setVisible (false);
        setEnabled (true);
    }
}

void Qel2AudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! g.getClipBounds().isEmpty())
        g.drawImageAt (background_, 0, 0);
    if (detached_ || isLoading())
        return;
    // Reached only when no load is running, so the red band reports a finished result and never
    // flashes up during a load.
    if (processor_.getLoadStatus() == "Success")
        return;

    // An alpha of 0x99 is 153 of 255, or 60%, so the background still shows through the band.
    g.setColour (juce::Colour (0x99980000));
    g.fillRect (failureBand_);
    g.setColour (juce::Colours::white);
    juce::GlyphArrangement text;
    text.addJustifiedText (ZnFontInfo ("Helvetica", "Regular", 16.0f).getFont(), juce::translate ("LoadSamplesFailed"),
                           (float) failureBand_.getX(), 105.0f, 440.0f, juce::Justification::centredLeft, 2.0f);
    text.draw (g);
}

void Qel2AudioProcessorEditor::resized()
{
    if (detached_)
        return;
    const auto buttonBounds = juce::Rectangle<int> (13, 11, 27, 27);
    int i = 0;
    // The buttons are 27 wide and 47 apart, giving x = 13, 60, 107, 154, 201 and 248. Settings
    // comes before Editor here, unlike in the table of buildPageButtons().
    for (auto* b : { mainButton_.get(), riffboxButton_.get(), tabButton_.get(), fxButton_.get(), settingsButton_.get(),
                     editorButton_.get() })
        b->setBounds (buttonBounds.translated (47 * i++, 0));

    // Pages taking part in a slide are skipped, since setting their position would interfere with
    // it.
    for (auto page : { Page::main, Page::riff, Page::tab, Page::fx })
        if (auto* built = getPage (page); built != nullptr && built != lastPanel_ && ! animator_->isAnimating (built))
            built->setTopLeftPosition (0, pageTop);

    spinner_.setBounds (spinnerBound_);
    if (fretBoard_ != nullptr)
        fretBoard_->setBounds (fretBoardBound_);
    for (size_t slot = 0; slot < tuners_.size(); ++slot)
        tuners_[slot]->setBounds (tunerBounds_[slot]);
    headImage_.setBounds (XRDFretTables::headBound());
    tunerLabel1_.setBounds (66, 97, 140, 23);
    tunerLabel2_.setBounds (66, 120, 140, 23);
    // Read once, so that the test and both lookups use the same number. The tables run the other
    // way round: 0 takes entry 3 and 3 takes entry 0. A value outside 0 to 3 leaves the image
    // where it is.
    const int forced = paramList_->forcedString.load();
    if (forced >= 0 && forced <= 3)
        strManImage_.setTopLeftPosition (strManX_[(size_t) (3 - forced)], strManY_[(size_t) (3 - forced)]);
    presetBar_->setBounds (presetBarBound_);
}
