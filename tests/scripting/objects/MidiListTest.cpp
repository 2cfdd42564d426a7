/*
 * Exercises MidiList, a list of 128 integer entries in which -1 marks an unset entry, both from
 * scripts and directly from C++. The script tests register a small API class whose factory
 * function hands new lists to the engine, then compare a textual description of an evaluated
 * expression with the expected text. The C++ tests cover the byte layout of the Base64 form,
 * allocation-free entry operations, and one writer thread running against a reader.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "scripting/objects/MidiList.h"

#include <thread>

namespace MidiListTest
{
using namespace ovra;
using ovra::ScriptingObjects::MidiList;
using ovra::test::describe;

/** Scripts create lists through a global object, as they do with the engine namespace. */
struct Lists : public ApiClass
{
    Lists() : ApiClass (0)
    {
        // juce::var holds the list by reference count, so it lives as long as a script value
        // refers to it.
        addFunction ("createMidiList", [] (ApiClass*) -> juce::var { return juce::var (new MidiList (nullptr)); });
    }

    juce::Identifier getObjectName() const override { return "Lists"; }
};

struct MidiListScript : public ::testing::Test
{
    MidiListScript() { engine.registerApiClass (new Lists()); }

    juce::String eval (const juce::String& script, const juce::String& expression)
    {
        return describe (test::run (engine, script, expression));
    }

    // Shared by the eval() calls within one test, so variables declared by an earlier script stay
    // visible to later expressions.
    OvraJavascriptEngine engine;
};

TEST (MidiListScripts, MethodsFollowTheSetEntries)
{
    struct Case { const char* script; const char* expression; const char* expected; };

    // Writing -1 removes an entry, while 0 counts as a real value. Indices outside 0 to 127 read
    // as -1 and ignore writes. Fractions are cut toward zero: 64.9 is stored as 64, -3.7 as -3,
    // and index 5.8 reads entry 5. getIndex(-1) gives -1 on an empty list, but 0 once only entry
    // 10 is set, because entry 0 is then the first unset one.
    const Case cases[] = {
        { "", "[l.isEmpty(), l.getNumSetValues(), l.getValue(5), l.getValueAmount(-1), l.getValueAmount(3), l.getIndex(-1)]",
          "array:[true, 0, -1, 128, 0, -1]" },
        { "l.setValue(60, 100); l.setValue(60, 101);", "[l.getNumSetValues(), l.getValue(60)]", "array:[1, 101]" },
        { "l.setValue(60, 100); l.setValue(60, -1);", "[l.getNumSetValues(), l.isEmpty()]", "array:[0, true]" },
        { "l.setValue(128, 1); l.setValue(-1, 1);", "[l.getNumSetValues(), l.getValue(128), l.getValue(-1)]", "array:[0, -1, -1]" },
        { "l.setValue(-1, -1); l.setValue(3, -1);", "[l.getNumSetValues(), l.isEmpty()]", "array:[0, true]" },
        { "l.fill(0);", "[l.getNumSetValues(), l.isEmpty(), l.getIndex(0), l.getValueAmount(0)]", "array:[128, false, 0, 128]" },
        { "l.fill(4); l.fill(-1);", "[l.getNumSetValues(), l.isEmpty(), l.getValueAmount(-1)]", "array:[0, true, 128]" },
        { "l.fill(4); l.clear();", "[l.getNumSetValues(), l.getValue(0)]", "array:[0, -1]" },
        { "l.setValue(10, 7);", "[l.getValueAmount(-1), l.getIndex(-1), l.getIndex(7), l.getIndex(8)]", "array:[127, 0, 10, -1]" },
        { "l.setValue(5, 64.9); l.setValue(6, -3.7);", "[l.getValue(5), l.getValue(6), l.getValue(5.8)]", "array:[64, -3, 64]" },
        // Subscripts read and write like the methods.
        { "l[5] = 10; l[127] = 3; l[128] = 1;", "[l[5], l.getValue(127), l.getNumSetValues(), l[128]]", "array:[10, 3, 2, -1]" },
        { "l[9] = 2; l[9] = -1;", "[l.getNumSetValues(), l[9]]", "array:[0, -1]" },
    };

    for (auto& c : cases)
    {
        // Each script declares the same const l, so each case gets its own engine.
        OvraJavascriptEngine fresh;
        fresh.registerApiClass (new Lists());
        const auto script = juce::String ("const var l = Lists.createMidiList();\n") + c.script;
        EXPECT_EQ (describe (test::run (fresh, script, c.expression)), c.expected) << c.script;
    }
}

TEST_F (MidiListScript, TextFormRoundTrips)
{
    // filled starts with 9 in each entry, so restoring the empty text must both overwrite the
    // values and bring the count back to 0.
    const auto script = "const var empty = Lists.createMidiList();\n"
                        "const var three = Lists.createMidiList();\n"
                        "three.setValue(0, 1); three.setValue(64, -5); three.setValue(127, 100000);\n"
                        "const var text = empty.getBase64String();\n"
                        "const var filled = Lists.createMidiList(); filled.fill(9); filled.restoreFromBase64String(text);\n"
                        "const var copy = Lists.createMidiList(); copy.restoreFromBase64String(three.getBase64String());";

    // 128 entries of 4 bytes make 512 bytes; Base64 turns them into 171 groups of 4 characters,
    // 684 in total, the last group padded with one "=".
    EXPECT_EQ (eval (script, "[text.length, text.substring(682, 684), filled.isEmpty(), filled.getNumSetValues(), filled.getValue(3)]"),
               "array:[684, \"8=\", true, 0, -1]");
    // The empty script relies on copy still existing in the engine from the previous eval().
    EXPECT_EQ (eval ("", "[copy.getNumSetValues(), copy.isEmpty(), copy.getValue(0), copy.getValue(64), copy.getValue(127)]"),
               "array:[3, false, 1, -5, 100000]");
}

TEST (MidiListText, BytesAreLittleEndianAndPartialTextKeepsTheRest)
{
    MidiList list (nullptr);
    list.setValue (0, 0x01020304);

    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, list.getBase64String()));
    // Must stop the test on failure, since the raw byte reads below depend on this size.
    ASSERT_EQ (decoded.getDataSize(), 512u);
    auto* bytes = static_cast<const juce::uint8*> (decoded.getData());
    EXPECT_EQ (bytes[0], 4);
    EXPECT_EQ (bytes[3], 1);
    // Byte 4 begins entry 1, which is unset: -1 has all its bits set.
    EXPECT_EQ (bytes[4], 0xFF);

    // "AAAA" decodes to three zero bytes: entry 0 keeps its high byte, the others are untouched.
    MidiList target (nullptr);
    target.fill (0x11223344);
    target.restoreFromBase64String ("AAAA");
    EXPECT_EQ (target.getValue (0), 0x11000000);
    EXPECT_EQ (target.getValue (1), 0x11223344);
    EXPECT_EQ (target.getNumSetValues(), 128);

    // Decoding stops at a character outside the alphabet; garbage changes nothing.
    target.restoreFromBase64String ("AAAAAA!AAAAAAAAAAAA");
    EXPECT_EQ (target.getValue (1), 0x11223344);
    target.restoreFromBase64String ("not base64 at all");
    EXPECT_EQ (target.getNumSetValues(), 128);
}

TEST (MidiListText, EntryOperationsAllocateNothing)
{
    MidiList list (nullptr);
    // Starts after the list is built, so construction is left out of the count.
    test::ScopedAllocationCount count;

    // Steps 128 to 199 wrap around to entries 0 to 71, so both first writes and overwrites are
    // covered.
    for (int i = 0; i < 200; ++i)
        list.setValue (i % 128, i);

    list.fill (3);
    EXPECT_EQ (list.getValueAmount (3), 128);
    EXPECT_EQ (list.getIndex (3), 0);
    list.clear();
    EXPECT_EQ (test::allocationCount.load(), 0);
}

/** An audio-like writer and a message-thread reader share one list; the count stays exact. */
TEST (MidiListThreads, WriterAndReaderShareAListWithoutRaces)
{
    MidiList list (nullptr);
    std::atomic<bool> done { false };
    std::atomic<int> inconsistent { 0 };

    std::thread writer ([&]
    {
        for (int round = 0; round < 2000; ++round)
        {
            // Even rounds set 43 entries (0, 3, up to 126) and odd rounds unset them. The last
            // fill, in round 1900, writes 1 everywhere; round 1999 then clears those 43 and leaves
            // 85 set.
            for (int note = 0; note < 128; note += 3)
                list.setValue (note, round % 2 == 0 ? note : -1);

            if (round % 100 == 0)
                list.fill (round % 200 == 0 ? -1 : 1);
        }

        done = true;
    });

    while (! done.load())
    {
        // The writer may run between these two calls, so the results need not add up to 128; only
        // their separate ranges can be checked.
        const int n = list.getNumSetValues();
        const int amount = list.getValueAmount (-1);

        if (n < 0 || n > 128 || amount < 0 || amount > 128)
            ++inconsistent;

        // Results are dropped: the calls are here to overlap with the writes.
        list.getIndex (5);
        list.getBase64String();
    }

    // Joining first means the recount below sees a list that no longer changes.
    writer.join();
    EXPECT_EQ (inconsistent.load(), 0);

    // Recounts entry by entry, to catch a reported count that drifted from the contents during the
    // concurrent run.
    int set = 0;

    for (int i = 0; i < 128; ++i)
        set += list.getValue (i) != -1 ? 1 : 0;

    EXPECT_EQ (list.getNumSetValues(), set);
}
} // namespace MidiListTest
