#pragma once

#include "presets/PresetType.h"

#include <juce_core/juce_core.h>

#include <memory>

class XRDParameterList;
class ZnPresetManager;

/** Applies preset files to the parameter list and writes the list's
    settings as presets: effect presets over their parameter range, global
    presets as the plug-in state, and the reverb's user impulse response
    that reverb presets and the plug-in state carry. The file shapes and
    their reading and writing are ZnPreset's.

    Values from a file are clamped to the parameter's range (switches
    excepted) and non-finite ones ignored.

    Threads: the message thread (the parameter dispatch, effect re-preparation
    and library messages run here); restoreUserIR also on the host's state
    thread. An effect preset loads as one unit of the document and as the
    rack's owner (XRDStateOwners); restoreUserIR and appendUserIRXml are
    called holding the rack's owner. Never the audio thread: files are read. */
class XRDPresetBinding
{
public:
    /** Appends one "Parameter" (Name, Value) per id first..last; nothing
        when last < first. Values are the parameters' current values. */
    static void getParametersXml (XRDParameterList& list, juce::XmlElement* element, int first, int last);

    /** A new "Reverb" element: ids 183..192, then "third_IR" with the
        reverb's user impulse-response path (empty without an effects rack). */
    static std::unique_ptr<juce::XmlElement> createXmlForReverb (XRDParameterList& list);

    /** The root of an effect preset of kind (1..4) with Author, Category
        (CATEGORIES at categoryIndex; "Rock" for an index outside the table)
        and Rating 0; null for another kind. */
    static std::unique_ptr<juce::XmlElement> createFXPresetXml (XRDParameterList& list, PresetType kind,
                                                                const juce::String& author, int categoryIndex);

    /** Applies one "Parameter" element to the ids first..last whose name
        equals its "Name" exactly: "Value" (0 when missing) clamped to the
        parameter's range, through the full dispatch, and the parameter's
        controls marked for refresh. */
    static void loadParameters (XRDParameterList& list, const juce::XmlElement* parameterElement, int first, int last);

    /** Reads the elements of a "Reverb" element from its first child on:
        "Parameter" elements over 183..192 and the last "third_IR", whose
        "path" is stored as the user impulse-response path and, when it names
        another readable WAV file than the loaded fifth response, loaded as
        that response (earlier "third_IR" elements are not read). Called
        within a restore of the reverb's ids (XRDParameterList::RestoreScope,
        as loadFXPreset opens it): the current response is re-prepared once,
        when the restore ends. A file the reverb refuses
        leaves the fifth response as it was, the rest is read, and the refusal
        (one line with the file's path) goes to standard error and, when
        refusedIR is given, there. */
    static void loadXmlForReverb (XRDParameterList& list, const juce::XmlElement* firstChild,
                                  juce::String* refusedIR = nullptr);

    /** What a plug-in state's "third_IR" element did to the reverb's user
        impulse response. */
    enum class StateUserIR
    {
        absent,     ///< no element (or no effects rack): nothing changed
        restored,   ///< the fifth response holds the element's path
        unusable    ///< empty path, or one that names no readable WAV file
    };

    /** Appends "third_IR" with "path", the reverb's user impulse-response
        path (empty without an effects rack), as a reverb preset carries it.
        Used by the reverb preset and by the plug-in state. */
    static void appendUserIRXml (XRDParameterList& list, juce::XmlElement& parent);

    /** Reads the first "third_IR" child of a plug-in state (name case
        ignored). A path that the fifth response already holds (case ignored)
        reads nothing; another one is read as a WAV file (bounded, as the
        reverb preset does) into the fifth response, and is then stored as the
        user path. An empty path is stored and restores nothing. A path that
        names no readable WAV file changes nothing and is reported with one
        line on standard error. Message thread (or the host's state thread),
        never the audio thread: it reads the file. */
    static StateUserIR restoreUserIR (XRDParameterList& list, const juce::XmlElement& state);

    /** The "FX-Reverb-IRType" value to set for a state's value already
        clamped to the built-in types (clamped) whose text asked for the user
        response (rawValue 4 or more): 4 when the state's user response was
        restored, the parameter's default when it was unusable, clamped when
        the state has none (as states without one always loaded). A value that
        does not ask for the user response is returned unchanged. */
    static float stateIRType (StateUserIR userIR, double rawValue, float clamped, float defaultType);

    /** Reads the effect preset at path as kind (1..4): false, with nothing
        changed, when ZnPreset::readFXPreset refuses it. Other parameters
        are never touched. A reverb preset whose impulse-response file is
        refused still loads (true), and refusedIR, when given, gets the
        reason (see loadXmlForReverb). */
    static bool loadFXPreset (XRDParameterList& list, const juce::String& path, PresetType kind,
                              juce::String* refusedIR = nullptr);

    /** Writes the current settings of the library's kind (1..4) to path;
        on success registers the file with the library and makes it current.
        False, with no file left behind, when the kind has no effect range or
        the file cannot be written. */
    static bool saveFXPreset (XRDParameterList& list, ZnPresetManager& library, const juce::String& path,
                              const juce::String& author, int categoryIndex);

    /** Writes the plug-in state with Author, Category, Type and Rating 0 to
        path; on success registers and selects it as saveFXPreset does. */
    static bool saveGlobalPreset (XRDParameterList& list, ZnPresetManager& library, const juce::String& path,
                                  const juce::String& author, const juce::String& category, const juce::String& type);

    /** Loads a global preset file into the parameter list that owns library
        (its paramList) through the list's state loader. Returns false,
        changing nothing, when the library has no parameter list or
        ZnPreset::readGlobalPreset refuses the file. The library's current
        preset is not changed. */
    static bool loadGlobalPreset (ZnPresetManager& library, const juce::String& path);
};
