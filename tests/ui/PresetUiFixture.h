#pragma once

// A parameter list whose preset libraries live in a temporary data root of
// their own, with an effects rack, and helpers that write preset files,
// click buttons and answer the dialog service.
#include "../presets/PresetTestSupport.h"
#include "ScriptedDialogService.h"
#include "UiTestSupport.h"
#include "WidgetTestSupport.h"
#include "dsp/ZnFxModuleV1.h"
#include "parameters/LocalParameters.h"
#include "parameters/ParameterListFixture.h"
#include "parameters/XRDPresetBinding.h"
#include "ui/PresetComponentBase.h"
#include "foundation/ZnVocabulary.h"

namespace preset_ui
{
/** Applies global presets as the processor does (through the list's state
    loader) and counts them. */
struct StateApi : NullExtApi
{
    bool loadStateFromFile (juce::String path) override
    {
        ++stateLoads;
        return list != nullptr && XRDPresetBinding::loadGlobalPreset (*list->globalPresets_, path);
    }
    XRDParameterList* list = nullptr;
    int stateLoads = 0;
};

struct Fixture
{
    Fixture()
    {
        for (const auto& [key, folder] : { std::pair { "GlobalPath", "global" }, std::pair { "CompPath", "comp" },
                                           std::pair { "EchoPath", "echo" }, std::pair { "EQPath", "eq" },
                                           std::pair { "ReverbPath", "reverb" }, std::pair { "RiffPath", "riff" } })
        {
            tree.folder (folder).createDirectory();
            tree.setSetting (key, tree.folder (folder).getFullPathName());
        }
        list = std::make_unique<XRDParameterList> (&api, &instrument, nullptr,
                                                   [] (const juce::String&) { return juce::String ("KeyNotFound"); },
                                                   tree.info);
        api.list = list.get();
        rack = std::make_unique<ZnFxModuleV1> (&instrument, list.get());
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            list->setParameter (id, list->getParam (id)->default_);
        list->dialogsOnTop_ = false;
    }

    ~Fixture()
    {
        UiTest::pumpMessages (10);
    }

    ZnPresetManager& library (PresetType kind) { return *PresetComponentBase::managerFor (list.get(), kind, nullptr); }

    /** Writes a compressor preset whose threshold is thres at comp/relative
        (without the extension); the library rescans. */
    juce::File compressor (const juce::String& relative, float thres, const juce::String& category = "Rock")
    {
        const auto file = tree.folder ("comp/" + relative + ".fxcompstate");
        file.getParentDirectory().createDirectory();
        const float old = list->getParameter (FX_Comp_Thres);
        list->setParameter (FX_Comp_Thres, thres);
        auto& lib = library (Compressor);
        const int categoryIndex = [&] { for (int i = 0; i < numCategories; ++i) if (CATEGORIES[i] == category) return i; return 0; }();
        EXPECT_TRUE (XRDPresetBinding::saveFXPreset (*list, lib, file.getFullPathName(), "Me", categoryIndex));
        list->setParameter (FX_Comp_Thres, old);
        lib.refreshContent();
        return file;
    }

    /** Every parameter's value. */
    std::vector<float> values() const
    {
        std::vector<float> v;
        for (int id = 0; id < ZnParameterList::numParameters; ++id)
            v.push_back (list->getParameter (id));
        return v;
    }

    PresetTree tree;
    StateApi api;
    NullInstrument instrument;
    std::unique_ptr<XRDParameterList> list;
    std::unique_ptr<ZnFxModuleV1> rack;
};

/** Counts change messages. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A press and release on the button, as the mouse gives them. */
inline void click (juce::Button& b)
{
    auto& c = static_cast<juce::Component&> (b);
    c.mouseDown (WidgetTest::press (b, WidgetTest::left));
    c.mouseUp (WidgetTest::press (b, WidgetTest::left));
}

/** The bar's look without behaviour. */
struct PlainBar : PresetComponentBase
{
    using PresetComponentBase::PresetComponentBase;
    void buttonClicked (juce::Button*) override {}
};

/** The parameters whose values differ between a and b, as "id: a / b". */
inline juce::String differences (const std::vector<float>& a, const std::vector<float>& b)
{
    juce::String out;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out << (int) i << ": " << a[i] << " / " << b[i] << "; ";
    return out;
}

/** The bytes of a file (empty when it is missing). */
inline juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

/** The message boxes a scripted service showed, in order. */
inline std::vector<ZnDialogService::MessageBox> boxes (const ScriptedDialogService& s)
{
    std::vector<ZnDialogService::MessageBox> out;
    for (const auto& r : s.requests)
        if (r.kind == "message")
            out.push_back (r.box);
    return out;
}
} // namespace preset_ui
