// The module instance: its script methods, processing of buffers and arrays with cleaning, the
// bypass crossfade, the stream operators and the reports to the debug logger.

#include "devtools/DebugLogger.h"
#include "tests/support/TestPaths.h"
#include "tests/support/DebugLogRecords.h"
#include "tests/scripting/dsp/DspTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace DspInstanceTest
{
using namespace ovra;
using namespace ovra::test;

/** A rig whose script sees a module "m" of the test library and buffers "l" and "r" of n samples. */
struct InstanceRig : ScriptRig
{
    // The ScriptRig base is complete before these members are built, so the address of its
    // processor can already be handed to the module here.
    explicit InstanceRig (const juce::String& id = "x", int n = 8)
        : module (makeTestInstance (id, &processor)), left (new juce::VariantBuffer (n)), right (new juce::VariantBuffer (n))
    {
        // The script gets at the C++ objects through the properties of one global object, t. A
        // test that needs another buffer adds it to the same object later.
        auto* holder = new juce::DynamicObject();
        holder->setProperty ("m", juce::var (module.get()));
        holder->setProperty ("l", juce::var (left.get()));
        holder->setProperty ("r", juce::var (right.get()));
        engine.setGlobalObject ("t", holder);
        // These variables are further references to the same objects. To let the module go, a test
        // must clear rig.module, m and t.m, not just one of them.
        execute ("var m = t.m;\nvar l = t.l;\nvar r = t.r;");
    }

    // This keeps the module reachable from C++, so a test can compare it with what a script
    // returns or call it without the interpreter.
    juce::ReferenceCountedObjectPtr<DspInstance> module;
    juce::VariantBuffer::Ptr left, right;
};

TEST (DspInstance, InfoParametersAndConstants)
{
    InstanceRig rig;
    EXPECT_EQ (rig.eval ("m.getInfo()").toString(),
               "Name: x\nParameters: 1\nParameter #0: current value: 0.5\n\nConstants: 0\n");
    // An index outside the constants, above or below, gives an empty id and no script error.
    EXPECT_EQ (rig.eval ("m.getConstantId (48)").toString(), "");
    EXPECT_EQ (rig.eval ("m.getConstantId (-1)").toString(), "");
    EXPECT_EQ ((int) rig.eval ("m.getNumParameters()"), 1);
    EXPECT_EQ ((int) rig.eval ("m.getNumConstants()"), 0);
    // Void and undefined are both accepted as the answer for a constant that does not exist.
    const auto none = rig.eval ("m.getConstant (0)");
    EXPECT_TRUE (none.isVoid() || none.isUndefined());

    // Parameter 0 is the only one, so both writes miss: one index is just below the range, the
    // other just above. The read that follows must still find the initial 0.5.
    rig.execute ("m.setParameter (-1, 3.0);\nm.setParameter (1, 3.0);");
    EXPECT_EQ ((double) rig.eval ("m.getParameter (0)"), 0.5);
    rig.execute ("m.setParameter (0, 0.25);");
    EXPECT_EQ ((double) rig.eval ("m.getParameter (0)"), 0.25);
    // The index operator reads and writes the same parameters as getParameter and setParameter.
    rig.execute ("m[0] = 0.75;");
    EXPECT_EQ ((double) rig.eval ("m[0]"), 0.75);
    EXPECT_EQ (rig.eval ("m.getStringParameter (0)").toString(), "");
    EXPECT_EQ (rig.module->getDebugValue(), "x");
    EXPECT_EQ (rig.module->getDebugId().toString(), "x");
}

TEST (DspInstance, CoreModulesPublishTheirConstantsByName)
{
    ScriptRig rig;
    rig.execute ("const var f = Libraries.load (\"core\", \"\").createModule (\"fft\");");
    // With 13 constants the valid indices are 0 to 12. The checks below take one from inside, Hann
    // at 10, and the last, FlatTop at 12.
    EXPECT_EQ ((int) rig.eval ("f.getNumConstants()"), 13);
    EXPECT_EQ (rig.eval ("f.getConstantId (10)").toString(), "Hann");
    EXPECT_EQ ((int) rig.eval ("f.Hann"), 10);
    EXPECT_EQ ((int) rig.eval ("f.getConstant (12)"), 12);

    const auto info = rig.eval ("f.getInfo()").toString();
    // The info text is pinned at both ends of the constant list, so a wrong count or a list that
    // stops early shows up without spelling out every line.
    EXPECT_TRUE (info.contains ("\nConstants: 13\nConstant #0: ImplementationType = 0\n")) << info;
    EXPECT_TRUE (info.endsWith ("Constant #12: FlatTop = 12\n")) << info;

    // A constant's value is its parameter index, so scripts can write the name.
    rig.execute ("f[f.Window] = f.FlatTop;");
    EXPECT_EQ ((int) rig.eval ("f.getParameter (f.Window)"), 12);
}

TEST (DspInstance, ConstantsOfEveryKindStayWithinTheirBuffers)
{
    // This module offers one constant of each kind: a whole number, a fraction, a text and a
    // buffer. They are read by index or as properties by name.
    InstanceRig rig ("constants");
    EXPECT_EQ ((int) rig.eval ("m.getNumConstants()"), 4);
    // The comparison is exact, so one character missing or added at the end of the 64 fails. The
    // same holds for the 512 characters of the text below.
    EXPECT_EQ (rig.eval ("m.getConstantId (0)").toString(), juce::String::repeatedString ("n", 64));
    EXPECT_EQ ((int) rig.eval ("m.getConstant (0)"), 7);
    EXPECT_EQ ((double) rig.eval ("m.Ratio"), 1.5);
    EXPECT_EQ (rig.eval ("m.Text").toString(), juce::String::repeatedString ("t", 512));

    // The buffer constant views the module's table, also after the module moved it.
    EXPECT_EQ ((double) rig.eval ("m.Table[3]"), 0.25);
    // Preparing with a block size of 6 gives the table six entries, so index 5 is the last. The
    // script fetches m.Table anew each time, which has to reflect the new length and place.
    rig.execute ("m.prepareToPlay (44100, 6);");
    EXPECT_EQ ((int) rig.eval ("m.Table.length"), 6);
    EXPECT_EQ ((double) rig.eval ("m.Table[5]"), 0.75);
    auto* table = juce::VariantBuffer::getBuffer (rig.eval ("m.Table"));
    ASSERT_NE (table, nullptr);

    // Once the instance goes, the buffer no longer refers to the module's memory.
    juce::var keep (table);
    // The var made just before holds its own reference to the buffer, so table may still be read
    // after the instance has gone. All three references to the module are dropped here: this one,
    // m and t.m.
    rig.module = nullptr;
    rig.execute ("m = 0;\nt.m = 0;");
    EXPECT_EQ (table->getNumSamples(), 0);
}

TEST (DspInstance, ProcessingNeedsPreparationAndChecksItsInput)
{
    InstanceRig rig;
    EXPECT_TRUE (rig.errorOf ("m.processBlock (l);").contains ("x: prepareToPlay must be called before processing buffers."));

    // A sample rate of zero and a block size of zero each leave the instance unprepared, and
    // neither call raises a script error.
    rig.execute ("m.prepareToPlay (0, 512);\nm.prepareToPlay (44100, 0);");
    EXPECT_FALSE (rig.module->isPrepared());

    rig.execute ("m.prepareToPlay (44100, 8);");
    EXPECT_TRUE (rig.module->isPrepared());

    // Four samples against the eight of l, for the size mismatch below.
    juce::VariantBuffer::Ptr shorter (new juce::VariantBuffer (4));
    rig.engine.getRoot();
    rig.eval ("t").getDynamicObject()->setProperty ("s", juce::var (shorter.get()));

    struct Case { const char* code; const char* message; };

    // In three of these cases l is valid and comes first, so the whole array has to be checked
    // before any channel is processed; otherwise l would already hold 1. The last case passes 17
    // buffers, one over the limit.
    for (const auto& c : { Case { "m.processBlock ([l, t.s]);", "Buffer size mismatch" },
                           Case { "m.processBlock ([l, 5]);", "processBlock must be called on array of buffers" },
                           Case { "m.processBlock (5);", "Data Buffer is not valid" },
                           Case { "m.processBlock ([l, r, l, r, l, r, l, r, l, r, l, r, l, r, l, r, l]);", "at most 16 buffers" } })
    {
        EXPECT_TRUE (rig.errorOf (c.code).contains (c.message)) << c.code;
        EXPECT_EQ (rig.left->getReadPointer()[0], 0.0f) << c.code; // nothing was processed
    }

    // The module adds 1 to each sample of each buffer it gets. The left buffer goes through both
    // calls and ends at 2, the right one only through the second and ends at 1.
    rig.execute ("m.processBlock (l);\nm.processBlock ([l, r]);");
    EXPECT_EQ (rig.left->getReadPointer()[7], 2.0f);
    EXPECT_EQ (rig.right->getReadPointer()[7], 1.0f);
}

TEST (DspInstance, NonNormalNumbersAreCleanedAroundTheModule)
{
    InstanceRig rig ("passive");
    rig.execute ("m.prepareToPlay (44100, 8);");

    // In order: not a number, a value below the smallest normal float (about 1.2e-38), infinity
    // and negative zero.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), 1.0e-40f, std::numeric_limits<float>::infinity(), -0.0f };

    for (const bool asArray : { false, true })
    {
        auto* l = rig.left->getWritePointer();
        auto* r = rig.right->getWritePointer();

        // The buffers are filled again in each round, because the round before has replaced the
        // bad values with zeros.
        for (int i = 0; i < 4; ++i)
            l[i] = r[i] = bad[i];

        l[4] = r[4] = 0.5f;
        rig.execute (asArray ? "m.processBlock ([l, r]);" : "m.processBlock (l);");

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (l[i], 0.0f) << asArray << " " << i;
            // Negative zero compares equal to zero, so only the sign bit shows that it was
            // replaced too.
            EXPECT_FALSE (std::signbit (l[i]));
        }

        // An ordinary value has to come through unchanged, which shows that the cleaning does not
        // simply wipe the block.
        EXPECT_EQ (l[4], 0.5f);
    }
}

TEST (DspInstance, BypassCrossfadesOnceAndThenPassesTheData)
{
    InstanceRig rig ("x", 8);
    rig.execute ("m.prepareToPlay (44100, 8);\nm.setBypassed (true);");
    EXPECT_TRUE ((bool) rig.eval ("m.isBypassed()"));

    // Dry 0, processed 1: the block fades from processed to dry.
    rig.execute ("m.processBlock ([l, r]);");
    // This pointer is read again after later fills and blocks, so the test also relies on
    // processing working in the buffer's own storage.
    const auto* l = rig.left->getReadPointer();
    EXPECT_FLOAT_EQ (l[0], 1.0f);

    for (int i = 1; i < 8; ++i)
        EXPECT_LT (l[i], l[i - 1]) << i;

    // The share of the processed signal at sample i is 1 - i / 8. It starts at 1 and ends at 1 / 8
    // for i = 7; the dry signal is 0 and adds nothing.
    EXPECT_NEAR (l[7], 1.0f / 8.0f, 1.0e-6);

    // Bypassed without a change pending: untouched.
    rig.left->fill (0.25f);
    // The block above has used up the fade, so neither form of the call may change the data now.
    rig.execute ("m.processBlock ([l, r]);\nm.processBlock (l);");
    EXPECT_EQ (rig.left->getReadPointer()[3], 0.25f);

    // Switched on again: from dry to processed once, then processing as usual.
    rig.left->fill (0.0f);
    rig.execute ("m.setBypassed (false);\nm.processBlock ([l, r]);");
    // The ramp now runs the other way with a share of i / 8: 0 at the first sample and 7 / 8 at
    // the last.
    EXPECT_FLOAT_EQ (l[0], 0.0f);
    EXPECT_NEAR (l[7], 7.0f / 8.0f, 1.0e-6);
    rig.left->fill (0.0f);
    // No fade is left, so a cleared buffer gets the full 1 at every sample.
    rig.execute ("m.processBlock ([l, r]);");
    EXPECT_EQ (l[5], 1.0f);

    // A crossfade over more than the prepared block, or without two channels, is refused.
    juce::VariantBuffer::Ptr a (new juce::VariantBuffer (16)), b (new juce::VariantBuffer (16));
    rig.eval ("t").getDynamicObject()->setProperty ("a", juce::var (a.get()));
    rig.eval ("t").getDynamicObject()->setProperty ("b", juce::var (b.get()));
    // This leaves a fade pending, and both refusals below depend on it. The first call throws on
    // 16 samples against the prepared 8 and must not use the fade up, or the second would not ask
    // for two channels.
    rig.execute ("m.setBypassed (true);");
    EXPECT_TRUE (rig.errorOf ("m.processBlock ([t.a, t.b]);").contains ("exceeds the prepared block size"));
    EXPECT_TRUE (rig.errorOf ("m.processBlock ([l]);").contains ("Array wasn't initialized correctly"));
}

TEST (DspInstance, PreparingAgainResizesTheCrossfadeAndUnloadingGivesTheObjectBack)
{
    // The counter is shared by all modules of this type, so the test compares with the count at
    // its start and not with fixed numbers.
    const auto before = PlainTestModule::live.load();
    auto m = makeTestInstance ("x");
    EXPECT_EQ (PlainTestModule::live.load(), before + 1);

    juce::VariantBuffer::Ptr l (new juce::VariantBuffer (16)), r (new juce::VariantBuffer (16));
    const juce::var pair (juce::Array<juce::var> { juce::var (l.get()), juce::var (r.get()) });
    m->prepareToPlay (44100.0, 8);
    m->setBypassed (true);
    // Called straight from C++, the refusal arrives as a thrown juce::String; in a script the same
    // text shows up as the error message. Here 16 samples meet a prepared size of 8.
    EXPECT_THROW (m->processBlock (pair), juce::String);
    // Preparing for 16 samples makes room for the pair that was just refused.
    m->prepareToPlay (44100.0, 16);
    EXPECT_NO_THROW (m->processBlock (pair));

    // Unloading destroys the module at once although m is still held. The instance stays usable:
    // it reports that nothing is loaded and lets blocks pass.
    m->unload();
    EXPECT_EQ (PlainTestModule::live.load(), before);
    EXPECT_EQ (m->getInfo(), "No module loaded");
    l->fill (0.5f);
    // Even with a change of bypass requested, a block without a module must neither throw nor
    // touch the 0.5.
    m->setBypassed (false);
    EXPECT_NO_THROW (m->processBlock (pair));
    EXPECT_EQ (l->getReadPointer()[0], 0.5f);

    // A name that is no identifier leaves the debug id empty; the instance still works.
    juce::ReferenceCountedObjectPtr<DspInstance> named (new DspInstance (nullptr, "a b"));
    named->setDebugId ("a b");
    EXPECT_TRUE (named->getDebugId().isNull());
}

TEST (DspInstance, StreamOperatorsProcessAndGiveTheModuleBack)
{
    InstanceRig rig;
    rig.execute ("m.prepareToPlay (44100, 8);\nvar back = m << l;\nvar back2 = m >> [l, r];");
    // Both operators return the module itself and not a copy or the buffer. They also both process
    // in place, so the left buffer, used in each, has gained 1 twice.
    EXPECT_EQ (rig.eval ("back").getObject(), rig.module.get());
    EXPECT_EQ (rig.eval ("back2").getObject(), rig.module.get());
    EXPECT_EQ (rig.left->getReadPointer()[0], 2.0f);
    EXPECT_EQ (rig.right->getReadPointer()[0], 1.0f);

    // Other right-hand values leave everything alone.
    rig.execute ("var same = m << 5;");
    EXPECT_EQ (rig.eval ("same").getObject(), rig.module.get());
    EXPECT_EQ (rig.left->getReadPointer()[0], 2.0f);
}

TEST (DspInstance, ProcessingAllocatesNothing)
{
    auto m = makeTestInstance ("x");
    m->prepareToPlay (44100.0, 256);
    juce::VariantBuffer::Ptr l (new juce::VariantBuffer (256)), r (new juce::VariantBuffer (256));
    juce::Array<juce::var> pair { juce::var (l.get()), juce::var (r.get()) };
    // The arguments are built before the counting starts, because creating arrays and vars
    // allocates by itself.
    const juce::var array (pair), single (l.get());

    ScopedAllocationCount counting;
    // The calls take each path once: an array, a single buffer, the fade into bypass, the bypassed
    // state and the fade back.
    m->processBlock (array);
    m->processBlock (single);
    m->setBypassed (true);
    m->processBlock (array);
    m->processBlock (array);
    m->setBypassed (false);
    m->processBlock (array);
    EXPECT_EQ (allocationCount.load(), 0);
}

TEST (DspInstance, LoggingRecordsAProcessBlockThatFindsTheLockTaken)
{
    InstanceRig rig;
    rig.module->prepareToPlay (44100.0, 8);
    const ovra::test::ScopedHome logHome; // the log file goes into a fresh application-data folder
    getDebugLogger (rig.mc).startLogging();
    // The result is dropped: the call only clears what was logged before, so that it cannot count
    // as a finding below.
    ovra::test::takeLoggedFailures (getDebugLogger (rig.mc));

    std::atomic<bool> inside { false };
    // The hook runs inside the module's setParameter and keeps that call busy for 100 ms, long
    // enough for the block below to find the lock taken.
    PlainTestModule::onSetParameter = [&inside]
    {
        inside.store (true);
        juce::Thread::sleep (100);
    };

    std::thread setter ([&rig] { rig.module->setParameter (0, 0.1f); });

    // Without this wait the block could run before the setter holds the lock, and nothing would be
    // recorded.
    while (! inside.load())
        juce::Thread::yield();

    const juce::Array<juce::var> pair { juce::var (rig.left.get()), juce::var (rig.right.get()) };
    rig.module->processBlock (juce::var (pair)); // waits for the setter
    setter.join();
    // The hook refers to a local variable, so it has to go before the test ends, and only after
    // the join, when the setter can no longer be calling it.
    PlainTestModule::onSetParameter = nullptr;

    bool inversion = false;
    for (const auto& f : ovra::test::takeLoggedFailures (getDebugLogger (rig.mc)))
        if (f.failureType == (int) DebugLogger::FailureType::PriorityInversion)
            inversion = f.location == DebugLogger::DspInstanceRendering && f.id == "x";

    EXPECT_TRUE (inversion);
    // The block was late but not skipped: the module still added its 1.
    EXPECT_EQ (rig.left->getReadPointer()[0], 1.0f);

    // One buffer instead of two trips the assertion of the script effect's rendering.
    rig.module->processBlock (juce::var (juce::Array<juce::var> { juce::var (rig.left.get()) }));
    bool assertion = false;
    for (const auto& f : ovra::test::takeLoggedFailures (getDebugLogger (rig.mc)))
        assertion = assertion || (f.failureType == (int) DebugLogger::FailureType::Assertion && f.location == DebugLogger::ScriptFXRendering && f.value == 165.0);

    EXPECT_TRUE (assertion);
    getDebugLogger (rig.mc).stopLogging();
}

TEST (DspInstance, ProcessingRacesCleanlyWithChangesFromAnotherThread)
{
    auto m = makeTestInstance ("x");
    m->prepareToPlay (44100.0, 64);
    juce::VariantBuffer::Ptr l (new juce::VariantBuffer (64)), r (new juce::VariantBuffer (64));
    const juce::var array (juce::Array<juce::var> { juce::var (l.get()), juce::var (r.get()) });
    std::atomic<bool> done { false };

    std::thread changer ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            // The parameter runs through 0 to 6 and bypass flips on every pass, so fades keep
            // starting while blocks are processed.
            m->setParameter (0, (float) (i % 7));
            m->setBypassed ((i & 1) != 0);
        }
    });

    for (int block = 0; block < 3000; ++block)
    {
        // Starting from 0, a sample ends at 0 when bypassed, at 1 when processed and in between
        // during a fade. Without this reset the values would add up from block to block and the
        // bounds below would not hold.
        l->fill (0.0f);
        m->processBlock (array);

        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (l->getReadPointer()[i] >= 0.0f && l->getReadPointer()[i] <= 1.0f) << block;
    }

    // The changer loops until it sees this flag, so it has to be set before the join.
    done.store (true);
    changer.join();
}

} // namespace DspInstanceTest
