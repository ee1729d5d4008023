#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** The description of the first audio-module class of a VST3 bundle, read
    from its factory's class list the way the framework's scan reads it
    (name, vendor, version, category and the two ids the framework matches
    an instance by), but without building an instance: the scan creates,
    initialises and destroys one only to count its channels, which are left
    0 here.

    The bundle's module is opened into `module`, which the caller keeps open
    until the instance made from the description is gone, so that the
    framework's own opening of it finds it loaded. Empty when the bundle
    cannot be read this way (no module for this machine, no entry point, no
    factory, no audio-module class); the caller then scans. Message thread. */
std::optional<juce::PluginDescription> describeVst3FromFactory (const juce::File& bundle, juce::DynamicLibrary& module);
