/*
 * Points the process at a temporary data root, registers the instrument folder there in a plist,
 * has the writer fill it, and keeps the database names and looped notes.
 */
#include "bench/BenchDemoRoot.h"

#include "tools/demo-instrument/DemoInstrumentWriter.h"

#include <cstdlib>

BenchDemoRoot::BenchDemoRoot()
{
    // Overwrites any inherited value. The root is only a unique path until createDirectory below
    // makes it along with its parents.
    setenv ("TORVELL_DATA_ROOT", root.getFullPathName().toRawUTF8(), 1);
    const auto configs = root.getChildFile ("Olvar Sound/QEL/Configs");
    configs.createDirectory();
    juce::XmlElement plist ("plist");
    auto* dict = plist.createNewChildElement ("dict");
    dict->createNewChildElement ("key")->addTextElement ("InstDir");
    dict->createNewChildElement ("string")->addTextElement (folder.getFullPathName());
    plist.writeTo (configs.getChildFile ("var.edivuzovud.QEL.inst.plist"), {});
    DemoInstrumentWriter writer ({});
    writer.write (folder);
    names = writer.databaseNames();
    for (const auto& g : DemoInstrumentWriter::mainPlan (false))
        if (g.loop)
            for (int n : g.notes)
                loopedNotes.emplace_back (g.groupId, n);
}

BenchDemoRoot::~BenchDemoRoot()
{
    root.deleteRecursively();
}

BenchDemoRoot& benchDemoRoot()
{
    // Built on the first call; its destructor removes the folder at normal process exit.
    static BenchDemoRoot demo;
    return demo;
}
