// The plug-in wrapper with an empty registry and with processors the test registers: audio,
// attributes, state, the wet chain, the editor contents, and the audio thread's try-lock.

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/AudioProcessorWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace AudioProcessorWrapperTest
{

using namespace ovra;
using namespace ovra::test;

/** A parameter whose reads can be held up, to keep a caller inside the wrapper lock. */
class HoldableParameter : public juce::AudioProcessorParameter
{
public:
    // While holdReads is set, a read announces itself through isHeld and then blocks on release.
    // The host-facing read goes through here, whereas get() skips the hold, so rendering and
    // saving the state are not stopped by it.
    float getValue() const override
    {
        if (holdReads.load())
        {
            isHeld = true;
            // The limit of 5 seconds turns a forgotten signal into a failed expectation instead of
            // a hung test run.
            release.wait (5000);
            isHeld = false;
        }

        return value.load();
    }

    void setValue (float v) override { value.store (v); }
    float getDefaultValue() const override { return 0.5f; }
    juce::String getName (int) const override { return "Gain"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

    float get() const noexcept { return value.load(); }

    std::atomic<float> value { 0.5f };

    std::atomic<bool> holdReads { false };
    mutable std::atomic<bool> isHeld { false };
    // Mutable because getValue() is const. The event resets itself, so one signal lets one waiting
    // reader go.
    mutable juce::WaitableEvent release;
};

/** Multiplies both channels by its one parameter; its state is that value. */
class TestGainProcessor : public juce::AudioProcessor
{
public:
    TestGainProcessor()
        : juce::AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
        // The processor takes ownership of the parameter; the raw pointer in gain is valid for as
        // long as the processor lives.
        addParameter (gain = new HoldableParameter());
    }

    const juce::String getName() const override { return "TestGain"; }
    void prepareToPlay (double, int) override
    {
        ++prepared;

        // The counter goes up before the wait, so a held preparation already counts as prepared.
        if (holdPreparation.load())
            preparationReleased.wait (5000);
    }
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer& midi) override
    {
        // Sticky: one block with MIDI anywhere in a test leaves it true.
        midiSeen = midiSeen || ! midi.isEmpty();
        b.applyGain (gain->get());
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        struct Editor : juce::AudioProcessorEditor
        {
            explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (100, 50); }
        };

        return new Editor (*this);
    }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& data) override
    {
        // The stream replaces the block's old contents and trims it to the bytes written when it
        // goes out of scope, which leaves exactly one float.
        juce::MemoryOutputStream out (data, false);
        out.writeFloat (gain->get());
    }

    void setStateInformation (const void* data, int size) override
    {
        // Reads straight from the caller's memory without a copy, which is enough because the
        // stream ends with this call.
        juce::MemoryInputStream in (data, (size_t) size, false);
        gain->setValue (in.readFloat());
    }

    HoldableParameter* gain;
    std::atomic<int> prepared { 0 };
    bool midiSeen = false;

    // Static because the wrapper creates the instance inside setAudioProcessor(): a test has no
    // object to set a flag on before its preparation starts.
    static inline std::atomic<bool> holdPreparation { false };
    static inline juce::WaitableEvent preparationReleased { false };
};

juce::AudioProcessor* createGain() { return new TestGainProcessor(); }
// A registered name whose factory fails, as opposed to a name that was never registered.
juce::AudioProcessor* createNothing() { return nullptr; }

void registerTestProcessors()
{
    // Several tests call this in one process; the local static makes the registration run once, at
    // the first call.
    static const bool once = [] {
        AudioProcessorWrapper::registerAudioProcessor ("TestGain", &createGain);
        AudioProcessorWrapper::registerAudioProcessor ("TestNothing", &createNothing);
        return true;
    }();
    juce::ignoreUnused (once);
}

TestGainProcessor* hostedGain (AudioProcessorWrapper& w)
{
    // The only processor the tests register.
    return w.hasAudioProcessor() ? dynamic_cast<TestGainProcessor*> (w.getAudioProcessor()) : nullptr;
}

// The channels differ in slope and sign, so swapped or summed channels show up. Sample 500, for
// example, is 0.5 on the left and -1.0 on the right.
StereoSignal ramp (int n)
{
    auto s = silence (n);
    for (int i = 0; i < n; ++i)
    {
        s[0][(size_t) i] = 0.001f * (float) i;
        s[1][(size_t) i] = -0.002f * (float) i;
    }
    return s;
}

TEST (AudioProcessorWrapper, ANewWrapperHostsNothingAndPassesAudio)
{
    EffectRig rig;
    auto& w = rig.add<AudioProcessorWrapper> ("wrapper");

    EXPECT_EQ (w.getProcessorId(), juce::Identifier ("unused"));
    EXPECT_FALSE (w.hasAudioProcessor());
    EXPECT_EQ (w.getAttribute (0), 0.0f);
    EXPECT_EQ (w.getDefaultValue (3), 0.0f);
    // No parameter exists to receive this value; the export below must still carry the id alone.
    w.setAttribute (0, 0.3f, juce::dontSendNotification);

    const auto v = w.exportAsValueTree();
    EXPECT_EQ (v["AudioProcessorId"].toString(), "unused");
    EXPECT_FALSE (v.hasProperty ("AudioProcessorData"));

    EXPECT_EQ (w.getNumChildProcessors(), 1);
    EXPECT_EQ (w.getNumInternalChains(), 1);
    // Index 7 is far beyond the one child, yet the wet chain comes back: the index is not used to
    // choose.
    EXPECT_EQ (w.getChildProcessor (7)->getId(), "Wet Amount");

    const auto in = ramp (1024);
    EXPECT_EQ (rig.process (in, 256), in);

    // Names that are not registered leave it empty.
    w.setAudioProcessor ("NoSuchProcessor");
    auto unknown = v.createCopy();
    unknown.setProperty ("AudioProcessorId", "NoSuchProcessor", nullptr);
    w.restoreFromValueTree (unknown);
    EXPECT_FALSE (w.hasAudioProcessor());
}

TEST (AudioProcessorWrapper, AHostedProcessorRendersAndRoundTripsItsState)
{
    registerTestProcessors();
    EffectRig rig;
    auto& w = rig.add<AudioProcessorWrapper> ("wrapper");

    w.setAudioProcessor ("TestGain");
    auto* gain = hostedGain (w);
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->prepared.load(), 1) << "prepared with the wrapper's values";
    EXPECT_EQ (w.getProcessorId(), juce::Identifier ("TestGain"));
    EXPECT_EQ (w.getDefaultValue (0), 0.5f);

    w.setAttribute (0, 0.25f, juce::dontSendNotification);
    EXPECT_EQ (w.getAttribute (0), 0.25f);
    EXPECT_EQ (w.getAttribute (1), 0.0f) << "an index the processor does not have";

    const auto in = ramp (1024);
    const auto out = rig.process (in, 256);
    // A step of 37 shares no factor with the block size of 256, so the checks land on varying
    // positions within the blocks.
    for (size_t i = 0; i < 1024; i += 37)
    {
        EXPECT_FLOAT_EQ (out[0][i], in[0][i] * 0.25f);
        EXPECT_FLOAT_EQ (out[1][i], in[1][i] * 0.25f);
    }
    EXPECT_FALSE (gain->midiSeen);

    // A factory that makes nothing keeps the processor.
    w.setAudioProcessor ("TestNothing");
    // The same pointer proves that the old processor is not given up before the factory has
    // delivered a new one.
    EXPECT_EQ (hostedGain (w), gain);

    const auto state = w.exportAsValueTree();
    juce::MemoryBlock expected;
    gain->getStateInformation (expected);
    // The stored text is the processor's own state block in JUCE's Base64 form, which carries the
    // size in front and differs from the standard encoding.
    EXPECT_EQ (state["AudioProcessorData"].toString(), expected.toBase64Encoding());

    // It has the same name as the first wrapper, because the equivalence check at the end compares
    // the properties of the whole tree.
    auto& other = rig.add<AudioProcessorWrapper> ("wrapper");
    other.restoreFromValueTree (state);
    ASSERT_NE (hostedGain (other), nullptr);
    EXPECT_EQ (other.getAttribute (0), 0.25f);
    EXPECT_TRUE (other.exportAsValueTree().isEquivalentTo (state));
}

TEST (AudioProcessorWrapper, TheWetChainMixesDryAndProcessed)
{
    registerTestProcessors();
    EffectRig rig;
    auto& w = rig.add<AudioProcessorWrapper> ("wrapper");
    w.setAudioProcessor ("TestGain");
    // Child 0 is the wet chain. A constant modulator of 0.3 in gain mode pins the wet amount, so
    // the expected mix can be worked out by hand.
    dynamic_cast<ModulatorChain*> (w.getChildProcessor (0))
        ->getHandler()
        ->add (new FixedTimeVariant (&rig.mc, "wet", Modulation::Mode::Gain, 0.3f), nullptr);

    // dry x (1 - w) + processed x w, with w = 0.3 once the chain has settled.
    struct Case
    {
        float processorGain, expected;
    };

    const auto in = constant (8192, 0.5f);

    // The dry share is 0.5 x 0.7 = 0.35 in each case. The processed share adds 0, then 0.25 x 0.3
    // = 0.075 for 0.425, then 0.5 x 0.3 = 0.15, which gives back the input of 0.5.
    for (auto c : { Case { 0.0f, 0.5f * 0.7f }, Case { 0.5f, 0.5f * 0.7f + 0.25f * 0.3f }, Case { 1.0f, 0.5f } })
    {
        w.setAttribute (0, c.processorGain, juce::dontSendNotification);
        const auto out = rig.process (in, 512);

        // Looks at the last 1024 samples, two blocks, so that a smoothed change of gain or wet
        // amount has settled.
        for (size_t i = 7168; i < 8192; i += 13)
        {
            EXPECT_NEAR (out[0][i], c.expected, 1.0e-5f) << c.processorGain << " at " << i;
            EXPECT_NEAR (out[1][i], c.expected, 1.0e-5f) << c.processorGain << " at " << i;
        }
    }
}

TEST (AudioProcessorWrapper, TheAudioThreadNeverWaitsForTheWrapper)
{
    registerTestProcessors();
    EffectRig rig;
    auto& w = rig.add<AudioProcessorWrapper> ("wrapper");
    w.setAudioProcessor ("TestGain");
    w.setAttribute (0, 0.5f, juce::dontSendNotification);
    auto* gain = hostedGain (w);
    ASSERT_NE (gain, nullptr);

    const auto in = constant (256, 1.0f);

    // 1. A thread inside the wrapper lock (held in an attribute read): the block passes unchanged.
    gain->gain->holdReads = true;
    std::thread reader ([&] { juce::ignoreUnused (w.getAttribute (0)); });
    // Rendering must not start before the reader is really inside the lock; otherwise the block
    // would find it free and be processed.
    while (! gain->gain->isHeld.load())
        std::this_thread::yield();

    EXPECT_EQ (rig.process (in, 256), in);
    // The flag goes down before the signal, so later reads of the parameter do not block again.
    gain->gain->holdReads = false;
    gain->gain->release.signal();
    reader.join();
    EXPECT_FLOAT_EQ (rig.process (in, 256)[0][10], 0.5f);

    // 2. A load whose preparation takes long: the old processor keeps rendering meanwhile.
    TestGainProcessor::holdPreparation = true;
    std::thread loader ([&] { w.setAudioProcessor ("TestGain"); });
    // Gives the loader time to reach the preparation. Should it be slower, the next two checks
    // still hold, since the old processor is hosted until the load is complete.
    juce::Thread::sleep (20);
    EXPECT_FLOAT_EQ (rig.process (in, 256)[0][10], 0.5f);
    EXPECT_EQ (hostedGain (w), gain);
    TestGainProcessor::holdPreparation = false;
    TestGainProcessor::preparationReleased.signal();
    loader.join();

    // The new processor was created while the old one was still alive, so the two addresses cannot
    // coincide. The old pointer is compared here and not followed.
    EXPECT_NE (hostedGain (w), gain);
    runMessageLoopFor (20);
}

TEST (AudioProcessorWrapper, EditorContentsFollowTheHostedProcessor)
{
    registerTestProcessors();
    EffectRig rig;
    // Created outside the rig so that the test can delete the wrapper while the content component
    // still exists.
    auto* w = new AudioProcessorWrapper (&rig.mc, "wrapper");

    WrappedAudioProcessorEditorContent content (w);
    content.setSize (300, 200);
    EXPECT_EQ (content.getEditor(), nullptr);
    EXPECT_TRUE (content.isShowingNotice());

    w->setAudioProcessor ("TestGain");
    ASSERT_NE (content.getEditor(), nullptr);
    EXPECT_FALSE (content.isShowingNotice());
    // The editor asks for 100 x 50 and is stretched to the 300 x 200 of the content.
    EXPECT_EQ (content.getEditor()->getBounds(), content.getLocalBounds());

    auto* firstEditor = content.getEditor();
    w->setAudioProcessor ("TestGain");
    EXPECT_NE (content.getEditor(), nullptr);
    // The editors' addresses are not compared: the first may be freed before the second is made,
    // and the allocator may hand out the same address again.
    juce::ignoreUnused (firstEditor);

    // A JUCE editor refers to its processor and has to go first, so the content must drop it
    // during this delete. Afterwards it shows no notice, unlike for a wrapper that is merely
    // empty.
    delete w;
    EXPECT_EQ (content.getEditor(), nullptr);
    EXPECT_FALSE (content.isShowingNotice());
}

} // namespace AudioProcessorWrapperTest
