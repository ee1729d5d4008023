/*
 * Builds, lays out and paints the riff page. The constructor creates the viewer first, because the
 * rows built after it take the edit menu and tool names from the map, then runs the refresh
 * routines once so that the widgets show the riff and the play state. Later changes come back
 * through the map's callbacks and the change messages registered here. The attribute row is
 * created hidden and left to checkMapStatus, while resized gives fixed positions to controls that
 * may share one place.
 */
#include "editor/ZnRiffPanelV3.h"

#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnVocabulary.h"
#include "parameters/LocalParameters.h"
#include "resources/BinaryDataCommon.h"
#include "riffbox/XRDRiffbox.h"
#include "ui/ZnLookAndFeelV1.h"
#include "ui/EmbeddedImage.h"

using namespace BinaryDataCommon;

// A row's index doubles as its menu id and as the number given to fileOperation: "Save " is row 3,
// so choosing it ends in fileOperation (3). Inserting or reordering rows also shifts the icons,
// which are looked up by id - 1. The bracket that closes each shortcut has to be opened by
// cmdName.
const juce::StringArray ZnRiffPanelV3::fileMenuItem_ { "", "New " + cmdName + "Shift + N)", "Load " + cmdName + "O)",
                                                       "Save " + cmdName + "S)", "Save As " + cmdName + "Shift + S)",
                                                       "Import MIDI", "Export MIDI" };

namespace
{
using EmbeddedImage::fromData;

// Collects what the map needs from outside. Without a parameter list the three list-based members
// keep their defaults. What is stored are pointers into list and audition, so both have to outlive
// the map; feedbackOn reads the parameter anew on each call.
ZnRiffMapEnvironment mapEnvironment (XRDParameterList* list, ZnRiffAudition& audition)
{
    ZnRiffMapEnvironment env;
    if (list != nullptr)
    {
        env.noteDisplayType = &list->riffNoteDisplayType_;
        env.handPosition = &list->positionState();
        env.feedbackOn = [list] { return list->getParameter (R_Feedback) > 0.5f; };
    }
    env.audition = &audition;
    // A callback that does nothing, so a strum note handed to it has no effect on this page.
    env.strumCallback = [] (ZnRiffNote*) {};
    return env;
}

// Distance from the page's bottom edge to the top of the tool row. At a height of 290 the row
// starts at 255, and its 26 pixel high controls end at 281.
constexpr int toolRowOffset = 35;
} // namespace

// Members are initialized in the order the class declares them, and riffbox and parameterList come
// after the widgets. The widget initializers therefore use the arguments box and list; the members
// of the same purpose are not set yet at that point. Insert velocity, play and sync get the id -1
// when there is no list, the same id the unbound widgets have.
ZnRiffPanelV3::ZnRiffPanelV3 (ZnRiffbox& box, ZnPluginExtAPI* apiIn, XRDParameterList* list, ZnPluginController* c)
    : pitchCombo (this, temp_binary_data_41, temp_binary_data_41Size, nullptr, -1),
      strumDirectionCombo (this, temp_binary_data_41, temp_binary_data_41Size, nullptr, -1),
      articulationCombo (this, temp_binary_data_615, temp_binary_data_615Size, nullptr, -1),
      fxSoundCombo (this, temp_binary_data_486, temp_binary_data_486Size, nullptr, -1),
      legatoCombo (this, temp_binary_data_615, temp_binary_data_615Size, nullptr, -1),
      bendTypeCombo (this, temp_binary_data_615, temp_binary_data_615Size, nullptr, -1),
      expressionTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      velocityTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      offVelocityTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      strumTimeTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      vibratoTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      durationTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      bendEditorButton (this, temp_binary_data_80, temp_binary_data_80Size, true),
      measuresTextSlider (this, 1.0, temp_binary_data_497, temp_binary_data_497Size, nullptr, -1, "measures", false),
      exportButton (&box, temp_binary_data_105, temp_binary_data_105Size, {}),
      fileButton (this, temp_binary_data_86, temp_binary_data_86Size, fileMenuItem_.begin(), fileMenuItem_.size()),
      editButton (this, temp_binary_data_83, temp_binary_data_83Size, nullptr, 0),
      feedbackButton (this, temp_binary_data_79, temp_binary_data_79Size, list, R_Feedback, true),
      metronomeButton (this, temp_binary_data_90, temp_binary_data_90Size, list, R_Metronome, true),
      insertVelocityTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, list, list != nullptr ? R_Insert_Vel : -1, {}, false),
      fixVelocityButton (this, temp_binary_data_87, temp_binary_data_87Size, true),
      diceButton (this, temp_binary_data_81, temp_binary_data_81Size, true),
      legatoButton (this, temp_binary_data_85, temp_binary_data_85Size, true),
      restrictButton (this, temp_binary_data_113, temp_binary_data_113Size, true),
      playButton (this, temp_binary_data_94, temp_binary_data_94Size, list, list != nullptr ? R_Play_Toggle : -1, true),
      syncButton (this, temp_binary_data_98, temp_binary_data_98Size, list, list != nullptr ? R_Sync_Toggle : -1, true),
      riffBpmTextSlider (this, 1.0, temp_binary_data_38, temp_binary_data_38Size, nullptr, -1, {}, false),
      timeSignatureCombo (this, temp_binary_data_41, temp_binary_data_41Size, nullptr, -1),
      quantizeCombo (this, temp_binary_data_41, temp_binary_data_41Size, nullptr, -1),
      riffbox (box), api (apiIn), parameterList (list), controller (c), audition (c)
{
    setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    backgroundImage = fromData (temp_binary_data_490, temp_binary_data_490Size);
    dividerImage = fromData (temp_binary_data_488, temp_binary_data_488Size);

    // Has to come before the rows: map() dereferences riffViewer, and buildToolRow asks the map
    // for its edit menu.
    riffViewer.emplace (riffbox, mapEnvironment (list, audition));
    // Map changes arrive in changeListenerCallback, which answers with checkMapStatus. The
    // destructor takes the registration back.
    map().addChangeListener (this);
    map().onRiffReplaced = [this] { riffChanged(); };
    // The bend editor works on a note inside the riff, so it has to close once that note is gone.
    // With all set there is nothing to look up; otherwise the riff is searched for bendNote, and
    // an editor whose note survived stays open.
    map().onNotesRemoved = [this] (bool all) {
        if (bendMap && (all || ! riffHolds (bendNote)))
            closeBendEditor();
    };
    riffViewer->setSize (ZnRiffViewerV2::frameWidth, ZnRiffViewerV2::frameHeight);
    addAndMakeVisible (*riffViewer);

    buildAttributeRow();
    buildToolRow();

    // First fill of the widgets. Many of them were added hidden, and these calls decide which ones
    // show. The play state is read from the button, so a page opened during playback starts with
    // its note controls locked.
    checkMapStatus();
    syncChanged();
    riffChanged();
    updateControlsStatus (playButton.getToggleState());
    // Leads to resized, which dereferences the viewer and the tool buttons, so the size is set
    // after both exist.
    setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
}

ZnRiffPanelV3::~ZnRiffPanelV3()
{
    // The editor's callbacks reach into the map, so it goes while the viewer still exists.
    closeBendEditor();
    if (riffViewer)
        map().removeChangeListener (this);
    // The map holds callbacks that capture this page and a pointer to audition; it is destroyed
    // here while both are still whole.
    riffViewer.reset();
    setLookAndFeel (nullptr);
}

// Loads the image and adds the component hidden, with mouse clicks passing through it. Returning
// the same component lets a caller chain setVisible (true) for an icon that is to show from the
// start.
juce::ImageComponent& ZnRiffPanelV3::icon (juce::ImageComponent& c, const char* data, int size)
{
    c.setImage (fromData (data, size));
    c.setInterceptsMouseClicks (false, false);
    addChildComponent (c);
    return c;
}

// Creates the controls for the selected note. Apart from the riff name they stay hidden until
// checkMapStatus knows the kind of the first selected note. pitchCombo gets no items here, since
// its note names depend on the string of that note.
void ZnRiffPanelV3::buildAttributeRow()
{
    riffNameLabel.setFont (juce::Font (20.0f));
    riffNameLabel.setColour (juce::Label::textColourId, juce::Colour (0xff787878));
    // The label is as wide as the page and reaches from y 11 to 51, two pixels into the viewer
    // that starts at 49. It lies above the viewer, so without this it would take clicks meant for
    // the frame.
    riffNameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (riffNameLabel);

    icon (pitchIcon, temp_binary_data_59, temp_binary_data_59Size);
    pitchCombo.setTooltip ("Note Pitch\n*Can also be adjusted by dragging the note vertically.");
    addChildComponent (pitchCombo);
    // Ids start at 1 because JUCE uses 0 for no selection. checkMapStatus selects 1 for a down
    // strum and 2 for an up strum, and comboBoxChanged passes on id - 1, so these numbers belong
    // together.
    strumDirectionCombo.addItem ("Down", 1);
    strumDirectionCombo.addItem ("Up", 2);
    addChildComponent (strumDirectionCombo);

    // An interval of 0 makes a JUCE slider continuous. sliderValueChanged cuts the fraction off,
    // so a velocity of 99.6 is stored as 99.
    auto slider = [this] (ZnTextSlider& sl, double low, double high, double interval, const char* tip) {
        sl.setRange (low, high, interval);
        sl.setTooltip (tip);
        addChildComponent (sl);
    };
    // The item id is the array index plus 1, and the index is what ends up in the note. The order
    // of the name arrays is therefore part of the stored values, while the shortened text changes
    // only what is displayed.
    auto combo = [this] (FXComboBox& c, const juce::StringArray& items, const char* tip) {
        for (int i = 0; i < items.size(); ++i)
            c.addItem (items[i].replace ("Hammer-On/Pull-Off", "HO/PO"), i + 1);
        c.setTooltip (tip);
        addChildComponent (c);
    };
    icon (velocityIcon, temp_binary_data_62, temp_binary_data_62Size);
    slider (velocityTextSlider, 0, 127, 0, "Note Velocity");
    icon (offVelocityIcon, temp_binary_data_64, temp_binary_data_64Size);
    slider (offVelocityTextSlider, 0, 127, 0, "Note Off Velocity");
    icon (strumTimeIcon, temp_binary_data_66, temp_binary_data_66Size);
    slider (strumTimeTextSlider, 1, 1000, 0, "Strum Time(Strum Mode Note C#5)\n*Controls how fast pick crosses strings. "
                                             "C#5 can control Strum Time. Higher the velocity, shorter the time.");
    strumTimeTextSlider.setUnit ("ms");

    combo (articulationCombo, XRDRiffbox::articulationNames_, "Note Articulation");
    combo (fxSoundCombo, XRDRiffbox::fxNames_, "Note Articulation");
    combo (legatoCombo, ZnRiffNote::legatoNames_, "Note Legato");

    icon (expressionIcon, temp_binary_data_99, temp_binary_data_99Size);
    slider (expressionTextSlider, 1, 99, 1, "Expression Position");
    icon (vibratoIcon, temp_binary_data_65, temp_binary_data_65Size);
    slider (vibratoTextSlider, 0, 100, 0, "Note Vibrato Range");
    icon (bendIcon, temp_binary_data_55, temp_binary_data_55Size);
    combo (bendTypeCombo, ZnRiffNote::bendTypeNames_, "Note Bend Type");
    bendEditorButton.setTooltip ("Open Bend Editor");
    addChildComponent (bendEditorButton);
    icon (durationIcon, temp_binary_data_57, temp_binary_data_57Size);
    slider (durationTextSlider, 1, 100, 0, "Note Duration\n*Can also be adjusted by ctrl-dragging the note horizontally.");
    durationTextSlider.setUnit ("%");
}

// Creates the lower row and the measure pages. It needs the viewer, and it has to run before
// onNumMeasuresChanged, which dereferences the page buttons without a check.
void ZnRiffPanelV3::buildToolRow()
{
    measuresTextSlider.setRange (1, 64, 1);
    // Dragging from 4 to 12 reports the value at release, so the riff is not re-timed and the map
    // not refitted for the lengths passed on the way.
    measuresTextSlider.setChangeNotificationOnlyOnRelease (true);
    measuresTextSlider.setTooltip ("Measures");
    addAndMakeVisible (measuresTextSlider);

    // The page buttons are built once and later only shown, hidden and moved. The caption is the
    // first measure of the page: i = 2 gives "9". The slider's top value of 64 measures needs (64
    // + 3) / 4 = 16 buttons, which fits into maxPageButtons.
    for (int i = 0; i < maxPageButtons; ++i)
    {
        auto& b = measurePageButtons[(size_t) i].emplace (this, &measurePageGroup, 0, temp_binary_data_489,
                                                          temp_binary_data_489Size, nullptr, -1,
                                                          juce::String (4 * i + 1), nullptr);
        // JUCE radio groups work among siblings by id. The pages use 31 and the edit tools 30, so
        // choosing a page leaves the chosen tool lit.
        b.setRadioGroupId (31, juce::dontSendNotification);
        b.setSize (29, 15);
        b.captionX = 2;
        b.captionY = -1;
        b.captionJustification = 33;
        b.captionFont = ZnLookAndFeelV1::widgetFontInfo_.getFont();
        addChildComponent (b);
    }

    exportButton.setTooltip ("Drag to Host\n*Can also import midi by dragging inside");
    addAndMakeVisible (exportButton);

    // Entry id - 1 belongs to menu row id, so this table has to keep the order of fileMenuItem_
    // without its empty first row.
    static const std::array<std::pair<const char*, int>, 6> fileIcons { {
        { temp_binary_data_519, temp_binary_data_519Size }, { temp_binary_data_514, temp_binary_data_514Size },
        { temp_binary_data_526, temp_binary_data_526Size }, { temp_binary_data_527, temp_binary_data_527Size },
        { temp_binary_data_512, temp_binary_data_512Size }, { temp_binary_data_510, temp_binary_data_510Size } } };
    fileMenu.setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    for (int id = 1; id <= 6; ++id)
    {
        juce::PopupMenu::Item item (fileMenuItem_[id]);
        item.itemID = id;
        item.image = std::make_unique<juce::DrawableImage> (fromData (fileIcons[(size_t) id - 1].first,
                                                                      fileIcons[(size_t) id - 1].second));
        fileMenu.addItem (std::move (item));
    }
    // The button keeps a pointer to the menu. fileMenu is declared before fileButton and so is
    // destroyed after it.
    fileButton.menu = &fileMenu;
    fileButton.setTooltip ("File");
    addAndMakeVisible (fileButton);
    editButton.menu = &map().getEditMenu();
    editButton.setTooltip ("Edit");
    addAndMakeVisible (editButton);

    // Runs parallel to buttonTools_: the image at index 4 goes with the tool number
    // buttonTools_[4], which is 6. Change both tables together.
    static const std::array<std::pair<const char*, int>, 6> toolImages { {
        { temp_binary_data_97, temp_binary_data_97Size }, { temp_binary_data_91, temp_binary_data_91Size },
        { temp_binary_data_82, temp_binary_data_82Size }, { temp_binary_data_84, temp_binary_data_84Size },
        { temp_binary_data_103, temp_binary_data_103Size }, { temp_binary_data_88, temp_binary_data_88Size } } };
    for (size_t i = 0; i < editToolButtons.size(); ++i)
    {
        auto& b = editToolButtons[i].emplace (this, toolImages[i].first, toolImages[i].second, nullptr, -1, true);
        b.setRadioGroupId (30);
        b.setTooltip (ZnRiffMapV2::editToolItems_[buttonTools_[i]]);
        addAndMakeVisible (b);
    }

    addAndMakeVisible (feedbackButton);
    addAndMakeVisible (metronomeButton);
    icon (insertVelocityIcon, temp_binary_data_58, temp_binary_data_58Size).setVisible (true);
    addAndMakeVisible (insertVelocityTextSlider);
    fixVelocityButton.setTooltip ("Fix velocity of selected notes with insert velocity. (Shift + V)");
    addAndMakeVisible (fixVelocityButton);
    diceButton.setTooltip ("Open Riff Dice Window");
    addAndMakeVisible (diceButton);
    legatoButton.setTooltip ("Legato");
    addAndMakeVisible (legatoButton);
    restrictButton.setTooltip ("Restrict");
    addAndMakeVisible (restrictButton);
    addAndMakeVisible (playButton);
    // Two paths start at this button: a click goes to buttonClicked, which posts the play request,
    // and its change message goes to updateControlsStatus, which locks or unlocks the controls.
    playButton.addChangeListener (this);
    addAndMakeVisible (syncButton);
    syncButton.addChangeListener (this);
    icon (hostBpmIcon, temp_binary_data_60, temp_binary_data_60Size).setVisible (true);

    hostBpmLabel.setText (hostTempoText (parameterList != nullptr ? parameterList->hostBpm_.load() : 120.0),
                          juce::dontSendNotification);
    hostBpmLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    hostBpmLabel.setFont (ZnLookAndFeelV1::widgetFontInfo_.getFont());
    hostBpmLabel.setTooltip ("Host BPM");
    // The host tempo label and the riff tempo box are both added hidden; syncChanged shows one of
    // them.
    addChildComponent (hostBpmLabel);
    riffBpmTextSlider.setRange (1, 300, 0);
    riffBpmTextSlider.setTooltip ("Riff BPM");
    addChildComponent (riffBpmTextSlider);

    for (int i = 0; i < numTimeSignatures; ++i)
        timeSignatureCombo.addItem (TIME_SIGNATURES[i], i + 1);
    timeSignatureCombo.setTooltip ("Riff Time Signature");
    addAndMakeVisible (timeSignatureCombo);
    for (int i = 0; i < numQuantizes; ++i)
        quantizeCombo.addItem (QUANTIZES[i], i + 1);
    quantizeCombo.setTooltip ("Riff Quantize");
    addAndMakeVisible (quantizeCombo);
}

// Searches the six lanes by address and does not dereference the argument, so it may be asked
// about a note that has already been erased. Without an edited riff the answer is false.
bool ZnRiffPanelV3::riffHolds (const ZnRiffNote* note) const
{
    if (auto* riff = riffbox.getEditedRiff())
        for (int lane = 0; lane <= 5; ++lane)
            for (const auto& n : *riff->listForLane (lane))
                if (&n == note)
                    return true;
    return false;
}

juce::String ZnRiffPanelV3::hostTempoText (double bpm)
{
    // The cast drops the fraction without rounding: 127.9 gives "127".
    return juce::String ((int) bpm);
}

void ZnRiffPanelV3::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
    // The dividers stand in the gaps between the tool groups and start two pixels above the row.
    // The one at 651, for instance, lies between the fix velocity button, which ends at 641, and
    // the dice button at 662.
    if (dividerImage.isValid())
        for (int x : { 252, 444, 651, 770, 883 })
            g.drawImageAt (dividerImage, x, getHeight() - 37);
}

void ZnRiffPanelV3::resized()
{
    const int h = getHeight();
    const int row = h - toolRowOffset;
    riffNameLabel.setBounds (0, 11, 1250, 40);
    riffViewer->setTopLeftPosition (40, 49);
    pitchIcon.setBounds (122, 23, 26, 26);
    pitchCombo.setBounds (149, 23, 60, 26);
    strumDirectionCombo.setBounds (149, 23, 60, 26);
    velocityIcon.setBounds (219, 23, 26, 26);
    velocityTextSlider.setBounds (246, 23, 60, 26);
    // From here to fxSoundCombo three alternatives start at x 316: off velocity for a string note,
    // strum time for a strum, the sound list for an fx note. checkMapStatus shows the one that
    // fits the note's kind.
    offVelocityIcon.setBounds (316, 23, 26, 26);
    offVelocityTextSlider.setBounds (343, 23, 60, 26);
    strumTimeIcon.setBounds (316, 23, 26, 26);
    strumTimeTextSlider.setBounds (343, 23, 60, 26);
    fxSoundCombo.setBounds (316, 23, 150, 26);
    durationIcon.setBounds (413, 23, 26, 26);
    durationTextSlider.setBounds (440, 23, 60, 26);
    // The places of a string note. For a strum, checkMapStatus moves this box and legatoCombo to
    // the left.
    articulationCombo.setBounds (510, 23, 120, 26);
    legatoCombo.setBounds (640, 23, 120, 26);
    // From here on each control is placed from the right edge of the one before. legatoCombo ends
    // at 760, so this icon is at 770, its slider runs from 797 to 857 and the vibrato icon follows
    // at 867. A wider control pushes the rest along.
    expressionIcon.setBounds (legatoCombo.getRight() + 10, 23, 26, 26);
    expressionTextSlider.setBounds (expressionIcon.getRight() + 1, 23, 60, 26);
    vibratoIcon.setBounds (expressionTextSlider.getRight() + 10, 23, 26, 26);
    vibratoTextSlider.setBounds (vibratoIcon.getRight() + 1, 23, 60, 26);
    bendIcon.setBounds (vibratoTextSlider.getRight() + 10, 23, 26, 26);
    bendTypeCombo.setBounds (bendIcon.getRight() + 1, 23, 120, 26);
    bendEditorButton.setBounds (bendTypeCombo.getRight() + 6, 23, 26, 26);

    measuresTextSlider.setBounds (48, h - 70, 30, 15);
    // Only y is set; x belongs to onNumMeasuresChanged. That routine first runs in the constructor
    // while the height is still 0 and leaves the buttons at y -70, which this loop corrects.
    for (auto& b : measurePageButtons)
        if (b)
            b->setTopLeftPosition (b->getX(), measuresTextSlider.getY());
    exportButton.setBounds (144, row, 26, 26);
    fileButton.setBounds (180, row, 26, 26);
    editButton.setBounds (216, row, 26, 26);
    // Six buttons 29 pixels apart: the last one starts at 263 + 5 * 29 = 408 and ends at 434,
    // before the divider at 444.
    for (size_t i = 0; i < editToolButtons.size(); ++i)
        editToolButtons[i]->setBounds (263 + 29 * (int) i, row, 26, 26);
    feedbackButton.setBounds (455, row, 26, 26);
    metronomeButton.setBounds (491, row, 26, 26);
    insertVelocityIcon.setBounds (527, row, 26, 26);
    insertVelocityTextSlider.setBounds (554, row, 60, 26);
    fixVelocityButton.setBounds (615, row, 26, 26);
    diceButton.setBounds (662, row, 26, 26);
    legatoButton.setBounds (698, row, 26, 26);
    restrictButton.setBounds (734, row, 26, 26);
    playButton.setBounds (791, row, 26, 26);
    syncButton.setBounds (837, row, 26, 26);
    hostBpmIcon.setBounds (894, row, 26, 26);
    hostBpmLabel.setBounds (921, row, 60, 26);
    riffBpmTextSlider.setBounds (921, row, 60, 26);
    timeSignatureCombo.setBounds (984, row, 60, 26);
    quantizeCombo.setBounds (1047, row, 60, 26);
}
