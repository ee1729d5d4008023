// The plug-in state XML: format, round trip, and what a hostile state may do.
#include "DispatchFixture.h"
#include "HostProcessorFixture.h"
#include "TestSupport.h"
#include "dsp/ZnFxModuleV1.h"
#include "parameters/XRDPresetBinding.h"
#include "foundation/ZnSafeXml.h"
#include "riffbox/RiffTestEngine.h"
#include "riffbox/XRDRiffbox.h"
#include "riffbox/ZnRiffReplacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Parses state text as the processor does (untrusted XML). */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // The result is null when the text does not parse, so callers check it before they hand the
    // element to loadState.
    return znParseUntrustedXml (text);
}

juce::String textOf (XRDParameterList& list)
{
    return list.saveState()->toString();
}

/** Sets every parameter to its default, as initParams does. */
void applyDefaults (XRDParameterList& list)
{
    // Runs through every id, so the list holds known values whatever the fixture left in it. Tests
    // that expect an untouched parameter, such as 0.9 for the master volume, rely on this.
    for (int id = 0; id < ZnParameterList::numParameters; ++id)
        list.setParameter (id, list.getParam (id)->default_);
}

/** A list whose database switches are recorded. */
struct RecordingList : ParameterListFixture
{
    // The defaults go in before the recorder is installed, so the vectors hold only switches asked
    // for afterwards. The recorder captures this, so an instance must stay where it was built.
    RecordingList()
    {
        applyDefaults (*list);
        list->changeDatabase_ = [this] (const juce::String& name, bool removePrevious)
        {
            databases.push_back (name);
            removals.push_back (removePrevious);
        };
    }

    // False means either that the text did not parse or that loadState refused the document. A
    // test that needs to tell the two apart has to call parse itself.
    bool load (const juce::String& text)
    {
        auto xml = parse (text);
        return xml != nullptr && list->loadState (*xml);
    }

    // Both vectors grow together, one entry for each requested switch, so the same index in each
    // describes the same call.
    std::vector<juce::String> databases;
    std::vector<bool> removals;
};

// Wraps child elements in a root that loadState accepts. Both arguments are pasted in as they are,
// so they must already be well-formed XML with special characters escaped. The preset name "p" is
// fixed here, and the test of paths and authors expects it back after a load.
juce::String stateWith (const juce::String& children, const juce::String& rootAttributes = {})
{
    return "<XRD_STATE Name=\"p\" Ver=\"3.5.0\" " + rootAttributes + ">" + children + "</XRD_STATE>";
}

/** Every Float, Log and Int parameter lies within its table range. */
void expectWithinRanges (XRDParameterList& list, const juce::String& context)
{
    // The table rows are indexed by parameter id, so a row and the list's value for the same id
    // belong together.
    const auto& rows = LocalParameterTable::rows();
    for (int id = 0; id < ZnParameterList::numParameters; ++id)
    {
        const auto& row = rows[(size_t) id];
        // Switches are left out because their values are checked as states and not against a
        // range. Num_Host_Params is an id inside the table that gets no range check either; a list
        // at its defaults saves it as 0.
        if (row.kind == ZnParam::kindBool || id == Num_Host_Params)
            continue;
        const float v = list.getParameter (id);
        // Checked on its own so that a NaN or an infinity is reported as such, and not just as a
        // failed comparison with a limit.
        EXPECT_TRUE (std::isfinite (v)) << row.name << " " << context;
        EXPECT_GE (v, row.min) << row.name << " " << context;
        EXPECT_LE (v, row.max) << row.name << " " << context;
    }
}
} // namespace

// Pins the exact layout of a saved state: attribute order, element order, the id numbering and the
// number of parameters. A change to any of these in saveState fails here, even if loadState could
// still read the result.
TEST (PluginState, DocumentLayout)
{
    ParameterListFixture f;
    auto& list = *f.list;
    list.globalPresets_->currentPresetName_ = "Deep & Round";
    list.globalPresets_->currentFolder_ = "/presets/Fingers";
    list.articulationState() = 86;   // "Sus&PM"
    list.positionState() = 5;
    list.setTuningPath ("/t/Tune_Default.QELFg");

    const auto state = list.saveState();
    ASSERT_TRUE (state->hasTagName ("XRD_STATE"));
    EXPECT_EQ (state->getAttributeName (0), "Name");
    EXPECT_EQ (state->getStringAttribute ("Name"), "Deep & Round");
    EXPECT_EQ (state->getAttributeName (1), "Ver");
    EXPECT_EQ (state->getStringAttribute ("Ver"), "3.5.0");
    EXPECT_EQ (state->getNumAttributes(), 2);

    // Collapses each run of equal tags to one entry. Only neighbours are merged, so a Parameter
    // written after DBName would show up as a second "Parameter" and fail the comparison.
    juce::StringArray order;
    for (auto* child : state->getChildIterator())
        if (order.isEmpty() || order[order.size() - 1] != child->getTagName())
            order.add (child->getTagName());
    EXPECT_EQ (order.joinIntoString (","),
               "Articulation,Position,Riff-Path,Riff,Tab-Path,Layer,Control,Parameter,DBName,Tune-Path,PresetDirectory,third_IR");

    EXPECT_EQ (state->getChildByName ("Articulation")->getStringAttribute ("Value"), "Sus&PM");
    // The attribute read above gives the unescaped name. This looks at the raw text, where the
    // ampersand has to appear as an entity for the document to parse again.
    EXPECT_TRUE (state->toString().contains ("Sus&amp;PM"));
    EXPECT_EQ (state->getChildByName ("Position")->getStringAttribute ("Value"), "5");
    EXPECT_EQ (state->getChildByName ("Riff")->getStringAttribute ("Path"), list.editedRiff_.path);
    EXPECT_EQ (state->getChildByName ("Tune-Path")->getStringAttribute ("Value"), "/t/Tune_Default.QELFg");
    EXPECT_EQ (state->getChildByName ("PresetDirectory")->getStringAttribute ("PresetDir"), "/presets/Fingers");
    EXPECT_EQ (state->getChildByName ("third_IR")->toString (juce::XmlElement::TextFormat().withoutHeader()).trim(),
               "<third_IR path=\"\"/>") << "no effects rack, no user response";

    juce::StringArray layers, controls;
    int index = 0;
    for (auto* layer : state->getChildWithTagNameIterator ("Layer"))
        layers.add (layer->getStringAttribute ("ID") + "=" + layer->getStringAttribute ("Value"));
    for (auto* control : state->getChildWithTagNameIterator ("Control"))
        controls.add (control->getStringAttribute ("ID") + "=" + control->getStringAttribute ("Parameter"));
    // The running index proves that parameters are written in id order without gaps: the first
    // element must carry Index 0 and the name of parameter 0, and so on up to 353.
    for (auto* p : state->getChildWithTagNameIterator ("Parameter"))
    {
        EXPECT_EQ (p->getStringAttribute ("Index"), juce::String (index));
        EXPECT_EQ (p->getStringAttribute ("Name"), list.getParam (index)->name_);
        EXPECT_EQ (p->getAttributeName (0), "Name");
        EXPECT_EQ (p->getAttributeName (1), "Value");
        ++index;
    }
    EXPECT_EQ (index, 354);
    // Layer ids count from 1, and a fresh list holds the thresholds 95, 63 and 31. The loader
    // tests expect the same three when a state has no Layer elements.
    EXPECT_EQ (layers.joinIntoString (" "), "1=95 2=63 3=31");
    // A Control ID is the slot number plus one. Slot 11 holds M_Master_Vol and so is written as
    // 12. Unbound slots are left out.
    EXPECT_EQ (controls.joinIntoString (","),
               "4=M-Pitch Bend,6=M-Vibrato,7=M-FA Gain,12=M-Master Vol,15=M-Pan,69=Hold Pedal Tog");

    // Saves the same list a second time and compares the whole text, so a save that altered the
    // list or depended on an earlier save would show.
    EXPECT_EQ (textOf (list), state->toString()) << "saving changes nothing";
}

TEST (PluginState, ValueTexts)
{
    // Values are written with at most six significant digits and no trailing zeros: 1234.5678
    // becomes 1234.57, and 1000000 switches to the exponent form 1e+06. States therefore carry
    // rounded values, which the round trips below have to allow for.
    struct Case { float value; const char* text; };
    const Case cases[] = { { 0.9f, "0.9" }, { -18.0f, "-18" }, { 20000.0f, "20000" }, { 1234.5678f, "1234.57" },
                           { 1000000.0f, "1e+06" }, { 0.0f, "0" }, { -1.0f, "-1" }, { 0.0001f, "0.0001" } };
    for (const auto& c : cases)
        EXPECT_EQ (XRDParameterList::valueText (c.value), c.text) << c.value;

    ParameterListFixture f;
    applyDefaults (*f.list);
    f.list->setParameter (M_Width, 37.5f);
    const auto state = f.list->saveState();
    for (auto* p : state->getChildWithTagNameIterator ("Parameter"))
    {
        const int id = p->getStringAttribute ("Index").getIntValue();
        const auto value = p->getStringAttribute ("Value");
        // Ids without a fixed expectation give nullptr and are passed over. The others pin how
        // special values appear in the file; the width, for example, is set to 37.5 and must be
        // written as 37.5, not as a fraction.
        const char* expected = id == M_Width ? "37.5"             // the width as its percentage
                             : id == Num_Host_Params ? "0"
                             : id == FX_Bypassed ? "1"
                             : id == M_Acc_Toggle ? "0" : nullptr;
        if (expected != nullptr)
        {
            EXPECT_EQ (value, expected) << id;
        }
    }
}

// Sets parameters through the host side of one processor, saves, loads into a second one and
// compares both the text and the normalised values the host sees.
TEST (PluginState, RoundTripThroughTheHostParameters)
{
    HostProcessorFixture first;
    // A spread over every host parameter: different normalised values,
    // through the host side as a host's automation would set them.
    const auto& params = first.getParameters();
    // Switches alternate between off at even and on at odd positions. Other parameters step by
    // 0.137 and wrap below 1: position 0 gets 0.137, and position 7 gets 1.096, which wraps to
    // 0.096. Neighbours thus differ, and a value restored to the wrong parameter is noticed.
    for (int i = 0; i < params.size(); ++i)
    {
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (params[i]) != nullptr;
        float value = isSwitch ? (float) (i % 2) : std::fmod (0.137f * (float) (i + 1), 1.0f);
        // The normalised value is worked out for exactly 232 ms in a range that starts at 150 and
        // spans 350, about 0.2343. A value between two milliseconds would be rounded when stored
        // and come back further off than the tolerance below.
        if (params[i]->getName (100) == "S-Mod Time")
            value = (232.0f - 150.0f) / 350.0f;   // stored in whole milliseconds
        params[i]->setValueNotifyingHost (value);
    }
    // The loop above cannot reach this parameter, so it is set on the list directly. Its six
    // digits fit the saved text without loss.
    first.list().setParameter (FX_Comp_CFReleaseTime, 123.456f);   // not a host parameter
    // Adds a binding to a slot that is otherwise free. Slot 11, which is not touched, is checked
    // later to show that existing bindings travel as well.
    first.list().controllerMap_[20] = M_Mic_2_Vol;
    first.list().positionState() = 9;

    const auto saved = textOf (first.list());
    HostProcessorFixture second;
    auto xml = parse (saved);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (second.list().loadState (*xml));

    // Comparing the text covers everything that is saved, such as the position and the controller
    // map, and not just the parameters.
    EXPECT_EQ (textOf (second.list()), saved);
    const auto& restored = second.getParameters();
    ASSERT_EQ (restored.size(), params.size());
    // A tolerance is used because the value went through rounded text and was converted between
    // its real and its normalised form.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_NEAR (restored[i]->getValue(), params[i]->getValue(), 1e-6f) << params[i]->getName (100);
    EXPECT_EQ (second.list().controllerMap_[20].load(), M_Mic_2_Vol);
    EXPECT_EQ (second.list().controllerMap_[11].load(), M_Master_Vol);
    EXPECT_NEAR (second.list().getParameter (FX_Comp_CFReleaseTime), 123.456f, 1e-3f);
}

// The same round trip through a file on disk, which adds the writer and the file parser to the
// path. The temporary folder is declared first so that it outlives everything that uses the file.
TEST (PluginState, RoundTripThroughAStateFile)
{
    ScopedTempDir temp;
    ParameterListFixture first;
    applyDefaults (*first.list);
    first.list->setParameter (M_Master_Vol, 1.37f);
    first.list->setParameter (FX_EQ_Freq3, 4321.5f);
    first.list->setParameter (M_Capo, 4.0f);
    // Position 6 lies above the capo at 4, so the limit that loadState applies after the
    // parameters leaves it alone.
    first.list->positionState() = 6;
    first.list->articulationState() = 86;   // "Sus&PM", escaped in the file
    const auto file = temp.get().getChildFile ("mine.qelstate");
    ASSERT_TRUE (first.list->saveState()->writeTo (file));

    ParameterListFixture second;
    applyDefaults (*second.list);
    auto xml = znParseUntrustedXmlFile (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (second.list->loadState (*xml));
    EXPECT_EQ (textOf (*second.list), textOf (*first.list));
}

// The root tag must match exactly, including its case, although child tags are accepted in any
// case. Two of the documents carry a valid master volume, so unchanged text proves that the
// children were not applied.
TEST (PluginState, ForeignRootIsRefusedAndChangesNothing)
{
    RecordingList f;
    f.list->setParameter (M_Master_Vol, 1.25f);
    const auto before = textOf (*f.list);
    for (const char* text : { "<Riff Name=\"x\"><Parameter Name=\"M-Master Vol\" Value=\"0.1\"/></Riff>",
                              "<xrd_state><Parameter Name=\"M-Master Vol\" Value=\"0.1\"/></xrd_state>",
                              "<Preset/>" })
    {
        EXPECT_FALSE (f.load (text)) << text;
        EXPECT_EQ (textOf (*f.list), before) << text;
    }
    // The refusal has to come before the database step; otherwise a foreign document could still
    // trigger a reload of the samples.
    EXPECT_TRUE (f.databases.empty());
}

// Each row loads one small document into a list at its defaults. Names match in any case and the
// Index attribute is ignored, which is why the first row reaches M_Master_Vol despite its Index of
// 200.
TEST (PluginState, ParameterValuesAreMatchedByNameAndClamped)
{
    struct Case
    {
        const char* element;
        int id;
        float expected;
    };
    // Out-of-range numbers are clamped, so 7 becomes 2. Integer parameters drop the fraction, so
    // 2.9 becomes 2, and 40.7 ends at the limit 11. Text that gives no finite number is skipped
    // and leaves the default 0.9, while a missing Value counts as 0. When an element is repeated,
    // the last one wins.
    const Case cases[] = {
        { "<Parameter Name=\"m-master vol\" Value=\"1.5\" Index=\"200\"/>", M_Master_Vol, 1.5f },
        { "<Parameter Name=\"M-Master Vol\" Value=\"7\"/>", M_Master_Vol, 2.0f },          // above the range
        { "<Parameter Name=\"M-Pan\" Value=\"-1e30\"/>", M_Pan, -100.0f },
        { "<Parameter Name=\"M-Width\" Value=\"250\"/>", M_Width, 100.0f },                  // percentage range
        { "<Parameter Name=\"M-Width\" Value=\"0\"/>", M_Width, 1.0f },
        { "<Parameter Name=\"FX-EQ-Freq1\" Value=\"5\"/>", FX_EQ_Freq1, 20.0f },
        { "<Parameter Name=\"M-Capo\" Value=\"40.7\"/>", M_Capo, 11.0f },
        { "<Parameter Name=\"M-Capo\" Value=\"2.9\"/>", M_Capo, 2.0f },                      // integer part
        { "<Parameter Name=\"M-Master Vol\" Value=\"nan\"/>", M_Master_Vol, 0.9f },          // skipped
        { "<Parameter Name=\"M-Master Vol\" Value=\"1e400\"/>", M_Master_Vol, 0.9f },        // skipped
        { "<Parameter Name=\"M-Master Vol\"/>", M_Master_Vol, 0.0f },                        // missing reads 0
        { "<Parameter Name=\"M-Master Vol\" Value=\"  1.25xyz\"/>", M_Master_Vol, 1.25f },
        { "<Parameter Name=\"M-Fret Sound\"/>", M_Fret_Sound, 0.0f },                        // switch off
        { "<Parameter Name=\"M-Acc Toggle\" Value=\"1e30\"/>", M_Acc_Toggle, 1.0f },         // never clamped
        { "<Parameter Name=\"FX-Bypassed\" Value=\"0.5\"/>", FX_Bypassed, -1.0f },
        { "<Parameter Name=\"No Such Thing\" Value=\"1\"/>", M_Master_Vol, 0.9f },
        { "<Parameter Name=\"M-Master Vol\" Value=\"0.2\"/><PARAMETER Name=\"M-Master Vol\" Value=\"0.4\"/>",
          M_Master_Vol, 0.4f },
    };
    for (const auto& c : cases)
    {
        // A new list for each row, so that a skipped value can be told from one left behind by the
        // row before.
        RecordingList f;
        ASSERT_TRUE (f.load (stateWith (c.element))) << c.element;
        EXPECT_FLOAT_EQ (f.list->getParameter (c.id), c.expected) << c.element;
    }
}

// Bindings and layer thresholds behave differently when a state leaves them out: the controller
// map is emptied, while the layers in these rows stay at 95, 63 and 31.
TEST (PluginState, ControllerMapAndLayersFromTheState)
{
    struct Case
    {
        const char* what;
        const char* children;
        std::vector<std::pair<int, int>> bound;   // slot, id; all others unbound
        std::vector<int> layers;
    };
    // IDs count from 1, so 1 and 132 are the first and last slots, 0 and 131. The name must match
    // exactly and its id must not exceed 330, which is why "R-Play Toggle" stays unbound. The row
    // with -2147483648 matters because subtracting 1 from it before the range check would overflow
    // an int.
    const Case cases[] = {
        { "no Control elements empties the map", "", {}, { 95, 63, 31 } },
        { "first and last slot", "<Control ID=\"1\" Parameter=\"M-Pan\"/><Control ID=\"132\" Parameter=\"M-Capo\"/>",
          { { 0, M_Pan }, { 131, M_Capo } }, { 95, 63, 31 } },
        { "ids outside 1..132 are skipped",
          "<Control ID=\"0\" Parameter=\"M-Pan\"/><Control ID=\"133\" Parameter=\"M-Pan\"/>"
          "<Control ID=\"-5\" Parameter=\"M-Pan\"/><Control Parameter=\"M-Pan\"/>"
          "<Control ID=\"99999999999\" Parameter=\"M-Pan\"/>",
          {}, { 95, 63, 31 } },
        { "names are exact and at most id 330",
          "<Control ID=\"4\" Parameter=\"m-pitch bend\"/><Control ID=\"5\" Parameter=\"R-Play Toggle\"/>"
          "<Control ID=\"6\" Parameter=\"M-Release Time\"/>",
          { { 5, M_Release_Time } }, { 95, 63, 31 } },
        { "one slot twice keeps the later, one parameter twice binds both",
          "<control ID=\"12\" Parameter=\"M-Pan\"/><Control ID=\"12\" Parameter=\"M-Vibrato\"/>"
          "<Control ID=\"30\" Parameter=\"M-Vibrato\"/>",
          { { 11, M_Vibrato }, { 29, M_Vibrato } }, { 95, 63, 31 } },
        { "layers by id, bad ids skipped",
          "<Layer ID=\"2\" Value=\"70\"/><Layer ID=\"0\" Value=\"1\"/><Layer ID=\"4\" Value=\"1\"/>"
          "<Layer ID=\"-1\" Value=\"1\"/><Layer Value=\"1\"/><LAYER ID=\"3\" Value=\"12abc\"/>"
          "<Layer ID=\"-2147483648\" Value=\"1\"/><Layer ID=\"-99999999999\" Value=\"1\"/>"
          "<Control ID=\"-2147483648\" Parameter=\"M-Pan\"/>",
          {}, { 95, 70, 12 } },
    };
    for (const auto& c : cases)
    {
        RecordingList f;
        // A learn is left pending before the load, so that the check below can show that replacing
        // the whole map does not cancel it.
        f.list->learnTarget_ = M_DI_Vol;
        ASSERT_TRUE (f.load (stateWith (c.children))) << c.what;
        for (int slot = 0; slot < ZnParameterList::numControllerSlots; ++slot)
        {
            // Slots that the row does not name must be unbound, which is -1. Checking every slot
            // also catches a binding that landed in the wrong place.
            int expected = -1;
            for (const auto& [s, id] : c.bound)
                if (s == slot)
                    expected = id;
            EXPECT_EQ (f.list->controllerMap_[(size_t) slot].load(), expected) << c.what << " slot " << slot;
        }
        EXPECT_EQ (f.list->learnTarget_.load(), M_DI_Vol) << "a load leaves a pending learn alone";
        // Copied into a vector so that it compares directly with the expected list, and a failure
        // prints both.
        const auto thresholds = f.instrument.getLayerThresholds();
        EXPECT_EQ (std::vector<int> (thresholds.begin(), thresholds.end()), c.layers) << c.what;
    }
}

// Position comes before the Parameter elements in the document, yet its limits depend on the capo
// and the capo logic switch. The limit must therefore be applied once the parameters are in;
// applied earlier, it would use the capo from before the load.
TEST (PluginState, PositionIsLimitedAfterTheParameters)
{
    struct Case
    {
        const char* what;
        int capoBefore;
        const char* children;
        int expected;
    };
    // The lower limit is the document's capo, so 0 with capo 3 becomes 3. The upper limit depends
    // on the switch: 25 becomes 18 with capo logic on and 13 with it off. The first two rows
    // differ only in the capo before the load and must give the same result.
    const Case cases[] = {
        { "saved with capo 3 into capo 0", 0,
          "<Position Value=\"5\"/><Parameter Name=\"M-Capo\" Value=\"3\"/>", 5 },
        { "saved with capo 3 into capo 3", 3,
          "<Position Value=\"5\"/><Parameter Name=\"M-Capo\" Value=\"3\"/>", 5 },
        { "above the top with capo logic on", 0, "<Position Value=\"25\"/>", 18 },
        { "above the top with capo logic off", 0,
          "<Position Value=\"25\"/><Parameter Name=\"M-Capo Logic Switch\" Value=\"0\"/>", 13 },
        { "below the document's capo", 0, "<Position Value=\"0\"/><Parameter Name=\"M-Capo\" Value=\"3\"/>", 3 },
        { "negative", 0, "<Position Value=\"-40\"/>", 0 },
        { "no number", 0, "<Position Value=\"high\"/>", 0 },
    };
    for (const auto& c : cases)
    {
        RecordingList f;
        f.list->setParameter (M_Capo, (float) c.capoBefore);
        // None of the rows expects 7, so a load that ignored the Position element would fail in
        // each of them.
        f.list->positionState() = 7;
        ASSERT_TRUE (f.load (stateWith (c.children))) << c.what;
        EXPECT_EQ (f.list->positionState().load(), c.expected) << c.what;
    }

    RecordingList none;
    none.list->positionState() = 7;
    ASSERT_TRUE (none.load (stateWith ("")));
    EXPECT_EQ (none.list->positionState().load(), 7) << "no Position element keeps the position";
}

// A name from the document is used only if it is on the supported list, compared exactly.
// Otherwise the current database is asked for again, or the default when the current one is
// "unnamed".
TEST (PluginState, DatabaseNameOnlyFromTheSupportedList)
{
    struct Case
    {
        const char* what;
        const char* children;
        std::string current;
        const char* asked;
    };
    const Case cases[] = {
        { "supported name", "<DBName Value=\"QELFg\"/>", "unnamed", "QELFg" },
        { "missing keeps the current", "", "QELFg", "QELFg" },
        { "empty keeps the current", "<DBName Value=\"\"/>", "QELFg", "QELFg" },
        { "a path is refused", "<DBName Value=\"../../etc/passwd\"/>", "QELFg", "QELFg" },
        { "other case is refused", "<DBName Value=\"qelfg\"/>", "QELFg", "QELFg" },
        { "nothing loaded gives the default", "<DBName Value=\"Other\"/>", "unnamed", "QELFg" },
        { "the later name counts", "<DBName Value=\"x\"/><DBName Value=\"QELFg\"/>", "unnamed", "QELFg" },
    };
    for (const auto& c : cases)
    {
        RecordingList f;
        f.instrument.setDbName (c.current);
        ASSERT_TRUE (f.load (stateWith (c.children))) << c.what;
        // One load asks for exactly one switch, even when the name is refused or given twice. The
        // assertion also protects the index access that follows.
        ASSERT_EQ (f.databases.size(), 1u) << c.what;
        EXPECT_EQ (f.databases[0], c.asked) << c.what;
        EXPECT_FALSE (f.removals[0]) << "before the first prepare the previous database is not removed";
    }

    RecordingList prepared;
    // Marks the list as prepared. From then on a load asks for the previous database to be
    // removed, which the rows above must not do.
    prepared.list->preparedState_ = 1;
    ASSERT_TRUE (prepared.load (stateWith ("<DBName Value=\"QELFg\"/>")));
    EXPECT_TRUE (prepared.removals.at (0));
}

// Runs several loads on one list, and later steps depend on what earlier ones left behind, so
// their order matters.
TEST (PluginState, PathsArticulationAndAuthors)
{
    ScopedTempDir temp;
    const auto tune = temp.get().getChildFile ("Tune_Mine.QELFg");
    // The tuning file has to exist for its path to be taken. The content plays no part in what is
    // checked here.
    ASSERT_TRUE (tune.replaceWithText ("x"));
    const auto folder = temp.path();

    RecordingList f;
    juce::StringArray tabsAsked;
    // Stands in for the score loader: it records each path it is asked for and accepts only names
    // ending in .gp5. That lets the test see both the requests and how a refusal is handled.
    f.list->loadTabFile_ = [&] (const juce::String& path)
    {
        tabsAsked.add (path);
        return path.endsWith (".gp5");
    };
    const auto oldTune = f.list->tuningPath();
    const auto oldRiffFolder = f.list->riffFolder();
    const auto oldTab = f.list->tabPath();
    // Sets an author that the state does not mention, so the reset to each preset's default author
    // is visible after the first load.
    f.list->riffPresets_->author_ = "someone";
    f.list->fxPresets_[1]->author_ = "someone";

    // Paths naming nothing keep the old values; a folder is no tuning file.
    f.list->articulationState() = 86;
    // Each path here is one the loader must turn down: a folder for the tuning file, a missing
    // riff folder, a score the stub refuses and a relative riff path. The riff name is taken even
    // though its path is not.
    ASSERT_TRUE (f.load (stateWith ("<Articulation Value=\"sus\"/><Tune-Path Value=\"" + folder + "\"/>"
                                    "<Riff-Path Value=\"/no/such/folder\"/><Tab-Path Value=\"/x/song.gpx\"/>"
                                    "<Riff Path=\"relative/dir\" Name=\"Mine\"/>")));
    EXPECT_EQ (f.list->tuningPath(), oldTune);
    EXPECT_EQ (f.list->riffFolder(), oldRiffFolder);
    EXPECT_EQ (f.list->tabPath(), oldTab);
    EXPECT_EQ (f.list->editedRiff_.name, "Mine");
    EXPECT_NE (f.list->editedRiff_.path, "relative/dir");
    EXPECT_EQ (f.list->articulationState().load(), 86) << "articulation names are compared with their case";
    EXPECT_EQ (f.list->riffPresets_->author_, f.list->riffPresets_->defaultAuthor_);
    EXPECT_EQ (f.list->fxPresets_[1]->author_, f.list->fxPresets_[1]->defaultAuthor_);

    // The same elements with usable paths. The tag ARTICULATION is accepted in any case, but its
    // value "Slap" must match exactly, unlike "sus" above. The Author attribute on the root now
    // reaches the riff presets.
    ASSERT_TRUE (f.load (stateWith ("<ARTICULATION Value=\"Slap\"/><Tune-Path Value=\"" + tune.getFullPathName() + "\"/>"
                                    "<Riff-Path Value=\"" + folder + "\"/><Tab-Path Value=\"/x/song.gp5\"/>"
                                    "<Riff Path=\"" + folder + "\" Name=\"Mine\"/>",
                                    "Author=\"Ann\"")));
    EXPECT_EQ (f.list->tuningPath(), tune.getFullPathName());
    EXPECT_EQ (f.list->riffFolder(), folder);
    EXPECT_EQ (f.list->tabPath(), "/x/song.gp5");
    EXPECT_EQ (f.list->editedRiff_.path, folder);
    EXPECT_EQ (f.list->articulationState().load(), 90);
    EXPECT_EQ (f.list->riffPresets_->author_, "Ann");
    EXPECT_EQ (f.list->globalPresets_->currentPresetName_, "p");
    // Two loads so far, one request each, and the refused path was not tried again.
    EXPECT_EQ (tabsAsked, juce::StringArray ({ "/x/song.gpx", "/x/song.gp5" }));

    // Of many "Tab-Path" elements only the last (tag case ignored) is asked
    // for, once; when it does not load, the state brings no score at all.
    // Of many "Riff" elements only the last replaces the edited riff.
    struct ManyScores
    {
        const char* what;
        const char* last;
        const char* tabAfter;
    };
    // The rows share one list and must stay in this order. The second row's score is refused, so
    // the path expected after it is the one the first row loaded.
    const ManyScores rows[] = {
        { "the last loads", "/x/last.gp5", "/x/last.gp5" },
        { "the last fails, earlier ones would load", "/x/last.gpx", "/x/last.gp5" },
    };
    for (const auto& row : rows)
    {
        tabsAsked.clear();
        // Riffs the same way: each replaced the one before, so only the last is read.
        const auto many = juce::String::repeatedString ("<Tab-Path Value=\"/x/many.gp5\"/><Riff Name=\"many\"/>"
                                                        "<Layer ID=\"1\" Value=\"95\"/>", 2000);
        const auto replacements = [&]
        {
            // The count is read under the replacement lock, as it is shared data and not a member
            // of this test's list.
            const std::lock_guard<std::recursive_mutex> lock (ZnRiffReplacement::lock());
            return ZnRiffReplacement::count (&f.list->editedRiff_);
        };
        const auto replacedBefore = replacements();
        ASSERT_TRUE (f.load (stateWith (many + "<TAB-PATH Value=\"" + juce::String (row.last) + "\"/><RIFF Name=\"last\"/>"
                                        "<Articulation Value=\"PM\"/>")))
            << row.what;
        EXPECT_EQ (tabsAsked, juce::StringArray (row.last)) << row.what;
        // The difference is what counts, since earlier loads have already raised the number for
        // this riff.
        EXPECT_EQ (replacements() - replacedBefore, 1u) << row.what;
        EXPECT_EQ (f.list->editedRiff_.name, "last") << row.what;
        EXPECT_EQ (f.list->tabPath(), row.tabAfter) << row.what;
        EXPECT_EQ (f.list->articulationState().load(), 85) << row.what << ": the elements after it are read";
    }
}

// The state has no Parameter elements, so the delay sync can only have been turned on by the load
// itself.
TEST (PluginState, LoadingTurnsDelaySyncOnAndClearsTheLoadingFlag)
{
    RecordingList f;
    f.list->setParameter (FX_Delay_BPMSync, 0.0f);
    bool loadingSeen = false;
    // Replaces the recorder, so no switch is recorded here. The callback runs in the middle of
    // loadState, which makes it a place to observe that the flag is set during a load.
    f.list->changeDatabase_ = [&] (const juce::String&, bool) { loadingSeen = f.list->loading_.load(); };
    ASSERT_TRUE (f.load (stateWith ("")));
    EXPECT_EQ (f.list->getParameter (FX_Delay_BPMSync), 1.0f);
    EXPECT_TRUE (loadingSeen);
    EXPECT_FALSE (f.list->loading_.load());
}

// Damages a valid state in 400 random ways and checks after each load that the list still keeps
// its rules. Whether a document is accepted does not matter, only what it leaves behind.
TEST (PluginState, FuzzedStatesNeverBreakTheList)
{
    ParameterListFixture source;
    source.list->setParameter (M_Master_Vol, 1.2f);
    const auto valid = textOf (*source.list);
    const juce::StringArray hostile { "", "-1", "0", "133", "99999999999999999999", "nan", "inf", "-inf", "1e400",
                                      "-1e400", "abc", "0x10", "  12junk", "M-Pan", "../../x", juce::String::repeatedString ("9", 5000) };
    const juce::StringArray tags { "Parameter", "Control", "Layer", "Position", "DBName", "Articulation",
                                   "Riff", "Tab-Path", "Tune-Path", "Riff-Path", "XRD_STATE", "Note" };

    // The fixed seed makes every run produce the same documents, so the round number in a failure
    // message is enough to find the case again.
    juce::Random random (20261213);
    // One list is kept for all rounds, so damage can build up from one load to the next.
    RecordingList f;
    for (int round = 0; round < 400; ++round)
    {
        auto xml = parse (valid);
        ASSERT_NE (xml, nullptr);
        const int edits = 1 + random.nextInt (8);
        for (int e = 0; e < edits; ++e)
        {
            // Counted anew for each edit because an earlier one may have removed or added a child.
            // With none left there is nothing to pick, and nextInt needs a limit above zero.
            const int n = xml->getNumChildElements();
            if (n == 0)
                break;
            auto* child = xml->getChildElement (random.nextInt (n));
            switch (random.nextInt (5))
            {
                case 0:
                    if (child->getNumAttributes() > 0)
                        child->setAttribute (child->getAttributeName (random.nextInt (child->getNumAttributes())),
                                             hostile[random.nextInt (hostile.size())]);
                    break;
                case 1: xml->removeChildElement (child, true); break;
                // The tree takes ownership of the copy and appends it at the end, which yields
                // repeated and out-of-order elements.
                case 2: xml->addChildElement (new juce::XmlElement (*child)); break;
                case 3: child->setTagName (tags[random.nextInt (tags.size())]); break;
                default:
                    child->setAttribute ("ID", hostile[random.nextInt (hostile.size())]);
                    child->setAttribute ("Value", hostile[random.nextInt (hostile.size())]);
                    break;
            }
        }

        // Also cut the text short or flip a byte; text that no longer parses
        // never reaches the loader.
        auto text = xml->toString();
        // A quarter of the rounds cut the text at a random length. A quarter of the rest, 3 in 16
        // overall, replace one character, and the remaining 9 in 16 keep the edited tree as it is.
        if (random.nextInt (4) == 0)
            text = text.substring (0, random.nextInt (text.length()));
        else if (random.nextInt (4) == 0)
        {
            const int at = random.nextInt (text.length());
            // Adding 0 to 94 to 32 gives a printable ASCII character from 32 to 126, which can
            // also be a quote or an angle bracket and so break the markup.
            text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)))
                 + text.substring (at + 1);
        }

        // The result is ignored on purpose, as text that does not parse and a root that was
        // renamed or damaged are expected outcomes. The checks below must hold either way.
        f.load (text);
        const auto context = "round " + juce::String (round);
        for (int slot = 0; slot < ZnParameterList::numControllerSlots; ++slot)
        {
            const int id = f.list->controllerMap_[(size_t) slot].load();
            // A slot is either unbound, -1, or bound to an id up to 330, the same limit the
            // controller map test uses.
            ASSERT_TRUE (id >= -1 && id <= 330) << context;
        }
        expectWithinRanges (*f.list, context);
        for (const auto& name : f.databases)
            ASSERT_EQ (name, "QELFg") << context;
        // The flag must be down after every outcome, including a refused document, or the list
        // would look as if it were still loading.
        ASSERT_FALSE (f.list->loading_.load());
    }
    int parameters = 0;
    const auto after = f.list->saveState();
    for (auto* p : after->getChildWithTagNameIterator ("Parameter"))
        parameters += p != nullptr ? 1 : 0;
    EXPECT_EQ (parameters, 354) << "the list still saves a whole state";
}

namespace
{
/** An engine root whose clock list turns a removed clock off, as the real one does. */
struct StoppingInstrument : NullInstrument
{
    // Records the clock and turns it off, so the test can see that the player was stopped through
    // the engine root and how often.
    void removeClock (ZnClock* clock) override
    {
        removed.push_back (clock);
        clock->turnOff();
    }
    std::vector<ZnClock*> removed;
};
} // namespace

// A load replaces the edited riff while the player holds a pointer to it, so a running player has
// to be stopped first and must still point to the same object afterwards.
TEST (PluginState, LoadStopsTheRiffPlayerAndHandsItTheLoadedRiff)
{
    NullExtApi api;
    StoppingInstrument instrument;
    XRDParameterList list (&api, &instrument, nullptr, [] (const juce::String&) { return juce::String ("KeyNotFound"); },
                           LocalAppInfo::getInstance());
    RiffTestEngine engine;
    const int openStrings[ZnRiffbox::numStrings] { 40, 45, 50, 55 };
    XRDRiffbox player { engine, openStrings };
    list.riffPlayer_ = &player;
    player.setEditedRiff (&list.editedRiff_);
    double increment = 1.0;
    player.turnOn (30.0, 1.0, &increment, 0.0, true, false, false);
    // Without a running player the later checks would pass without showing anything, so the test
    // stops here if turnOn did not take effect.
    ASSERT_TRUE (player.isPlaying());

    const juce::String state = stateWith ("<Riff Name=\"Loaded\" Tempo=\"90\" Path=\"/no/such/folder\"/>");
    auto xml = parse (state);
    ASSERT_TRUE (list.loadState (*xml));
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (instrument.removed, std::vector<ZnClock*> { &player });
    // The loaded riff is written into the existing object. The address stays the same, and the
    // player sees the new name and tempo without being given another pointer.
    EXPECT_EQ (player.getEditedRiff(), &list.editedRiff_);
    EXPECT_EQ (list.editedRiff_.name, "Loaded");
    EXPECT_EQ (list.editedRiff_.tempo, 90);

    // The player is already stopped, so the second load must leave the clock list alone and the
    // count stays at 1.
    ASSERT_TRUE (list.loadState (*xml));
    EXPECT_EQ (instrument.removed.size(), 1u) << "a stopped player is not taken out again";
}

namespace
{
/** A list on a real engine root with its effects rack, as the processor
    starts them, and what each costly preparation has cost so far. */
struct RackedList : DispatchFixture
{
    // The parameters are set first and the rack is initialised from them afterwards. Whatever
    // preparation this costs has happened before a test takes its first count.
    RackedList()
    {
        dispatchDefaults();
        rack.reInit (true);
    }

    // Declared in the derived struct, so it is built after the fixture's instrument and list,
    // which it points to, and is destroyed before them.
    ZnFxModuleV1 rack { &instrument, list.get() };
};

/** n "Parameter" elements of name, alternating first and second (second last). */
juce::String alternating (const juce::String& name, float first, float second, int n)
{
    juce::String children;
    // The choice counts from the end: the last element has n - i = 1, which is odd and selects
    // second. With n = 2000 the first element gets first, so the values change at every step.
    for (int i = 0; i < n; ++i)
        children << "<Parameter Name=\"" << name << "\" Value=\"" << ((n - i) % 2 == 0 ? first : second) << "\"/>";
    return children;
}
} // namespace

// A restore (a host's state, a global preset, an effect preset) leaves the
// value of the last element and prepares each effect, and the voices, at
// most once, however often the document repeats an element.
TEST (PluginState, ARestorePreparesEachEffectAtMostOnceWhateverItRepeats)
{
    struct Row
    {
        const char* name;
        int id;
        float first, second;
        PresetType preset;   // the effect preset that carries it, or Global
        // Reads a running total from the effect or the engine. Only the difference between two
        // readings is meaningful.
        std::function<int (RackedList&)> preparations;
        std::function<bool (RackedList&)> holdsSecond;
    };
    // In each row the second value differs from the first, so holding it proves that the last
    // element won. For the voices, two recorded suspend calls count as one preparation, hence the
    // division by 2.
    const Row rows[] = {
        { "FX-Reverb-IRType", FX_Reverb_IRType, 3.0f, 2.0f, Reverb,
          [] (RackedList& f) { return f.rack.reverb.getPreparationCount(); },
          [] (RackedList& f) { return f.rack.reverb.getIRType() == 2; } },
        { "Max Voices", Max_Voices, 96.0f, 48.0f, Global,
          [] (RackedList& f) { return (int) f.api.suspends.size() / 2; },
          [] (RackedList& f) { return f.instrument.audioModule.voiceCount == 48; } },
        { "FX-Comp-SoftKnee", FX_Comp_SoftKnee, -1.0f, 1.0f, Compressor,
          [] (RackedList& f) { return f.rack.compressor.getTablesPosted(); },
          [] (RackedList& f) { return f.rack.compressor.isSoftKnee(); } },
        { "FX-Delay-Grid", FX_Delay_Grid, 7.0f, 9.0f, Echo,
          [] (RackedList& f) { return f.rack.delay.getLinePreparationCount(); },
          [] (RackedList& f) { return f.rack.delay.instance (0).getGrid() == 9; } },
    };
    const ScopedTempDir dir;
    for (const auto& row : rows)
    {
        const auto children = alternating (row.name, row.first, row.second, 2000);
        // Checks the result in three places: the value in the list, the state of the effect itself
        // and the number of preparations since before. At most one is allowed, so a restore that
        // needs none also passes. The final drain must find nothing, as deferred work left over
        // would mean a later preparation.
        const auto check = [&row] (RackedList& f, int before, const char* through)
        {
            EXPECT_EQ (f.get (row.id), row.second) << row.name << " through " << through;
            EXPECT_TRUE (row.holdsSecond (f)) << row.name << " through " << through;
            EXPECT_LE (row.preparations (f) - before, 1) << row.name << " through " << through;
            EXPECT_EQ (f.list->drainDeferredChanges(), 0) << row.name << " through " << through;
        };
        {
            // Each way of loading gets its own list and rack, so that a value already restored by
            // one cannot hide a failure in the next.
            RackedList f;
            const int before = row.preparations (f);
            auto xml = parse (stateWith (children));
            ASSERT_NE (xml, nullptr);
            ASSERT_TRUE (f.list->loadState (*xml));
            check (f, before, "a host's state");
        }
        {
            RackedList f;
            const auto file = dir.get().getChildFile ("Repeats.qelstate");
            ASSERT_TRUE (file.replaceWithText (stateWith (children)));
            // Taken just before the load, so the cost of setting up the rack is not counted.
            const int before = row.preparations (f);
            ASSERT_TRUE (XRDPresetBinding::loadGlobalPreset (*f.list->globalPresets_, file.getFullPathName()));
            check (f, before, "a global preset");
        }
        // Max Voices belongs to no effect preset, so its row goes through the first two ways only.
        if (row.preset != Global)
        {
            RackedList f;
            ZnPreset::Range range {};
            // Supplies the root tag that a preset of this type must have. The document is then
            // built with it, so the test does not repeat the tag names.
            ASSERT_TRUE (ZnPreset::rangeOf (row.preset, range));
            const auto file = dir.get().getChildFile ("Repeats.fxstate");
            ASSERT_TRUE (file.replaceWithText ("<" + juce::String (range.rootName) + ">" + children + "</"
                                               + juce::String (range.rootName) + ">"));
            const int before = row.preparations (f);
            ASSERT_TRUE (XRDPresetBinding::loadFXPreset (*f.list, file.getFullPathName(), row.preset));
            check (f, before, "an effect preset");
        }
    }
}
