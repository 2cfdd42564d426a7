#pragma once

// A SOUL node in the network of a script effect (so that its messages reach the main controller's
// console and its deferred compiles the kill-state handler), under a home folder of the test's own
// whose desktop holds the stand-in loader when the test installs it, with patch files written by
// the test in the manifest form of stand_in/SoulStandIn.h.

#include "tests/support/JobThread.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"
#include "tests/vq_modules/nodes/soul/stand_in/SoulStandIn.h"

#include "nodegraph/parameters/NodeParameter.h"
#include "scripting/processors/ScriptEffects.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_modules/nodes/soul/SoulLoaderLibrary.h"
#include "vq_modules/nodes/soul/SoulNode.h"

#include <dlfcn.h>

#include <functional>

namespace vennet::soultest
{
/** Whether the library at that path is loaded in the process now. */
inline bool isLoaded (const juce::File& library)
{
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return false;

    dlclose (handle);
    return true;
}

/** The stand-in's counters while it is loaded from the desktop, else null. */
inline SoulStandInStats* standInStats()
{
    const auto path = SoulLoaderLibrary::getLibraryFile().getFullPathName();
    auto* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return nullptr;

    auto f = (SoulStandInStatsFunction) dlsym (handle, "soulStandInStats");
    auto* stats = f != nullptr ? f() : nullptr;
    dlclose (handle); // the node's own handle keeps it loaded
    return stats;
}

/** Polls without running the message loop (which would drain the console queue) until the
    condition holds; false after ten seconds. */
inline bool waitFor (std::function<bool()> condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;

        juce::Thread::sleep (1);
    }

    return condition();
}

struct SoulRig
{
    explicit SoulRig (int numChannels = 2)
    {
        fx = new ovra::JavascriptMasterEffect (&effects.mc, "fx");
        effects.chain().getHandler()->add (fx, nullptr);
        network = fx->findOrCreateNetwork ("n");
        network->setNumChannels (numChannels);
    }

    ~SoulRig()
    {
        // Before the console and the processor tree go: the nodes free the library.
        fx->releaseNetworks();
    }

    static juce::File desktop() { return juce::File::getSpecialLocation (juce::File::userDesktopDirectory); }

    /** The stand-in built for a version (4101 or 4100), beside the test programs. */
    static juce::File standIn (int version = 4101)
    {
        return ovra::test::binaryDir().getChildFile ("stand_in").getChildFile ("libovra_soul_stand_in_" + juce::String (version) + ".so");
    }

    /** Copies a stand-in build onto the desktop under the loader's name. */
    static void installLoader (int version = 4101)
    {
        desktop().createDirectory();
        ASSERT_TRUE (standIn (version).existsAsFile()) << standIn (version).getFullPathName();
        ASSERT_TRUE (standIn (version).copyFileTo (SoulLoaderLibrary::getLibraryFile()));
    }

    /** A patch file in the home folder; its full path is the "SoulPatch" text that names it. */
    juce::String writePatch (const juce::String& name, const juce::String& manifest)
    {
        auto f = home.temp.dir.getChildFile ("patches").getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (manifest, false, false, "\n");
        return f.getFullPathName();
    }

    static juce::ValueTree soulTree (const juce::String& id, const juce::String& patch)
    {
        auto t = nodetest::nodeTree (id, "core.soul");

        if (patch.isNotEmpty())
        {
            juce::ValueTree props (PropertyIds::Properties);
            juce::ValueTree p (PropertyIds::Property);
            p.setProperty (PropertyIds::ID, "SoulPatch", nullptr).setProperty (PropertyIds::Value, patch, nullptr).setProperty (PropertyIds::Public, false, nullptr);
            props.appendChild (p, nullptr);
            t.appendChild (props, nullptr);
        }

        return t;
    }

    /** A node made by the network's factories and put into the root (or left outside it). */
    SoulNode* addSoul (const juce::String& patch, bool inSignalPath = true, const juce::String& id = "soul")
    {
        auto* n = dynamic_cast<SoulNode*> (network->createNodesFromTree (true, soulTree (id, patch), true));

        if (n != nullptr && inSignalPath)
            dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (n);

        return n;
    }

    static void setPatch (SoulNode& n, const juce::String& patch) { n.getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "SoulPatch").setProperty (PropertyIds::Value, patch, nullptr); }

    /** Takes the node out of the network, which deletes it. */
    void remove (SoulNode* n)
    {
        const auto id = n->readId();
        auto t = n->getValueTree();

        if (t.getParent().isValid())
            t.getParent().removeChild (t, nullptr);

        network->deleteIfUnused (id);
    }

    juce::StringArray takeMessages()
    {
        juce::StringArray lines;
        ovra::MainController::CodeHandler::ConsoleMessage m;

        while (effects.mc.getConsoleHandler().popMessage (m))
            lines.add (m.text);

        return lines;
    }

    /** Lets the kill-state handler see one audio callback (on a thread of its own), so that tree
        work from now on is deferred to its target thread. */
    void startAudio()
    {
        ovra::test::JobThread audio ("soul test audio");
        audio.call ([this] { effects.mc.getKillStateHandler().handleKillState(); });
    }

    /** The network's block, in place. */
    bool render (juce::AudioSampleBuffer& b) { return network->process (b, nullptr); }

    ovra::test::ScopedHome home;
    ovra::test::EffectRig effects;
    ovra::JavascriptMasterEffect* fx = nullptr;
    DspNetwork* network = nullptr;
};

inline juce::StringArray parameterIds (const NodeBase& n)
{
    juce::StringArray ids;

    for (int i = 0; i < n.getNumParameters(); ++i)
        ids.add (n.getParameter (i)->getId());

    return ids;
}
} // namespace vennet::soultest
