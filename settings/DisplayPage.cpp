/*
 * Lets the user change display options and passes each change on as it is made. The constructor
 * fills the controls from the parameter list, or from the settings store for OpenGL, without
 * sending notifications. After that the two change handlers do the work: they update the list if
 * there is one, write the option to the store and, where open windows must react, raise a
 * controller flag.
 */
#include "settings/DisplayPage.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "parameters/LocalParameters.h"
#include "plugin/ZnPluginController.h"
#include "resources/BinaryDataCommon.h"
#include "ui/ZnKeyboardSkins.h"
#include "ui/ZnLookAndFeelV2.h"

namespace
{
using namespace BinaryDataCommon;

// Only the text "false", in upper or lower case, counts as disabled. A missing or different value
// leaves OpenGL enabled and the box unticked.
bool storedGLDisabled()
{
    return ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), "GLEnabled")
        .toString()
        .equalsIgnoreCase ("false");
}
} // namespace

DisplayPage::DisplayPage (juce::Component* dragTarget, ZnPluginExtAPI* apiIn, XRDParameterList* listIn,
                          ZnPluginController* controllerIn)
    : ZnSettingsPage (dragTarget, apiIn, listIn, controllerIn),
      dialogsOnTopBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      disableAnimationBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      disableTooltipsBox (this, temp_binary_data_539, temp_binary_data_539Size, false),
      keyboardSkinBox (this, temp_binary_data_543, temp_binary_data_543Size),
      disableOpenGLBox (this, temp_binary_data_539, temp_binary_data_539Size, false)
{
    dialogsOnTopBox.setTooltip (dialogsOnTopTooltip);
    disableAnimationBox.setTooltip (juce::translate ("DisableAniC"));
    disableOpenGLBox.setTooltip (juce::translate ("DisableGLC"));
    disableTooltipsBox.setTooltip (juce::translate ("DisableTtC"));

    keyboardSkinBox.setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
    keyboardSkinBox.setJustificationType (juce::Justification::centredLeft);
    // Ids start at 1 because a ComboBox uses 0 for "nothing selected"; the item index still equals
    // i.
    for (int i = 0; i < (int) std::size (KeyboardSkinNames); ++i)
        keyboardSkinBox.addItem (KeyboardSkinNames[i], i + 1);

    // Filling the controls must stay silent, or opening the page would run the handlers and write
    // the options back. Without a list these four controls keep their initial state.
    if (list != nullptr)
    {
        dialogsOnTopBox.setToggleState (list->dialogsOnTop_, juce::dontSendNotification);
        disableAnimationBox.setToggleState (list->animationDisabled_, juce::dontSendNotification);
        disableTooltipsBox.setToggleState (list->tooltipsDisabled_, juce::dontSendNotification);
        keyboardSkinBox.setSelectedItemIndex (ZnKeyboardSkins::rowForSkin (list->keyboardSkin_), juce::dontSendNotification);
    }
    disableOpenGLBox.setToggleState (storedGLDisabled(), juce::dontSendNotification);

    addAll ({ &dialogsOnTopBox, &disableAnimationBox, &disableOpenGLBox, &disableTooltipsBox, &keyboardSkinBox });
    setSize (pageWidth, pageHeight);
}

DisplayPage::~DisplayPage()
{
    // The look-and-feel is a shared object the page does not own, and JUCE expects components to
    // let go of one before it is destroyed.
    keyboardSkinBox.setLookAndFeel (nullptr);
}

void DisplayPage::resized()
{
    place ({
        { dialogsOnTopBox, { 32, 29, 15, 15 } },
        { disableAnimationBox, { 32, 59, 15, 15 } },
        { disableOpenGLBox, { 32, 89, 15, 15 } },
        { disableTooltipsBox, { 32, 119, 15, 15 } },
        { keyboardSkinBox, { 120, 149, 200, 26 } },
    });
}

void DisplayPage::paint (juce::Graphics& g)
{
    drawFrame (g, { 17.5f, 16.5f, 543.0f, 166.0f });
    // Captions are centred on their controls: the first box spans y = 29 to 44 with its middle at
    // 36.5, and its caption, 30 high from y = 22, has its middle at 37.
    drawCaptions (g, {
        { "DlgOnTop", { 57, 22, 300, 30 } },
        { "DisableAni", { 57, 52, 200, 30 } },
        { "DisableGL", { 57, 82, 200, 30 } },
        { "DisableTt", { 57, 112, 200, 30 } },
        { "KBSkin", { 32, 147, 200, 30 } },
    });
}

void DisplayPage::buttonClicked (juce::Button* b)
{
    const bool on = b->getToggleState();
    if (b == &dialogsOnTopBox)
    {
        // The list is updated before the flag is raised, so whoever reacts to the flag finds the
        // new value there.
        if (list != nullptr)
            list->dialogsOnTop_ = on;
        writeOption ("DlgAlwaysOnTop", switchText (on));
        if (auto* window = getParentComponent())
            window->setAlwaysOnTop (on);
        raiseFlag (ZnPluginController::dialogsOnTopChanged);
    }
    else if (b == &disableAnimationBox)
    {
        if (list != nullptr)
            list->animationDisabled_ = on;
        // The box says "disable" while the key says "enabled", hence the inverse; the list holds
        // the disabled sense and takes the box state directly.
        writeOption ("AnimationEnabled", switchText (! on));
    }
    else if (b == &disableOpenGLBox)
    {
        writeOption ("GLEnabled", switchText (! on));
    }
    else if (b == &disableTooltipsBox)
    {
        if (list != nullptr)
            list->tooltipsDisabled_ = on;
        writeOption ("TooltipEnabled", switchText (! on));
        raiseFlag (ZnPluginController::tooltipsChanged);
    }
}

void DisplayPage::comboBoxChanged (juce::ComboBox* box)
{
    const int index = box->getSelectedItemIndex();
    // The index is -1 when nothing is selected. The upper bound guards the lookup below, which
    // needs keyboardSkinIndex_ to have its rows in the order of KeyboardSkinNames.
    if (box != &keyboardSkinBox || index < 0 || index >= (int) std::size (keyboardSkinIndex_))
        return;
    if (list != nullptr)
        list->keyboardSkin_ = keyboardSkinIndex_[index];
    // The store gets the displayed name while the list gets the skin number, so renaming a skin
    // also changes what is stored for it.
    writeOption ("KBSkin", keyboardSkinBox.getText());
    raiseFlag (ZnPluginController::keyboardSkinChanged);
}
