#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one way the program asks the user anything: message boxes,
    questions, pop-up menus and file choosers, all asynchronous (a plug-in
    has no modal loops). Every call returns at once; the callback runs
    later on the message thread with the answer. The product uses the
    framework's asynchronous calls (ZnJuceDialogService); tests install a
    scripted replacement with ScopedOverride. Message thread only. */
class ZnDialogService
{
public:
    virtual ~ZnDialogService() = default;

    /** A message box or question. */
    struct MessageBox
    {
        juce::MessageBoxIconType iconType = juce::MessageBoxIconType::NoIcon;
        juce::String title;        // the window's name, e.g. "Olvar Sound" or "Warning"
        juce::String message;
        juce::String button1 = "OK";
        juce::String button2;      // empty: a one-button box
        /** The component whose look builds the box; ZnAlertWindowComponentWhite
            gives the white box. May be null (the default look). */
        juce::Component* associatedComponent = nullptr;

        int numButtons() const { return button2.isEmpty() ? 1 : 2; }
    };

    /** A file to open or to save. */
    struct FileRequest
    {
        bool save = false;
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;     // e.g. "*.mid;*.midi"
    };

    /** Result of a box: 1 for OK (or the first button, Return, the close
        button), 0 for Cancel (or Escape, or dismissal). */
    using ResultCallback = std::function<void (int)>;
    /** The chosen file; a default juce::File when cancelled. */
    using FileCallback = std::function<void (const juce::File&)>;

    virtual void showMessageBox (const MessageBox& box, ResultCallback onResult) = 0;
    /** The chosen item id, 0 when dismissed. */
    virtual void showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                ResultCallback onResult) = 0;
    virtual void chooseFile (const FileRequest& request, FileCallback onChosen) = 0;

    //==============================================================================
    /** A one-button information box in the white look. */
    void showWhiteMessage (const juce::String& title, const juce::String& message, ResultCallback onResult = {});
    /** An OK/Cancel question in the white look. */
    void askWhiteOkCancel (const juce::String& title, const juce::String& message, ResultCallback onResult);

    /** The service in use: the installed override, else the framework one. */
    static ZnDialogService& get();

    /** Installs a replacement for its lifetime (tests). Overrides nest. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (ZnDialogService& replacement);
        ~ScopedOverride();

    private:
        ZnDialogService* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
