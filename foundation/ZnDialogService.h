#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one way the program asks the user anything: message boxes,
    questions, pop-up menus and file choosers, all asynchronous (a plug-in
    has no modal loops). Every call returns at once; the callback runs
    later on the message thread with the answer.

    The UI layer registers the service in use (the framework's asynchronous
    calls, ZnJuceDialogService) and the white look with setDefault and
    setWhiteLook: ZnUiServices::install does both, called by the plug-in's
    entry point before any processor exists and by the test runner. Until
    then get() gives a silent service that shows nothing and answers every
    box and menu 0 (Cancel) and every file request with no file. Tests
    install a scripted replacement with ScopedOverride. Message thread only,
    except setDefault and setWhiteLook (any thread). */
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
        /** The component whose look builds the box; the white look's
            component (setWhiteLook) gives the white box. May be null (the
            default look). */
        juce::Component* associatedComponent = nullptr;

        int numButtons() const { return button2.isEmpty() ? 1 : 2; }
    };

    /** A file to open or to save, or a folder to pick. */
    struct FileRequest
    {
        bool save = false;
        /** Picks an existing folder instead of a file (save and patterns
            are then ignored). */
        bool folder = false;
        /** For a save: whether the chooser itself asks before an existing
            file is chosen. Callers that ask their own question (with their
            own texts) turn it off, so that the user is asked once. */
        bool askBeforeReplacing = true;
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

    /** The service in use: the installed override, else the registered
        default, else the silent service. */
    static ZnDialogService& get();

    /** Registers the service get() gives when no override is installed;
        null goes back to the silent service. service must outlive its use. */
    static void setDefault (ZnDialogService* service) noexcept;

    /** Gives the component that carries the white look (built on first use,
        on the message thread); the white boxes pass it as their associated
        component. */
    using WhiteLook = juce::Component& (*)();
    /** Registers the white look; null: the white boxes take the default look. */
    static void setWhiteLook (WhiteLook look) noexcept;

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
