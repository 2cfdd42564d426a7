/*
 * Builds one processor of each of six script kinds and checks that its symbol equals the one the
 * shared icon function creates, comparing the paths as text.
 */
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/ScriptModulators.h"
#include "scripting/processors/ScriptProcessorIcon.h"
#include "scripting/processors/ScriptSynthesiser.h"

namespace ScriptKindsSymbolTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptKinds, EveryKindShowsTheScriptSymbol)
{
    KindTree tree;
    const auto expected = ScriptProcessorIcon::create().toString();
    // Without this, an empty icon would match six processors that have no symbol at all.
    ASSERT_TRUE (expected.isNotEmpty());

    // The list owns the processors and is declared after the tree, so they are destroyed before
    // the controller they were given.
    std::vector<std::unique_ptr<Processor>> kinds;
    kinds.emplace_back (new JavascriptVoiceStartModulator (&tree.mc, "a", 8, Modulation::Mode::Gain));
    kinds.emplace_back (new JavascriptTimeVariantModulator (&tree.mc, "b", Modulation::Mode::Gain));
    kinds.emplace_back (new JavascriptEnvelopeModulator (&tree.mc, "c", 8, Modulation::Mode::Gain));
    kinds.emplace_back (new JavascriptMasterEffect (&tree.mc, "d"));
    kinds.emplace_back (new JavascriptPolyphonicEffect (&tree.mc, "e", 8));
    kinds.emplace_back (new JavascriptSynthesiser (&tree.mc, "f", 8));

    for (auto& k : kinds)
        EXPECT_EQ (k->getSymbol().toString(), expected) << k->getId();
}
} // namespace ScriptKindsSymbolTest
