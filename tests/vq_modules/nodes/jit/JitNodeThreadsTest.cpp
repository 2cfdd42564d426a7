// Code nodes under concurrent use: "Code" changes (and parameter values) on the message thread
// while another thread renders the network, mono and polyphonic (ThreadSanitizer checks the
// compile guard's hand-over); hostile code set while audio renders is refused with a located
// message on the console and the old code plays on (AddressSanitizer and UBSan check the
// rendering thread); the audio-file blocks compiled code sees stay readable after a reload.
#include <gtest/gtest.h>

#include "scripting/processors/ComplexDataHolder.h"
#include "tests/vq_modules/nodes/core/FilePlayerRig.h"
#include "tests/vq_modules/nodes/jit/JitTestPrograms.h"
#include "vq_modules/nodes/jit/OvraBufferHandler.h"

#include <atomic>
#include <random>
#include <thread>

namespace JitNodeThreadsTest
{
using namespace vennet;
using namespace vennet::jittest;

/** Renders the network on a thread of its own until stopped: blocks of 64 through the audio
    entry (mono) or voices 0 ... 255 in turn (poly), checking that every sample stays finite. */
struct Renderer
{
    explicit Renderer (DspNetwork& n) : network (n)
    {
        thread = std::thread ([this]
                              {
                                  juce::AudioSampleBuffer buffer (2, 64);

                                  while (! stop.load())
                                  {
                                      for (int c = 0; c < 2; ++c)
                                          for (int i = 0; i < 64; ++i)
                                              buffer.setSample (c, i, 0.25f * std::sin (0.1f * (float) (i + c)));

                                      bool done = false;

                                      if (network.isPolyphonic())
                                      {
                                          nodetest::Block b (buffer);
                                          done = network.renderVoice (b.d, blocks.load() & 255);
                                      }
                                      else
                                      {
                                          done = network.process (buffer, nullptr);
                                      }

                                      if (done)
                                          rendered.fetch_add (1);

                                      for (int c = 0; c < 2; ++c)
                                          for (int i = 0; i < 64; ++i)
                                              if (! std::isfinite (buffer.getSample (c, i)))
                                                  nonFinite.store (true);

                                      blocks.fetch_add (1);
                                      std::this_thread::yield();
                                  }
                              });
    }

    ~Renderer() { finish(); }

    void finish()
    {
        stop.store (true);

        if (thread.joinable())
            thread.join();
    }

    /** Waits (bounded) until the renderer has done some blocks more. */
    void waitForBlocks (int more)
    {
        const int target = blocks.load() + more;

        for (int i = 0; i < 20000 && blocks.load() < target; ++i)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }

    DspNetwork& network;
    std::atomic<bool> stop { false }, nonFinite { false };
    std::atomic<int> blocks { 0 }, rendered { 0 };
    std::thread thread;
};

const char* const cycle[] = { programs::gain, programs::onePole, programs::stereoSwap, programs::clip, programs::byIndex, programs::prepareAndReset, programs::channelAndFrame };

TEST (JitNodeThreads, RecompilesAndValuesWhileAnotherThreadRenders)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Rig rig (polyphonic);
        auto* frames = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("frames", "container.framex_block")));
        ASSERT_NE (frames, nullptr);
        auto* inRoot = rig.add (jitTree ("a", programs::gain));
        auto* inFrames = rig.add (jitTree ("b", programs::onePole), frames);
        ASSERT_NE (inRoot, nullptr);
        ASSERT_NE (inFrames, nullptr);
        rig.network.prepareToPlay (sampleRate, 64);

        Renderer renderer (rig.network);
        const int rounds = polyphonic ? 6 : 60;

        for (int r = 0; r < rounds; ++r)
        {
            setCode (*inRoot, cycle[(size_t) r % std::size (cycle)]);
            setCode (*inFrames, cycle[(size_t) (r + 3) % std::size (cycle)]);

            for (auto* n : { inRoot, inFrames })
                for (int i = 0; i < n->getNumParameters(); ++i)
                    n->getParameter (i)->storeVoiceValue (0.1 * (r % 10));

            renderer.waitForBlocks (2);
        }

        renderer.finish();
        EXPECT_FALSE (renderer.nonFinite.load());
        EXPECT_GT (renderer.rendered.load(), 0);

        for (auto* n : { inRoot, inFrames })
        {
            auto& o = dynamic_cast<JitNodeBase&> (*n).getJitObject();
            EXPECT_EQ (o.getGuard().getNumReaders(), 0);
            EXPECT_FALSE (o.getGuard().isCompiling());
            EXPECT_EQ (o.getNumFailedCompiles(), 0);
        }

        // A retried compile may still wait in the message queue.
        ovra::test::runMessageLoopFor (20);
    }
}

/** A script processor holding the network "fx", whose console the tests read. */
struct ScriptRig : public playertest::PlayerRig
{
    NodeBase* addCode (const juce::String& id, const juce::String& code)
    {
        auto* node = network->createNodesFromTree (true, jitTree (id, code), true);

        if (node != nullptr)
            root().addNode (node);

        return node;
    }
};

juce::String mutate (juce::String text, std::mt19937& random)
{
    const juce::String alphabet = "{}()[];=+-*/<>&|!?:.,0123456789abcxyzfloatintblockvoidreturn \n\t";
    const int edits = 1 + (int) (random() % 4);

    for (int e = 0; e < edits; ++e)
    {
        const int at = text.isEmpty() ? 0 : (int) (random() % (unsigned) text.length());
        const auto c = juce::String::charToString (alphabet[(int) (random() % (unsigned) alphabet.length())]);

        switch (random() % 3)
        {
            case 0: text = text.substring (0, at) + text.substring (at + 1); break;
            case 1: text = text.substring (0, at) + c + text.substring (at); break;
            default: text = text.substring (0, at) + c + text.substring (at + 1); break;
        }
    }

    return text;
}

TEST (JitNodeThreads, HostileCodeWhileAudioRendersIsRefusedAndTheOldCodePlaysOn)
{
    ScriptRig rig;
    ASSERT_NE (rig.network, nullptr);
    auto* node = rig.addCode ("code", programs::clip);
    ASSERT_NE (node, nullptr);
    rig.network->prepareToPlay (44100.0, 64);
    rig.takeConsoleMessages();
    auto& object = dynamic_cast<JitNodeBase&> (*node).getJitObject();

    juce::String deepNesting = "float processSample(float x) { return ";

    for (int i = 0; i < 400; ++i)
        deepNesting << "(";

    deepNesting << "x";

    for (int i = 0; i < 400; ++i)
        deepNesting << ")";

    deepNesting << "; }";

    juce::String deepBlocks = "void reset() ";

    for (int i = 0; i < 300; ++i)
        deepBlocks << "{ ";

    for (int i = 0; i < 300; ++i)
        deepBlocks << "} ";

    const juce::String refused[] = {
        "float processSample(float x { return x; }",
        "void processFrame(block f) { f[0] = ; }",
        "void processChannel(block b, int c) { undefinedCall(b); }",
        "span<float, 2> s;\nvoid processFrame(block f) { s[7] = f[0]; }",
        "span<float, 2> s;\nvoid processFrame(block f) { int i = 1; s[i] = f[0]; }",
        "span<float, 100000000000> s;",
        deepNesting,
        deepBlocks,
        "}",
        "void processSample(float x) { return x; }\nvoid processSample(float x) { return x; }",
    };

    Renderer renderer (*rig.network);

    auto expectRefused = [&] (const juce::String& code)
    {
        const int installed = object.getNumInstalledCompiles();
        const int failed = object.getNumFailedCompiles();
        setCode (*node, code);

        if (object.getNumFailedCompiles() == failed)
            return false;

        EXPECT_EQ (object.getNumInstalledCompiles(), installed);
        const auto messages = rig.takeConsoleMessages();
        EXPECT_TRUE (messages.joinIntoString ("\n").contains ("code: Line ")) << code << "\n" << messages.joinIntoString ("\n");
        return true;
    };

    for (const auto& code : refused)
        EXPECT_TRUE (expectRefused (code)) << code;

    // Wrong signatures compile, and every callback of the wrong kind counts as absent.
    setCode (*node, "double processSample(double x) { return x; }\nvoid processFrame(int f) { }\nint handleEvent(double e) { return 1; }\n"
                    "void setGain(float v) { }\nvoid prepare(int a) { }\n");
    EXPECT_EQ (object.getCallbackMode (true), -1);
    EXPECT_EQ (object.getCallbackMode (false), -1);
    EXPECT_EQ (node->getNumParameters(), 1);
    node->getParameter (0)->storeVoiceValue (0.5);

    // The test programs, each mutated many times: whatever compiles plays, whatever does not is
    // refused with its line and leaves the code that played.
    std::mt19937 random (169);
    int numRefused = 0;

    for (int i = 0; i < 10000; ++i)
    {
        const auto code = mutate (cycle[(size_t) i % std::size (cycle)], random);

        if (! expectRefused (code))
            setCode (*node, programs::clip);
        else
            ++numRefused;
    }

    EXPECT_GT (numRefused, 1000);
    renderer.finish();
    EXPECT_FALSE (renderer.nonFinite.load());
    EXPECT_GT (renderer.rendered.load(), 0);

    // The last code that compiled still plays.
    setCode (*node, programs::clip);
    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    b.setSample (0, 3, 0.9f);
    ASSERT_TRUE (rig.network->process (b, nullptr));
    EXPECT_EQ (b.getSample (0, 3), 0.5f);
}

// A stored network whose code cannot run safely is restored as a node that passes the audio:
// locals beyond the stack bound of a function would overflow the audio thread's stack on the
// first block, and a span of no elements has no loop to run.
TEST (JitNodeThreads, StoredCodeTheStackOrASpanSizeCannotHoldIsRefusedAtRestore)
{
    const struct
    {
        const char* code;
        const char* reason;
    } cases[] = {
        { "float processSample(float x) {\n  span<double, 1000000> a;\n  span<double, 1000000> b;\n  a[0] = x;\n  b[1] = x;\n"
          "  return (float) (a[0] + b[1]);\n}\n",
          "code: Line 2: Stack frame too large: the objects of one function may take at most 1 MB" },
        { "float processSample(float x) {\n  span<float, -1> s;\n  for (auto& e : s) { x += e; }\n  return x;\n}\n", "code: Line 2: Span size must be at least 1" },
    };

    for (const auto& c : cases)
    {
        ScriptRig rig;
        ASSERT_NE (rig.network, nullptr);
        rig.takeConsoleMessages();
        auto* node = rig.addCode ("code", c.code);
        ASSERT_NE (node, nullptr) << c.code;
        auto& object = dynamic_cast<JitNodeBase&> (*node).getJitObject();
        const auto messages = rig.takeConsoleMessages().joinIntoString ("\n");
        EXPECT_TRUE (messages.contains (c.reason)) << messages;
        EXPECT_EQ (object.getNumInstalledCompiles(), 0) << c.code;

        rig.network->prepareToPlay (44100.0, 64);
        juce::AudioSampleBuffer b (2, 64);
        b.clear();
        b.setSample (0, 3, 0.25f);
        ASSERT_TRUE (rig.network->process (b, nullptr));
        EXPECT_EQ (b.getSample (0, 3), 0.25f) << c.code;
    }
}

TEST (JitNodeThreads, AudioFileBlocksStayReadableAfterAReload)
{
    ScriptRig rig;
    const auto first = playertest::writeWav (rig.home, "first.wav", 44100.0, 2, 100, [] (int c, int i) { return c == 0 ? 0.001f * (float) i : -1.0f; });
    const auto second = playertest::writeWav (rig.home, "second.wav", 44100.0, 1, 3000, [] (int, int) { return 0.5f; });
    auto& slot0 = rig.file (0);
    slot0.loadFile (first);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return slot0.getBuffer()->all.getNumSamples() == 100; }));
    auto* holder = dynamic_cast<ovra::ComplexDataHolder*> (rig.p);
    ASSERT_NE (holder, nullptr);
    ASSERT_NE (holder->getOrCreateAudioFile (1), nullptr); // a slot whose file holds nothing

    // Straight on a handler: slot 0 over its first channel, the empty slot registers nothing.
    OvraBufferHandler handler (dynamic_cast<DspNetwork::Holder*> (rig.p));
    handler.registerExternalItems();
    const float sentinelValue = 7.0f;
    float sentinel[1] = { sentinelValue };
    const auto b0 = handler.getData ("AudioFile0", tumo::TypedValue (tumo::block (sentinel, 1))).toBlock();
    ASSERT_EQ (b0.size(), 100);
    EXPECT_EQ (b0.getData(), slot0.getBuffer()->all.getReadPointer (0));
    EXPECT_EQ (handler.getData ("AudioFile1", tumo::TypedValue (tumo::block (sentinel, 1))).toBlock().getData(), sentinel);
    EXPECT_EQ (holder->getNumAudioFiles(), 2);

    // Through a code node's compile; then the file is loaded again: the block still reads the
    // samples it was registered over (AddressSanitizer checks the reads).
    auto* node = rig.addCode ("code", programs::clip);
    ASSERT_NE (node, nullptr);
    auto* nodeHandler = dynamic_cast<OvraBufferHandler*> (&dynamic_cast<JitNodeBase&> (*node).getJitObject().getGlobalScope().getBufferHandler());
    ASSERT_NE (nodeHandler, nullptr);
    EXPECT_EQ (nodeHandler->getNumKeptBuffers(), 1);
    const auto registered = nodeHandler->getData ("AudioFile0", tumo::TypedValue (tumo::block (sentinel, 1))).toBlock();
    ASSERT_EQ (registered.size(), 100);

    slot0.loadFile (second);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return slot0.getBuffer()->all.getNumSamples() == 3000; }));
    setCode (*node, programs::stereoSwap);

    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (registered[i], 0.001f * (float) i) << i;
        ASSERT_EQ (b0[i], 0.001f * (float) i) << i;
    }

    EXPECT_EQ (nodeHandler->getNumKeptBuffers(), 1);
}
} // namespace JitNodeThreadsTest

namespace JitNodeThreadsTest
{
TEST (JitNodeThreads, NoReaderRunsWhileTheExclusiveSideHoldsTheGuard)
{
    core::CompileGuard guard;
    std::atomic<int> inside { 0 }, exclusiveInside { 0 }, overlaps { 0 }, skipped { 0 };
    std::atomic<bool> stop { false };
    std::vector<std::thread> readers;

    for (int t = 0; t < 3; ++t)
        readers.emplace_back ([&]
                              {
                                  while (! stop.load())
                                  {
                                      const core::CompileGuard::Reader r (guard);

                                      if (! r)
                                      {
                                          skipped.fetch_add (1);
                                          continue;
                                      }

                                      inside.fetch_add (1);

                                      if (exclusiveInside.load() != 0)
                                          overlaps.fetch_add (1);

                                      inside.fetch_sub (1);
                                  }
                              });

    int entered = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const core::CompileGuard::Exclusive e (guard, 100000);

        if (! e)
            continue;

        ++entered;
        exclusiveInside.store (1);

        if (inside.load() != 0)
            overlaps.fetch_add (1);

        std::this_thread::yield();
        exclusiveInside.store (0);
    }

    stop.store (true);

    for (auto& t : readers)
        t.join();

    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_GT (entered, 0);
    EXPECT_EQ (guard.getNumReaders(), 0);
    EXPECT_FALSE (guard.isCompiling());
    EXPECT_EQ (JitNode::getStaticId(), JitPolyNode::getStaticId());
    EXPECT_EQ (JitNode::getStaticId().toString(), "jit");
}

TEST (JitNodeThreads, AParameterSyncThatMeetsACallInProgressWaitsForIt)
{
    Rig rig;
    auto* node = rig.add (jitTree ("code", programs::gain));
    ASSERT_NE (node, nullptr);
    auto& object = dynamic_cast<JitNodeBase&> (*node).getJitObject();
    std::atomic<bool> registered { false };

    // A call in progress that ends a little later: the compile and the parameter read wait for
    // it, and the node ends with the new code's parameters, never with none.
    std::thread call ([&]
                      {
                          ASSERT_TRUE (object.getGuard().enterReader());
                          registered.store (true);
                          std::this_thread::sleep_for (std::chrono::milliseconds (30));
                          object.getGuard().exitReader();
                      });

    while (! registered.load())
        std::this_thread::yield();

    setCode (*node, programs::channelAndFrame);
    call.join();
    EXPECT_EQ (object.getCallbackMode (false), 1);
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain" }));

    // The same with a reader that outstays the bounded wait: the parameters stay as they were
    // until the retried compile brings them in step.
    std::atomic<bool> release { false };
    registered.store (false);
    std::thread longCall ([&]
                          {
                              ASSERT_TRUE (object.getGuard().enterReader());
                              registered.store (true);

                              while (! release.load())
                                  std::this_thread::sleep_for (std::chrono::milliseconds (1));

                              object.getGuard().exitReader();
                          });

    while (! registered.load())
        std::this_thread::yield();

    setCode (*node, "void setA(double v) { }\nvoid setB(double v) { }\n");
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "Gain" }));
    release.store (true);
    longCall.join();
    ovra::test::runMessageLoopUntil ([&] { return node->getNumParameters() == 2; });
    EXPECT_EQ (parameterIds (*node), juce::StringArray ({ "A", "B" }));
}
} // namespace JitNodeThreadsTest
