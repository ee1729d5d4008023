#pragma once

#include "parameters/LocalParameters.h"
#include "engine/ZnInstrument.h"
#include "engine/ZnPluginExtAPI.h"
#include "foundation/LocalAppInfo.h"

#include <map>
#include <memory>

/** A processor interface that records nothing: the list only keeps it. */
struct NullExtApi : ZnPluginExtAPI
{
    void setParameterFromGUI (int, float, ZnAutomationControl*) override {}
    void setParameterFromAudio (int, float) override {}
};

/** An engine root that delivers nowhere: the list only reads its layers. */
struct NullInstrument : ZnInstrument
{
    void addClock (ZnClock*) override {}
    void removeClock (ZnClock*) override {}
    void convertMessageToMidi (const ZnCtrlMsg&) override {}
    void configVoices (ZnCtrlMsg&) override {}
};

/** A parameter list built with the settings of a map; a key that is not in
    the map reads "KeyNotFound", or "FileNotFound" when the map is marked as
    a missing file. */
struct ParameterListFixture
{
    using Settings = std::map<juce::String, juce::String>;

    explicit ParameterListFixture (Settings settings = {}, bool noFile = false,
                                   const ZnAppInfo& info = LocalAppInfo::getInstance())
        : list (std::make_unique<XRDParameterList> (&api, &instrument, nullptr,
              [settings, noFile] (const juce::String& key) -> juce::String
              {
                  if (noFile)
                      return "FileNotFound";
                  const auto found = settings.find (key);
                  return found != settings.end() ? found->second : juce::String ("KeyNotFound");
              }, info))
    {
    }

    NullExtApi api;
    NullInstrument instrument;
    std::unique_ptr<XRDParameterList> list;

    JUCE_DECLARE_NON_COPYABLE (ParameterListFixture)
};
