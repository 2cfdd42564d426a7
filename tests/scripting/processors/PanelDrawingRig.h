#pragma once

// A script panel of the tests' script processor, for the tests of panel drawing: the processor sits
// in the sine generator's MIDI chain of a controller with or without running audio, and images
// are written to a temporary folder with pixels that tell their own position.

#include "frontend/files/FrontendHandler.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "pools/PoolCollection.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/graphics/ScriptedDrawActions.h"
#include "tests/support/TestPaths.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/SampleManager.h"

namespace ovra::test
{
inline const juce::String paintRecorder = "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                          "P.setPaintRoutine(function(g) { Probe.record(\"paint\"); g.fillAll(0xFF00FF00); });\n";

/** The test processor in the sine generator's MIDI chain. With running audio the controller has
    rendered a block, so that script work asked for on the message thread is queued for the
    "Javascript Thread"; without, it runs at once. */
struct PanelRig
{
    explicit PanelRig (bool runningAudio)
    {
        p = new TestScriptProcessor (&mc);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);

        if (runningAudio)
        {
            mc.prepareToPlay (44100.0, 512);
            at.block (512);
        }
    }

    bool compile (const juce::String& onInit)
    {
        p->snippetAt (0)->replaceText (onInit);
        auto done = std::make_shared<std::atomic<int>> (0);
        p->requestCompile ([done] (const JavascriptProcessor::CompileOutcome& o) { done->store (o.result.wasOk() ? 1 : 2); });
        const bool finished = at.renderUntil ([done] { return done->load() != 0; }, 512, 4000);
        p->probe.clear();
        return finished && done->load() == 1;
    }

    /** Runs statements in the compiled interpreter under the script lock. */
    bool run (const juce::String& code)
    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        const auto r = p->getScriptEngine()->execute (code, false);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return r.wasOk();
    }

    ScriptingApi::Content::ScriptPanel* panel (const juce::String& name = "P") const
    {
        return dynamic_cast<ScriptingApi::Content::ScriptPanel*> (p->component (name));
    }

    const DrawActions::Handler& handler (const juce::String& name = "P") const { return panel (name)->getDrawActionHandler(); }

    /** The published list of the panel's handler. */
    DrawActions::ActionBase::List current (const juce::String& name = "P") const
    {
        return DrawActions::Handler::getActionListCopy (&handler (name));
    }

    juce::StringArray console() { return takeConsoleMessages (mc); }

    AudioTestController mc;
    TestScriptProcessor* p = nullptr;
    HostAudioThread at { mc };
};

inline bool containsLine (const juce::StringArray& lines, const juce::String& text)
{
    for (const auto& l : lines)
        if (l.contains (text))
            return true;

    return false;
}

/** Images in a temporary folder whose pixels tell their own position: red is x modulo 256,
    green y modulo 256, blue the two high parts (x / 256 * 16 + y / 256). */
struct PanelImageRig : public PanelRig
{
    PanelImageRig() : PanelRig (false) {}

    juce::String write (const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::RGB, w, h, false);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x % 256), (juce::uint8) (y % 256), (juce::uint8) ((x / 256) * 16 + y / 256)));

        const auto file = temp.dir.getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file.getFullPathName();
    }

    static juce::Point<int> positionOf (juce::Colour c)
    {
        return { c.getRed() + 256 * (c.getBlue() / 16), c.getGreen() + 256 * (c.getBlue() % 16) };
    }

    ImagePool& pool() { return mc.getSampleManager().getFileHandler().getPoolCollection()->getImagePool(); }

    ScopedTempDir temp;
};
} // namespace ovra::test
