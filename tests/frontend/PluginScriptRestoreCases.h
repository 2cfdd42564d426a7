#pragma once

// Host states whose module states carry script texts the plug-in cannot use, restored into the
// built VST 3 bundle the way a project or a host's preset file restores them. Shared by the
// headless test and the one under a display (where a window would wait for a click).

#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra::test::pluginScriptRestore
{
inline juce::MemoryBlock chunkOf (const juce::ValueTree& state)
{
    juce::MemoryOutputStream out;
    state.writeToStream (out);
    return out.getMemoryBlock();
}

inline juce::ValueTree treeOf (const juce::MemoryBlock& chunk)
{
    return juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
}

/** The plug-in's chunk with the interface script's module state set to this script text. */
inline juce::MemoryBlock stateWithInterfaceScript (testhost::PluginHost& host, const juce::String& script)
{
    auto state = treeOf (host.getPluginState());
    juce::ValueTree modules ("Modules");
    juce::ValueTree module ("Processor");
    module.setProperty ("Type", "ScriptProcessor", nullptr);
    module.setProperty ("ID", "Interface", nullptr);
    module.setProperty ("Bypassed", 0, nullptr);
    module.setProperty ("Script", script, nullptr);
    modules.appendChild (module, nullptr);
    state.removeChild (state.getChildWithName ("Modules"), nullptr);
    state.appendChild (modules, nullptr);
    return chunkOf (state);
}

/** The names of the interface controls in the plug-in's chunk. */
inline juce::StringArray interfaceControls (testhost::PluginHost& host)
{
    juce::StringArray ids;
    const auto content = treeOf (host.getPluginState()).getChildWithName ("InterfaceData").getChildWithProperty ("Processor", "Interface");

    for (const auto& c : content)
        ids.add (c["id"].toString());

    return ids;
}

inline float rmsOfANote (testhost::PluginHost& host)
{
    host.settle (0.2);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 8);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 8192);
    return host.render (midi, 8192, { 512 }).getRMSLevel (0, 2048, 4096);
}

/** Restores the unusable texts: each returns (no window waits), nothing crashes, the interface
    script that ran before keeps its controls and the host's parameters, and notes play. */
inline void restoreUnusableScripts (testhost::PluginHost& host)
{
    const auto controlsBefore = interfaceControls (host);
    ASSERT_TRUE (controlsBefore.contains ("Tone")) << controlsBefore.joinIntoString (",");
    const auto numParameters = host.getInstance().getParameters().size();

    const char* unusable[] = {
        "var x = 1;",                                 // no callback at all
        "function onNoteOn()\n{\n}\n",                 // the later callbacks missing
        "{EXTERNAL_SCRIPT}NotInTheProduct.js",          // a reference the product does not hold
        "{EXTERNAL_SCRIPT}NotInTheProduct.cjs",
        "",
    };

    for (const auto* script : unusable)
    {
        host.setPluginState (stateWithInterfaceScript (host, script));
        EXPECT_EQ (interfaceControls (host), controlsBefore) << script;
        EXPECT_EQ (host.getInstance().getParameters().size(), numParameters) << script;
        EXPECT_GT (rmsOfANote (host), 0.01f) << script;
    }
}
} // namespace ovra::test::pluginScriptRestore
