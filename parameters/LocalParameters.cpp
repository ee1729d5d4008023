/*
 * Builds the product's parameter list from the constant table and the stored settings, then
 * answers lookups, reads and host gestures on it. Construction fills the typed parameter arrays
 * and the id table first, because the binding step and the modulation control's pointers both look
 * parameters up through that table. Afterwards a change arrives either through setParameter or
 * through a parameter's own value callback, and both end in doSetParameter. Reads go the other
 * way, from the id table through the parameter's kind to a float in its own units.
 */
#include "parameters/LocalParameters.h"

#include "dsp/ZnFxModuleV1.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnModControl.h"
#include "foundation/ZnUtility.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"
#include "parameters/MultiParamControl.h"
#include "parameters/ParamControls.h"

#include <limits>
#include <utility>

namespace
{
/** The on-screen keyboard skins by name, with the index each stands for. */
const std::pair<const char*, int> keyboardSkins[] { { "Control Keys", 1 }, { "Seaboard Keys", 2 }, { "Dark Keys", 3 } };

/** The riff note display types, by index. */
const char* const noteDisplayTypes[] { "Fret", "Pitch", "Pitch & Fret", "Velocity", "Duration", "Off Velocity" };

bool is (const juce::String& text, const char* word) { return text.equalsIgnoreCase (word); }


juce::String readInfoSetting (const juce::String& key)
{
    const juce::String product (LocalAppInfo::getInstance().getAppName());
    return ZnProperty::readKey ("info", product, key).toString();
}
} // namespace

XRDParameterList::XRDParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument,
                                    VQLocalPluginController* controller)
    : XRDParameterList (api, instrument, controller, readInfoSetting, LocalAppInfo::getInstance())
{
}

// The modulation control is made in the initialiser list, when no table row has been applied yet,
// so its parameter pointers are filled in at the very end of the body.
XRDParameterList::XRDParameterList (ZnPluginExtAPI* api, ZnInstrument* instrument,
                                    VQLocalPluginController* controller, const SettingsReader& readSetting,
                                    const ZnAppInfo& info)
    : ZnParameterList (std::make_unique<MultiParamControl>()),
      controller_ (controller),
      api_ (api),
      instrument_ (instrument),
      modControl_ (std::make_unique<ZnModControl> (instrument, this))
{
    // Set on the class rather than on one parameter, and before defineParameters assigns the first
    // of them.
    ZnParam::setControlsFactory (&ParamControls::create);
    readSettings (readSetting);
    defineParameters();
    makePresetManagers (info);
    setUpInstanceState (info);

    if (instrument_ != nullptr)
    {
        // Layers 0, 1 and 2 get the thresholds 95, 63 and 31, highest first. The null check serves
        // lists built without an engine.
        int index = 0;
        for (int velocity : { 95, 63, 31 })
            instrument_->setLayerThreshold (index++, velocity);
    }

    // Each slot holds a parameter id, so slot 11 leads to M_Master_Vol. The slots not named here
    // keep what the base class gave them.
    controllerMap_[3] = M_Pitch_Bend;
    controllerMap_[5] = M_Vibrato;
    controllerMap_[6] = M_FA_Gain;
    controllerMap_[11] = M_Master_Vol;
    controllerMap_[14] = M_Pan;
    controllerMap_[68] = Hold_Pedal_Tog;

    bindParameters();

    // The slots are positional: S_Mod_Pitch_Range is slot 0 and M_Vibrato slot 8, so inserting or
    // reordering an id shifts what the control reads. The pointers stay valid as long as the list,
    // since the parameters are plain members of it.
    auto& mod = *modControl_;
    int slot = 0;
    for (int id : { S_Mod_Pitch_Range, S_Mod_Volume_Range, S_Mod_Time, S_Mod_Start_Time, S_Mod_Attack_Time,
                    S_Mod_Hold_Time, S_Mod_Decay_Time, S_Mod_Sustain, M_Vibrato })
        mod.params[(size_t) slot++] = &floatParam (id);
    mod.autoModParam = &boolParam (Auto_Mod_Tog);
}

XRDParameterList::~XRDParameterList() = default;

void XRDParameterList::readSettings (const SettingsReader& readSetting)
{
    // The comparison is chosen so that a missing or unknown text falls back to the default:
    // settings that start on are tested against "false", those that start off against "true". The
    // two "Disabled" fields are inverted, so only a stored "false" sets them.
    dialogsOnTop_ = ! is (readSetting ("DlgAlwaysOnTop"), "false");
    animationDisabled_ = is (readSetting ("AnimationEnabled"), "false");
    tooltipsDisabled_ = is (readSetting ("TooltipEnabled"), "false");

    // Skin 2 stands unless a name matches in full, ignoring case: "dark keys" gives 3, any other
    // unlisted text leaves 2.
    keyboardSkin_ = 2;
    const auto skin = readSetting ("KBSkin");
    for (const auto& [name, index] : keyboardSkins)
        if (is (skin, name))
            keyboardSkin_ = index;

    riffNoteDisplayType_ = 1;
    exportHumanise_ = ! is (readSetting ("riffDoesExportHum"), "false");
    exportStringForce_ = ! is (readSetting ("riffDoesExportStrF"), "false");
    autoScroll_ = ! is (readSetting ("riffAutoScroll"), "false");
    dividerLine_ = true;
    const auto display = readSetting ("riffNoteDisp");
    for (int i = 0; i < (int) std::size (noteDisplayTypes); ++i)
        if (is (display, noteDisplayTypes[i]))
            riffNoteDisplayType_ = i;

    // Entry i belongs to key number 4 - i and holds a zero-based channel. With i = 0 the key is
    // "midiGuitarChannel4" and the default 3; a stored "12" becomes 11. A number outside 1..16
    // keeps the default already written.
    for (int i = 0; i < 4; ++i)
    {
        auto& entry = midiOutChannels[i];
        entry = 3 - i;
        const auto text = readSetting ("midiGuitarChannel" + juce::String (4 - i));
        if (text.isEmpty() || text.containsIgnoreCase ("NotFound"))
            continue;
        const int channel = ZnUtility::leadingInteger (text);
        if (channel >= 1 && channel <= 16)
            entry = (int32_t) (channel - 1);
    }

    // Both fields describe the same choice and must change together: "channel" gives true and 0,
    // anything else false and 1.
    exportByChannel_ = is (readSetting ("midiExportMode"), "channel");
    midiExportMode_ = exportByChannel_ ? 0 : 1;
    midiGuitarMode = is (readSetting ("midiGuitarMode"), "true");
    midiOut_ = is (readSetting ("midiOut"), "true");
}

// Walks the rows in id order and takes the next free element of the array for each row's kind. The
// array sizes must equal the number of rows of each kind (115 + 24 + 101 + 114 = 354), because the
// counters are not checked against them.
void XRDParameterList::defineParameters()
{
    const auto& rows = LocalParameterTable::rows();
    size_t nextFloat = 0, nextLog = 0, nextInt = 0, nextBool = 0;
    ZnParam** table = idTable_.data();

    for (int id = 0; id < LocalParameterTable::numRows; ++id)
    {
        const auto& row = rows[(size_t) id];
        ZnParam* param = nullptr;

        if (row.kind == ZnParam::kindFloatLog)
        {
            auto& log = logParams_[nextLog++];
            log.assignParam (row.name, id, row.min, row.max, row.defaultValue, row.tooltip, table);
            log.default_ = row.defaultValue;   // band defaults other than 1000 Hz
            param = &log;
        }
        else
        {
            switch (row.kind)
            {
                case ZnParam::kindFloat: param = &floatParams_[nextFloat++]; break;
                case ZnParam::kindInt:   param = &intParams_[nextInt++]; break;
                // Any kind that is not Float, FloatLog or Int lands here and becomes a switch.
                default:                 param = &boolParams_[nextBool++]; break;
            }
            param->assignParam (row.name, id, row.min, row.max, row.defaultValue, row.tooltip, table,
                                row.resettable);
        }
        param->hostVisible_ = row.hostVisible;

        // These steps need their own row assigned first, since intParam finds the parameter
        // through the id table. The theme is written straight to the parameter, as no value
        // callback is bound yet.
        if (id == R_Theme)
            intParam (R_Theme).setParamValue (1.0f);
        else if (id == Play_Mode)
            rememberedPlayMode_ = (float) intParam (Play_Mode).getValue();
        else if (id == Auto_Legato)
            rememberedAutoLegato_ = (float) intParam (Auto_Legato).getValue();
        else if (id == M_Capo_Logic_Switch)
            capoLogic_ = 1;
    }
}

// Makes one manager per library, each with its folder, file pattern and preset kind. The global
// pattern comes from the product name: "Abc" would give "*.abcstate". Tuning managers follow the
// order of the supported databases, so index i means the same database in both.
void XRDParameterList::makePresetManagers (const ZnAppInfo& info)
{
    const juce::String product (info.getAppName());

    globalPresets_ = std::make_unique<ZnPresetManager> (this, defaultAuthor_, "Presets",
                                                        "*." + product.toLowerCase() + "state", Global, info);
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        tuningPresets_.push_back (std::make_unique<ZnPresetManager> (
            this, defaultAuthor_, "Samples", "*." + juce::String (info.getSupportedDBName (i)), Tune, info));
    fxPresets_[0] = std::make_unique<ZnPresetManager> (this, defaultAuthor_, "FX-Comp", "*.fxcompstate", Compressor, info);
    fxPresets_[1] = std::make_unique<ZnPresetManager> (this, defaultAuthor_, "FX-EQ", "*.fxeqstate", EQ, info);
    fxPresets_[2] = std::make_unique<ZnPresetManager> (this, defaultAuthor_, "FX-Echo", "*.fxechostate", Echo, info);
    fxPresets_[3] = std::make_unique<ZnPresetManager> (this, defaultAuthor_, "FX-Reverb", "*.fxreverbstate", Reverb, info);
    riffPresets_ = std::make_unique<ZnPresetManager> (this, defaultAuthor_, "Riffbox", "*.briff", Riff, info);
}

// Gives the list a complete riff, folder and tab path to start from, before any state is loaded.
// The riff folder is copied from the edited riff, so its path has to be set first.
void XRDParameterList::setUpInstanceState (const ZnAppInfo& info)
{
    sampleEditsSaved_ = true;
    currentPage_ = "main";

    editedRiff_.path = info.getRiffPath() + "/" + "Sun2";
    editedRiff_.name = "Groove n12 100";
    editedRiff_.saved = true;
    editedRiff_.author = "Olvar Sound";
    editedRiff_.category = 0;        // "Rock"
    editedRiff_.measures = 1;
    editedRiff_.timeSignature = 2;   // "4/4"
    editedRiff_.quantize = 2;        // "1/16"
    editedRiff_.tempo = 120;
    editedRiff_.key = 0;             // "C"
    editedRiff_.type = 0;            // "Riff"
    editedRiff_.rating = 0;
    editedRiff_.chord = {};

    setRiffFolder (editedRiff_.path);
    setTabPath (info.getTabPath() + "/" + "Acoustic Bass Tab.gpx");
}

// Runs once every id has its parameter. Names are stored in lower case because findParameterId
// does not convert its argument; if two names differed only in case, the later id would win. The
// callback goes straight to doSetParameter and so does not take the standalone lock of
// setParameter.
void XRDParameterList::bindParameters()
{
    nameToId_.reserve ((size_t) numParameters);
    for (int id = 0; id < numParameters; ++id)
    {
        auto* param = idTable_[(size_t) id];
        jassert (param != nullptr && param->id_ == id);
        nameToId_[param->name_.toLowerCase().toStdString()] = id;
        param->owner_ = this;
        param->valueCallback_ = [this] (int changedId, float value) { doSetParameter (changedId, value); };
    }
}

// The kind is asserted in debug builds only and the cast itself checks nothing, so the caller must
// pass an id of a Float or Log row. The same holds for the two accessors below with their kinds.
ZnParamFloat& XRDParameterList::floatParam (int id) const noexcept
{
    auto* param = getParam (id);
    jassert (param != nullptr && (param->kind_ == ZnParam::kindFloat || param->kind_ == ZnParam::kindFloatLog));
    return *static_cast<ZnParamFloat*> (param);
}

ZnParamInt& XRDParameterList::intParam (int id) const noexcept
{
    auto* param = getParam (id);
    jassert (param != nullptr && param->kind_ == ZnParam::kindInt);
    return *static_cast<ZnParamInt*> (param);
}

ZnParamBool& XRDParameterList::boolParam (int id) const noexcept
{
    auto* param = getParam (id);
    jassert (param != nullptr && param->kind_ == ZnParam::kindBool);
    return *static_cast<ZnParamBool*> (param);
}

int XRDParameterList::offValueOf (int id) noexcept
{
    // The unsigned comparison rejects negative ids too: -1 turns into a huge value and yields 0.
    if (static_cast<unsigned> (id) >= static_cast<unsigned> (numParameters))
        return 0;
    return LocalParameterTable::rows()[(size_t) id].offValue;
}

int XRDParameterList::findParameterId (const juce::String& lowerCaseName) const
{
    const auto found = nameToId_.find (lowerCaseName.toStdString());
    return found != nameToId_.end() ? found->second : -1;
}

// Caches the answer on first use. Relaxed ordering is enough, because threads that race here work
// out the same value and store it twice. A null api_ makes the cast fail and counts as a plug-in.
bool XRDParameterList::isStandalone() noexcept
{
    int known = standalone_.load (std::memory_order_relaxed);
    if (known < 0)
    {
        auto* processor = dynamic_cast<juce::AudioProcessor*> (api_);
        known = processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone ? 1 : 0;
        standalone_.store (known, std::memory_order_relaxed);
    }
    return known == 1;
}

void XRDParameterList::setParameter (int id, float value)
{
    if (isStandalone())
    {
        // The lock is re-entrant, so a setParameter made by the same thread during the dispatch
        // does not block on it.
        const juce::ScopedLock lock (ZnInstrument::instrumentCreateFinishCS_);
        doSetParameter (id, value);
        return;
    }
    doSetParameter (id, value);
}

float XRDParameterList::getParameter (int id)
{
    // The const view selects the other overload; without it this method would call itself
    // endlessly.
    return std::as_const (*this).getParameter (id);
}

float XRDParameterList::getParameter (int id) const
{
    auto* param = getParam (id);
    if (param == nullptr || id == Num_Host_Params)
        return 0.0f;

    switch (param->kind_)
    {
        case ZnParam::kindFloat:
        case ZnParam::kindFloatLog:
        {
            const float v = static_cast<ZnParamFloat*> (param)->getValue();
            // The width is held as a fraction, so a stored 0.75 is reported as 75.
            return id == M_Width ? v * 100.0f : v;
        }
        case ZnParam::kindInt:
            return (float) static_cast<ZnParamInt*> (param)->getValue();
        default:
            // Some switches read -1 while off, so a caller must not take any non-zero value as on.
            return static_cast<ZnParamBool*> (param)->getValue() ? 1.0f : (float) offValueOf (id);
    }
}

float XRDParameterList::convertFromNormValue (int id, float normalised) const
{
    auto* param = getParam (id);
    return param != nullptr ? param->convertFromNormValue (normalised) : 0.0f;
}

void XRDParameterList::resetCapo()
{
    // Skips the whole dispatch when the capo is already at 0.
    if (getParameter (M_Capo) != 0.0f)
        setParameter (M_Capo, 0.0f);
}

// The defaults go through the full dispatch before the riff timing and the rack are set up, and
// the host parameters are published last, when the values are in place. Without a rack its step is
// skipped.
void XRDParameterList::initParams (juce::AudioProcessor& processor)
{
    for (int id = 0; id < numParameters; ++id)
        setParameter (id, idTable_[(size_t) id]->default_);
    prepareRiffTiming();
    if (fxModule_ != nullptr)
        runEffectsWorkExclusive ([this] { fxModule_->reInit (true); });
    publishHostParameters (processor);
}

void XRDParameterList::initParamsThatNeedSR()
{
    jassert (fxModule_ != nullptr);
    if (fxModule_ != nullptr)
        runEffectsWorkExclusive ([this] { fxModule_->reInit (false); });
}

// Opens a host gesture at most once per parameter. The atomic exchange lets one caller through, so
// begin, begin, end, end reaches the host as a single begin and a single end.
void XRDParameterList::beginParameterChangeGesture (int id)
{
    if (static_cast<unsigned> (id) > 330u)
        return;
    auto* param = idTable_[(size_t) id];
    // The adapter is tested first, so a parameter without one never has its gesture flag set.
    if (param->hostParameter_ == nullptr || param->gestureOpen_.exchange (true))
        return;
    param->hostParameter_->beginChangeGesture();
}

void XRDParameterList::endParameterChangeGesture (int id)
{
    if (static_cast<unsigned> (id) > 330u)
        return;
    auto* param = idTable_[(size_t) id];
    // Only the call that finds the flag set reports the end; an end without a begin is dropped.
    if (param->hostParameter_ == nullptr || ! param->gestureOpen_.exchange (false))
        return;
    param->hostParameter_->endChangeGesture();
}
