#pragma once

#include "parameters/LocalParameterTable.h"
#include "parameters/XRDParametersEnum.h"
#include "parameters/ZnParameterListV1.h"
#include "presets/ZnPresetManager.h"
#include "riffbox/ZnRiff.h"

#include <functional>
#include <unordered_map>
#include <vector>

class VQLocalPluginController;
class XRDLocalCtrlModule;
class XRDRiffbox;
class ZnTabPlayer;
class ZnFxModuleV1;
class ZnAppInfo;

/** The product's parameter list: the 354 parameters of the parameter table
    as plain members, and the instance's store of settings read at start,
    per-instance editor and player state, the edited riff, the preset
    libraries and the name-to-id map.

    Built and destroyed on the thread that builds the processor. Members are
    public; the fields that the audio thread reads are atomics, the texts and
    preset libraries are used off the audio thread only. */
class XRDParameterList : public ZnParameterList
{
public:
    /** Reads one key of the settings section "info" of this product: the
        stored text, or a text that matches no accepted value when the key or
        the file is missing. */
    using SettingsReader = std::function<juce::String (const juce::String& key)>;

    /** Builds the list and reads its settings from the settings store. The
        neighbours are not owned; instrument must outlive the list. */
    XRDParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument, VQLocalPluginController* controller);

    /** Builds the list with the settings given by readSetting and the
        folders and databases of info (tests, tools). */
    XRDParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument, VQLocalPluginController* controller,
                      const SettingsReader& readSetting, const ZnAppInfo& info);

    ~XRDParameterList() override;

    /** Runs the dispatch for id with value: under the standalone build's
        instrument lock, directly in the plug-in. Any thread. */
    void setParameter (int id, float value) override;

    /** The current value in the parameter's own units: "M-Width" as a
        percentage, a switch 1 when on and 0 or -1 (per id) when off, 0 for
        "Num Host Params" and ids outside 0..353. Any thread; constant time. */
    float getParameter (int id) override;

    /** Sets every parameter to its default through setParameter, in id
        order. Message thread, once, before the host asks for parameters.
        Publishing the host parameters is added by the host-parameter set-up. */
    void initParams (juce::AudioProcessor& processor) override;

    /** Re-initialises the effects rack at the engine rate. The rack must
        have been built. */
    void initParamsThatNeedSR() override;

    void beginParameterChangeGesture (int id) override;
    void endParameterChangeGesture (int id) override;

    /** Stores value in parameter id and acts on it. Ids outside 0..353 and
        the ids whose value is fixed ("R-Theme", "Num Host Params") are
        ignored; "M-Width" keeps value / 100 while reporting the percentage.
        Any thread; the host parameters' value callbacks call it directly. */
    void doSetParameter (int id, float value);

    /** The complete plug-in state as a new element (root "XRD_STATE").
        Message thread. */
    std::unique_ptr<juce::XmlElement> saveState();

    /** Applies a plug-in state: what is valid is applied, the rest clamped
        or skipped; ends with one database switch through changeDatabase_.
        Message thread. */
    void loadState (const juce::XmlElement& state);

    /** Switches the sample database (name, removePrevious); set by the
        processor, empty in tests and tools that have none. */
    std::function<void (const juce::String& name, bool removePrevious)> changeDatabase_;

    /** The tab player's share of the dispatch: ids 40..45 and 337..339, after
        the value was stored. Any thread. */
    void doSetTabParameter (int id, float value);

    /** The id of the parameter whose lower-cased name is lowerCaseName, or -1.
        Names are not lower-cased here. Off the audio thread. */
    int findParameterId (const juce::String& lowerCaseName) const;

    /** What a switch reads while off: 0 or -1 per id. */
    static int offValueOf (int id) noexcept;

    /** Reads the settings that the list keeps (section "info"). Called once
        by the constructor. */
    void readSettings (const SettingsReader& readSetting);

    // The parameters, by kind, in id order within each kind.
    std::array<ZnParamFloat, LocalParameterTable::numFloat> floatParams_;
    std::array<ZnParamFloatLog, LocalParameterTable::numFloatLog> logParams_;
    std::array<ZnParamInt, LocalParameterTable::numInt> intParams_;
    std::array<ZnParamBool, LocalParameterTable::numBool> boolParams_;

    /** Output gains of the pan law, outside the table (no id, no name). */
    ZnParamFloat leftPanGain_;
    ZnParamFloat rightPanGain_;

    ZnParamFloat& floatParam (int id) const noexcept;   // Float or Log
    ZnParamInt& intParam (int id) const noexcept;
    ZnParamBool& boolParam (int id) const noexcept;

    // Settings read at start.
    std::atomic<int> midiExportMode_ { 1 };
    bool exportByChannel_ = false;
    bool exportHumanise_ = true;
    bool exportStringForce_ = true;
    int riffNoteDisplayType_ = 1;
    bool dividerLine_ = true;
    bool autoScroll_ = true;
    std::atomic<bool> midiGuitarMode_ { false };
    bool dialogsOnTop_ = true;
    std::atomic<bool> midiOut_ { false };
    std::array<std::atomic<int>, 4> midiGuitarChannels_;
    bool animationDisabled_ = false;
    bool tooltipsDisabled_ = false;
    int keyboardSkin_ = 2;

    // Preset libraries.
    std::unique_ptr<ZnPresetManager> globalPresets_;
    std::vector<std::unique_ptr<ZnPresetManager>> tuningPresets_;
    std::array<std::unique_ptr<ZnPresetManager>, 4> fxPresets_;   // compressor, equaliser, delay, reverb
    std::unique_ptr<ZnPresetManager> riffPresets_;

    // Per-instance state.
    float rememberedPlayMode_ = 0.0f;
    float rememberedAutoLegato_ = 0.0f;
    std::atomic<int> capoLogic_ { 1 };
    bool requestedMicMute_ = false;
    bool requestedDiMute_ = false;
    std::atomic<int> currentArticulation_ { 0 };
    std::atomic<int> playingPosition_ { 0 };
    std::atomic<int> forcedString_ { 0 };
    std::atomic<bool> capoForce_ { false };
    juce::String tabPath_;
    juce::String tuningPath_;
    bool sampleEditsSaved_ = true;
    juce::String currentPage_;
    ZnRiff editedRiff_;
    juce::String riffFolder_;
    ZnFxModuleV1* fxModule_ = nullptr;
    std::unordered_map<std::string, int> nameToId_;
    VQLocalPluginController* controller_;
    XRDLocalCtrlModule* ctrlModule_ = nullptr;
    XRDRiffbox* riffPlayer_ = nullptr;
    ZnTabPlayer* tabPlayer_ = nullptr;

private:
    /** Whether the processor behind api_ runs as a standalone application;
        found on first use, it never changes. */
    bool isStandalone() noexcept;

    void defineParameters();
    void makePresetManagers (const ZnAppInfo& info);
    void setUpInstanceState (const ZnAppInfo& info);
    void bindParameters();

    std::atomic<int> standalone_ { -1 };   // -1 not known yet, 0 plug-in, 1 standalone

    JUCE_DECLARE_NON_COPYABLE (XRDParameterList)
};
