#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <string>

/** The plug-in's shared object in this process, as a host holds it: opened
    with dlopen, entered (ModuleEntry) and its factory taken; close() releases
    the factory, leaves (ModuleExit) and closes the object. Used by one thread;
    every object made by the factory is released before close(). */
class RunnerModule
{
public:
    /** Opens the shared object at path; error() tells why when it could not. */
    explicit RunnerModule (const std::string& path);
    ~RunnerModule() { close(); }

    RunnerModule (const RunnerModule&) = delete;
    RunnerModule& operator= (const RunnerModule&) = delete;

    /** The first step that failed in opening, or empty. */
    const std::string& error() const { return failure; }

    /** The factory; null when opening failed. */
    Steinberg::IPluginFactory* factory() const { return pluginFactory; }

    /** A new instance of the factory's audio module class, not yet
        initialised, or null with the reason in why. */
    Steinberg::Vst::IComponent* createComponent (std::string& why) const;

    /** Releases the factory, calls ModuleExit when ModuleEntry succeeded and
        closes the object; returns the first of these that failed, or empty.
        Does nothing the second time. */
    std::string close();

private:
    using ModuleExitProc = bool (*)();

    void* handle = nullptr;
    ModuleExitProc exit = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string failure;
};
