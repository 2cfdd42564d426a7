// Exported node files compile: the classes of the export tests' networks, written by the node
// export and checked by the system's C++ compiler (-fsyntax-only) against the minimal definitions
// of GeneratedCodeStandIns.h.
#include <gtest/gtest.h>

#include "tests/nodegraph/export/ExportTestNetwork.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"

#include "nodegraph/export/NodeExport.h"
#include "vq_core/util/ModalDialogs.h"

namespace GeneratedCodeTest
{
using namespace vennet;
using namespace vennet::test;

// Collects message texts instead of showing them, so an export runs without a person and the test
// can print them when it fails.
struct QuietMessages : public ovra::ModalDialogs::Handler
{
    QuietMessages() : scope (*this) {}
    void showMessage (const juce::String&, const juce::String& text, int) override { messages.add (text); }
    // Questions are answered with no, and a request for a name with an empty string.
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray messages;
    // Declared after messages, so it is destroyed first and the list exists for as long as scope
    // holds its reference to this object.
    ovra::ModalDialogs::ScopedHandler scope;
};

// Takes the first path that exists, in the order listed. Without a match it returns an empty File,
// for which existsAsFile() is false; the test asserts on that before it compiles anything.
juce::File compiler()
{
    for (auto path : { "/usr/bin/c++", "/usr/bin/g++", "/usr/bin/clang++" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);

    return {};
}

/** Empty when the file compiles; the compiler's output otherwise. */
juce::String compileErrors (const juce::File& source)
{
    const auto standIns = ovra::test::sourceDir().getChildFile ("tests/nodegraph/export/GeneratedCodeStandIns.h");
    // The -include option reads the definitions before the source's first line, and -x must stand
    // before the file it applies to. A missing return is normally only a warning, which would
    // leave the exit code at 0 and go unnoticed, so it is raised to an error.
    const juce::StringArray args { compiler().getFullPathName(), "-std=c++17", "-fsyntax-only", "-Werror=return-type", "-include",
                                   standIns.getFullPathName(), "-x", "c++", source.getFullPathName() };
    juce::String output;
    const auto exitCode = ovra::test::runToEnd (args, output, 300000);
    // Warnings of a successful run are dropped. On failure the exit code is appended, so the
    // result is not empty even if the process printed nothing.
    return exitCode == 0 ? juce::String() : output + "\n(exit code " + juce::String (exitCode) + ", -1: did not start, did not finish or killed)";
}

/** A network with every kind of text the export writes: nested split and multi, bypassed,
    dynamically bypassed and channel-locked children, a code node, container parameters over
    every connection kind, two macros on one target, a modulation source and a quoted property. */
void buildEverything (ExportRig& rig, ChainNode& dsp)
{
    auto* split = rig.add<SplitNode> (dsp, "container.split", "inner");
    auto* osc = rig.add (*split, "core.oscillator", "osc");
    auto* gain = rig.add (*split, "core.gain", "gain");
    auto* multi = rig.add<MultiChannelNode> (dsp, "container.multi", "m");
    rig.add (*multi, "core.gain", "left");
    auto* code = rig.add<ChainNode> (dsp, "container.chain", "coded");
    rig.add (*code, "core.code", "code1");
    rig.add (dsp, "core.gain", "skipped")->setValueTreeProperty (PropertyIds::Bypassed, true);
    auto* dynamic = rig.add (dsp, "core.gain", "dyn");
    // Refers to the macro that is added further down under the name Bypass, which is also
    // connected to this node's Bypassed.
    dynamic->setValueTreeProperty (PropertyIds::DynamicBypass, "dsp.Bypass");
    auto* locked = rig.add (dsp, "core.gain", "locked");
    locked->setValueTreeProperty (PropertyIds::LockNumChannels, true);
    locked->setValueTreeProperty (PropertyIds::NumChannels, 2);
    auto* lfo = rig.add<ModulationSourceNode> (dsp, "test.modsource", "lfo");
    lfo->addModulationTarget (gain->getParameter (0));
    auto* lfo2 = rig.add<ModulationSourceNode> (dsp, "test.modsource", "lfo2");
    // The first source keeps its scaling and this one turns it off, so both forms of the
    // modulation call are written: the plain call and callUnscaled.
    lfo2->setScaleModulationValue (false);
    lfo2->addModulationTarget (locked->getParameter (0));
    lfo2->addModulationTarget (osc->getParameter (0));
    // Child 1 is the target added second, the oscillator's parameter; the one on the locked node
    // keeps no expression.
    lfo2->getOrCreateModulationTargetTree().getChild (1).setProperty (PropertyIds::Expression, "Math.abs(input)", nullptr);

    // One macro drives many targets, and each connection takes another branch of the export: own
    // range, bypass, inversion, expression, both combining operations, a converter and a bypass
    // with an expression.
    auto& f = rig.addMacro (dsp, "Frequency", 20.0, 20000.0, 0.1, 1.0, 440.0);
    ExportRig::connect (f, "osc", "Frequency", { { PropertyIds::MinValue, 20.0 }, { PropertyIds::MaxValue, 20000.0 } });
    ExportRig::connect (f, "gain", "Bypassed");
    ExportRig::connect (f, "gain", "Gain", { { PropertyIds::Inverted, true } });
    ExportRig::connect (f, "left", "Gain", { { PropertyIds::Expression, "Math.sin(input)" } });
    ExportRig::connect (f, "locked", "Gain", { { PropertyIds::OpType, "Multiply" }, { PropertyIds::Converter, "Decibel2Gain" } });
    ExportRig::connect (f, "dyn", "Gain", { { PropertyIds::OpType, "Add" } });
    ExportRig::connect (f, "skipped", "Gain", { { PropertyIds::Converter, "SubtractFromOne" } });
    ExportRig::connect (f, "skipped", "Bypassed", { { PropertyIds::Expression, "input * 2.0" } });

    auto& b = rig.addMacro (dsp, "Bypass", 0.0, 1.0, 0.0, 1.0, 0.0);
    // The oscillator's Frequency is now a target of two macros, which turns it into a combined
    // parameter in both callbacks.
    ExportRig::connect (b, "osc", "Frequency");
    ExportRig::connect (b, "dyn", "Bypassed");

    // A macro of the nested split, so its definition goes to the inner parameter list. It also
    // makes gain's Gain a target of two macros.
    auto& im = rig.addMacro (*split, "Depth", 0.0, 100.0, 1.0, 1.0, 50.0);
    ExportRig::connect (im, "gain", "Gain");

    auto properties = gain->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr);

    // The values cover text, integer, floating point and bool. The text holds quotes, a backslash,
    // a line feed and a closing brace: written without escapes, it would end the string literal
    // early and the rest would be read as code.
    const std::pair<const char*, juce::var> values[] = { { "File", "say \"hi\"\\\n}; int evil;" }, { "Mode", 3 }, { "Smooth", 0.5 }, { "On", true } };

    for (const auto& [id, value] : values)
    {
        // A new tree for each pass, because a ValueTree is a handle to shared data and its node
        // can have only one parent.
        juce::ValueTree p (PropertyIds::Property);
        p.setProperty (PropertyIds::ID, id, nullptr);
        p.setProperty (PropertyIds::Value, value, nullptr);
        p.setProperty (PropertyIds::Public, true, nullptr);
        properties.appendChild (p, nullptr);
    }
}

TEST (GeneratedCode, ExportedClassesCompileAgainstTheStandIns)
{
    ASSERT_TRUE (compiler().existsAsFile()) << "no C++ compiler on this machine";

    ovra::test::ScopedTempDir temp;
    QuietMessages dialogs;

    // The check itself: a class that names nothing defined does not compile.
    const auto broken = temp.dir.getChildFile ("broken.cpp");
    // The namespace core exists in the definitions but has no member called missing, so an empty
    // result here would mean that the check finds nothing and the passes below prove nothing.
    ASSERT_TRUE (broken.replaceWithText ("namespace vennet { using x = core::missing; }\n"));
    EXPECT_NE (compileErrors (broken), "");

    for (bool poly : { false, true })
    {
        for (bool everything : { false, true })
        {
            SCOPED_TRACE (juce::String (poly ? "poly" : "mono") + (everything ? ", everything" : ", worked example"));
            // Each pass builds its network from nothing, so no node or connection carries over
            // between the four cases.
            ExportRig rig (poly);
            auto& dsp = rig.root();

            if (everything)
            {
                buildEverything (rig, dsp);
            }
            else
            {
                rig.add (dsp, "core.oscillator", "oscillator");
                rig.add (dsp, "core.gain", "gain");
            }

            // Every case exports under the name dsp, so each needs its own folder: mono_worked,
            // mono_all, poly_worked and poly_all.
            const auto folder = temp.dir.getChildFile (juce::String (poly ? "poly" : "mono") + (everything ? "_all" : "_worked"));
            ASSERT_TRUE (folder.createDirectory());
            const auto text = dsp.getCppClass (true);
            // Makes sure that the rig's poly flag reached the class text; otherwise the poly
            // passes could compile mono classes and still succeed.
            ASSERT_TRUE (text.contains (poly ? "REGISTER_POLY;" : "REGISTER_MONO;")) << text;
            ASSERT_TRUE (NodeExport::exportNode ("dsp", text, folder).wasOk()) << dialogs.messages.joinIntoString ("\n");

            const auto file = folder.getChildFile ("dsp.cpp");
            const auto errors = compileErrors (file);
            // Expects rather than asserts, so a file that does not compile is still copied below,
            // where it is most useful.
            EXPECT_EQ (errors, "") << file.loadFileAsString();

            // Kept for a person to read: <test output folder>/exported-nodes/<case>.cpp
            const auto kept = ovra::test::outputDir().getChildFile ("exported-nodes").getChildFile (folder.getFileName() + ".cpp");
            kept.getParentDirectory().createDirectory();
            file.copyFileTo (kept);
        }
    }
}
} // namespace GeneratedCodeTest
