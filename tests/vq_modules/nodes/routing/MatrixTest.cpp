// The matrix node through real networks: routings rendered in blocks of several sizes and in
// frames against the double model, channel counts following prepare, the stored "EmbeddedData"
// text (its life through initialise and prepare, saving and restoring, undo) and texts from
// outside that must leave the routing as it was.
#include <gtest/gtest.h>

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/nodes/routing/MatrixTestRig.h"

#include "scripting/processors/ScriptEffects.h"
#include "vq_core/main/CodeHandler.h"

#include <optional>

namespace MatrixTest
{
using namespace vennet;
using namespace vennet::matrixtest;

constexpr double sampleRate = 44100.0;

// Without an argument the tree carries no "EmbeddedData" at all, which is how a new matrix is
// made. An empty string is a different case, because it would be stored as a value.
inline juce::ValueTree matrixTree (std::optional<juce::String> embeddedData = {})
{
    // The ID "m" matters further down: the restored node is looked up by it, and the expected
    // console message contains it.
    auto tree = nodeTree ("m", "routing.matrix");
    return embeddedData ? withProperty (tree, "EmbeddedData", *embeddedData) : tree;
}

// Source i goes to output i with no sends. This is also the expected default of a new matrix, so
// it stands in wherever a case stores no routing.
const Routing identity { { 0, 1 }, {} };
const Routing swapLR { { 1, 0 }, {} };

TEST (MatrixNode, RoutingsRenderAsTheModelInBlocksAndFrames)
{
    struct Case
    {
        // Goes into the trace text, so a failure in the nested loops names its routing.
        const char* name;
        int numChannels;
        std::optional<Routing> stored; // none: a new matrix
        bool bypassed = false;
    };

    // 5 and 16 share no factor, so the connections reach each of the 16 outputs once, and so do
    // the sends. Every output therefore sums two paths. For sources 2 and 10 both paths meet:
    // source 2 gives (2 * 5 + 3) % 16 = 13 and 15 - 2 = 13, so it arrives doubled.
    Routing any16;

    for (int i = 0; i < 16; ++i)
    {
        any16.channel.push_back ((i * 5 + 3) % 16);
        any16.send.push_back (15 - i);
    }

    // In the four-path case, output 0 gets source 0 twice (connection and send) plus sources 1 and
    // 2, output 1 gets source 3 alone, and outputs 2 and 3 must be zero.
    const Case cases[] = {
        { "a new matrix routes left to left and right to right", 2, {} },
        { "a source with connection and send -1 vanishes", 2, Routing { { 0, -1 }, { 1, -1 } } },
        { "two sources into one output sum, the other output goes silent", 2, Routing { { 0, 0 }, {} } },
        { "connection and send to one output double it", 2, Routing { { 0, 1 }, { 0, -1 } } },
        { "four paths into one output sum in order, one output copies, two go silent", 4,
          Routing { { 0, 0, 0, 1 }, { 0, -1, -1, -1 } } },
        { "outputs no source reaches become 0 though they had a signal", 4, Routing { { 1, 0, -1, -1 }, {} } },
        { "with 16 channels every source reaches any output", 16, any16 },
        { "a bypassed matrix passes its block", 2, swapLR, true },
    };

    for (const auto& k : cases)
    {
        // 600 is no multiple of 7, 64 or 512 (512 leaves 88), so these block sizes do not divide
        // the signal evenly.
        const auto input = exactSignal (k.numChannels, 600, k.numChannels);
        // The bypassed case stores the swap but expects the input back, so a matrix that still
        // routed would show at once.
        const auto expected = k.bypassed ? input : model (input, k.stored ? *k.stored : identity);

        for (const bool frames : { false, true })
        {
            // The frame container used here is the two-channel one, so the four and 16 channel
            // cases run in blocks only.
            if (frames && k.numChannels != 2)
                continue;

            for (const int blockSize : { 1, 7, 64, 512 })
            {
                SCOPED_TRACE (juce::String (k.name) + (frames ? ", frames" : ", blocks") + ", block size " + juce::String (blockSize));
                // A new rig for each combination, so no routing or prepared size carries over from
                // the previous block size.
                Rig rig (k.numChannels);
                auto tree = matrixTree (k.stored ? std::optional<juce::String> (routingText (*k.stored, k.numChannels)) : std::nullopt);

                if (k.bypassed)
                    tree.setProperty (PropertyIds::Bypassed, true, nullptr);

                auto* into = frames ? &rig.addContainer ("container.frame2_block") : nullptr;
                ASSERT_NE (rig.add (tree, into), nullptr);
                rig.network.prepareToPlay (sampleRate, blockSize);
                // Compared without a tolerance: the model sums in double and then casts to float,
                // so the rendered float sums have to match it exactly.
                EXPECT_EQ (rig.render (input, blockSize), expected);
            }
        }
    }
}

TEST (MatrixNode, ChannelCountsFollowPrepareAndNarrowerInputSkipsOutputsItLacks)
{
    // Prepared for one channel, the default connection of source 1 is ignored but kept.
    Rig rig (1);
    auto* node = rig.add (matrixTree());
    ASSERT_NE (node, nullptr);
    auto& m = *matrixObject (node);
    rig.network.prepareToPlay (sampleRate, 64);
    EXPECT_EQ (m.getChannelRouting (0), 0);
    // Output 1 does not exist with one channel, so the getter reports -1 for it. The check after
    // the switch to two channels shows that the connection itself was not deleted.
    EXPECT_EQ (m.getChannelRouting (1), -1);
    const auto mono = exactSignal (1, 200);
    EXPECT_EQ (rig.render (mono, 64), mono);

    // No prepareToPlay follows here: changing the channel count alone has to bring the connection
    // back.
    rig.network.setNumChannels (2);
    EXPECT_EQ (m.getChannelRouting (1), 1) << "the connection came back with the second channel";
    const auto stereo = exactSignal (2, 200);
    EXPECT_EQ (rig.render (stereo, 64), stereo);

    // Counts above 16 are held at 16.
    PrepareSpecs wide;
    wide.numChannels = 40;
    wide.blockSize = 64;
    wide.sampleRate = sampleRate;
    // Prepares the matrix object directly instead of through the network, which stays at two
    // channels.
    m.prepare (wide);
    EXPECT_EQ (m.getMatrix().getNumSourceChannels(), 16);
    EXPECT_EQ (m.getMatrix().getNumDestinationChannels(), 16);

    // Prepared for four channels with 0 -> 3 and 1 -> 0, then handed two: source 0's output is
    // not in the frame or block, so it is skipped and nothing is written past the channels.
    PrepareSpecs four = wide;
    four.numChannels = 4;
    m.prepare (four);
    // The routing is written after prepare, through the property, so it takes the same path as a
    // text set from outside. Sources 0 to 3 go to outputs 3, 0, 2 and 1.
    embeddedDataTree (node).setProperty (PropertyIds::Value, routingText ({ { 3, 0, 2, 1 }, {} }, 4), nullptr);
    ASSERT_EQ (m.getChannelRouting (0), 3);

    // Only the first two values are handed over. The 99s behind them must survive.
    float frame[] = { 0.25f, 0.5f, 99.0f, 99.0f };
    m.processFrame (frame, 2);
    // Output 0 takes source 1, which is 0.5. Output 1 is fed by source 3 alone, which this frame
    // lacks, so it becomes 0 instead of keeping its old 0.5.
    EXPECT_EQ (std::vector<float> (frame, frame + 4), (std::vector<float> { 0.5f, 0.0f, 99.0f, 99.0f }));

    float left[] = { 0.25f, -0.75f }, right[] = { 0.5f, 0.125f }, guard[] = { 99.0f, 99.0f };
    // The guard sits behind the two announced channels, where a write to a third channel would
    // show.
    float* channels[] = { left, right, guard };
    ProcessBlockData d;
    d.data = channels;
    d.numChannels = 2;
    d.numSamples = 2;
    m.process (d);
    EXPECT_TRUE (left[0] == 0.5f && left[1] == 0.125f && right[0] == 0.0f && right[1] == 0.0f);
    EXPECT_TRUE (guard[0] == 99.0f && guard[1] == 99.0f);

    // No samples: nothing changes.
    d.numSamples = 0;
    // After the first call right is all zeros, so processing even one sample again would turn
    // left[0] from 0.5 into 0.
    m.process (d);
    EXPECT_EQ (left[0], 0.5f);
}

TEST (MatrixNode, EmbeddedDataStaysEmptyThroughInitialiseAndHoldsTheExportAfterPrepare)
{
    Rig rig;
    auto* node = rig.add (matrixTree());
    ASSERT_NE (node, nullptr);
    // A juce::ValueTree refers to shared data, so the reads through this handle further down see
    // what the node writes later.
    auto stored = embeddedDataTree (node);
    ASSERT_TRUE (stored.isValid()) << "the property is created under \"Properties\"";
    EXPECT_EQ (stored[PropertyIds::Value].toString(), "");

    rig.network.prepareToPlay (sampleRate, 64);
    const auto text = stored[PropertyIds::Value].toString();
    // Whole texts are compared, so the order of the properties and the compression have to match
    // too, not just the numbers.
    EXPECT_EQ (text, routingText (identity, 2));
    EXPECT_EQ (matrixObject (node)->getEmbeddedData().getValue(), text) << "the typed copy follows the writes";

    // JUCE's base64 of a zlib stream of the binary "RoutingMatrix" tree.
    juce::MemoryBlock compressed;
    ASSERT_TRUE (compressed.fromBase64Encoding (text));
    // The stream reads the block in place without copying it, so compressed has to outlive it.
    juce::MemoryInputStream in (compressed, false);
    juce::GZIPDecompressorInputStream unzipped (in);
    const auto tree = juce::ValueTree::readFromStream (unzipped);
    EXPECT_EQ (tree.getType().toString(), "RoutingMatrix");
    // One source count plus a channel and a send for each of the two sources: 1 + 2 * 2 = 5.
    EXPECT_EQ (tree.getNumProperties(), 5);
    EXPECT_EQ ((int) tree["NumSourceChannels"], 2);
    EXPECT_EQ ((int) tree["Channel0"], 0);
    EXPECT_EQ ((int) tree["Send0"], -1);
    EXPECT_EQ ((int) tree["Channel1"], 1);
    EXPECT_EQ ((int) tree["Send1"], -1);

    // The empty text restores nothing; the property keeps it until the next prepare writes the
    // export of the routing again.
    stored.setProperty (PropertyIds::Value, routingText (swapLR, 2), nullptr);
    // Taken while the swap is active, so that falling back to the default routing on the empty
    // text would be noticed.
    const auto swapped = tables (*matrixObject (node));
    ASSERT_EQ (swapped[0].first, 1);
    stored.setProperty (PropertyIds::Value, "", nullptr);
    EXPECT_EQ (tables (*matrixObject (node)), swapped);
    EXPECT_EQ (stored[PropertyIds::Value].toString(), "");
    rig.network.prepareToPlay (sampleRate, 64);
    EXPECT_EQ (stored[PropertyIds::Value].toString(), routingText (swapLR, 2));
}

TEST (MatrixNode, ASavedNetworkBringsItsRoutingBackAndChangesUndo)
{
    Holder holder;
    auto& network = *holder.findOrCreateNetwork ("n");
    // Switched on before the node is created. The matrix is then expected to hold this network's
    // own undo manager.
    network.setUndoEnabled (true);
    auto* node = network.createNodesFromTree (true, matrixTree(), true);
    ASSERT_NE (node, nullptr);
    dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
    auto& m = *matrixObject (node);
    auto& um = network.getUndoManagerObject();
    EXPECT_EQ (m.getKeptUndoManager(), &um);
    network.prepareToPlay (sampleRate, 64);

    // A change of the routing is one undoable step of the stored text.
    um.beginNewTransaction();
    // After this call both sources point at output 1, and the next call completes the swap. Both
    // belong to one transaction, so undo never stops at the state in between.
    m.getMatrix().addConnection (0, 1);
    m.getMatrix().addConnection (1, 0);
    EXPECT_EQ (embeddedDataTree (node)[PropertyIds::Value].toString(), routingText (swapLR, 2));
    EXPECT_EQ (m.getChannelRouting (0), 1);

    juce::ValueTree state ("State");
    // Saved before the undo below, while the swap is the current routing.
    holder.writeNetworks (state);

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (embeddedDataTree (node)[PropertyIds::Value].toString(), routingText (identity, 2));
    EXPECT_EQ (m.getChannelRouting (0), 0) << "undoing the text restores the routing";
    EXPECT_EQ (m.getChannelRouting (1), 1);
    ASSERT_TRUE (um.redo());
    EXPECT_EQ (m.getChannelRouting (0), 1) << "redoing it restores the routing again";
    EXPECT_EQ (m.getChannelRouting (1), 0);

    // Restored elsewhere: the stored routing replaces the default set at initialise.
    Holder other;
    other.readNetworks (state);
    auto* restoredNetwork = other.getActiveNetwork();
    ASSERT_NE (restoredNetwork, nullptr);
    auto* restored = restoredNetwork->findNode ("m");
    ASSERT_NE (restored, nullptr);
    // Checked before the restored network is prepared: the routing has to come from the stored
    // text, not from a later prepare.
    EXPECT_EQ (matrixObject (restored)->getChannelRouting (0), 1);
    EXPECT_EQ (matrixObject (restored)->getChannelRouting (1), 0);
    restoredNetwork->prepareToPlay (sampleRate, 64);

    float left[] = { 0.25f }, right[] = { -0.5f };
    float* channels[] = { left, right };
    // The buffer refers to left and right instead of copying them, so the result can be read from
    // the arrays.
    juce::AudioSampleBuffer b (channels, 2, 1);
    ASSERT_TRUE (restoredNetwork->process (b, nullptr));
    EXPECT_TRUE (left[0] == -0.5f && right[0] == 0.25f);
}

TEST (MatrixNode, HostileTextsLeaveTheRoutingAndTellTheConsoleWhy)
{
    // Swaps the sources in pairs, so it differs from the default in every channel and a reset to
    // the default cannot pass as a kept routing.
    const auto valid = routingText ({ { 1, 0, 3, 2 }, {} }, 4);

    // The altered trees each differ from a legal one in a single place, so each rejection has one
    // cause.
    auto badChannel = routingTree ({ { 0, 1, 2, 3 }, {} }, 4);
    badChannel.setProperty ("Channel3", 99, nullptr);
    auto badCount = routingTree (identity, 2);
    badCount.setProperty ("NumSourceChannels", 40, nullptr);
    auto textValue = routingTree (identity, 2);
    // JUCE converts this text to the integer 0, which would be a legal output, so the type of the
    // value has to be looked at and not just its range.
    textValue.setProperty ("Send1", "two", nullptr);
    auto withChild = routingTree (identity, 2);
    withChild.appendChild (juce::ValueTree ("Extra"), nullptr);

    // The texts fail at different stages. The plain bytes are proper base64 but no zlib stream,
    // the wide and deep trees decompress to well-formed tree bytes, and the last text is four
    // characters over the length limit because of its "100." prefix.
    const std::pair<const char*, juce::String> texts[] = {
        { "truncated", valid.substring (0, valid.length() / 2) },
        { "not base64", "12.@@@ not base64 @@@" },
        { "no compressed data", juce::MemoryBlock ("plain bytes, no zlib", 20).toBase64Encoding() },
        { "a huge tree", compressedText (wideTreeBytes (1000001)) },
        { "a very deep tree", compressedText (deepTreeBytes (100000)) },
        { "a tree with a child", ovra::ValueTreeConverters::convertValueTreeToBase64 (withChild) },
        { "another tree type", ovra::ValueTreeConverters::convertValueTreeToBase64 (juce::ValueTree ("Foo")) },
        { "Channel3 = 99", ovra::ValueTreeConverters::convertValueTreeToBase64 (badChannel) },
        { "NumSourceChannels = 40", ovra::ValueTreeConverters::convertValueTreeToBase64 (badCount) },
        { "a text where a number belongs", ovra::ValueTreeConverters::convertValueTreeToBase64 (textValue) },
        { "an overlong text", "100." + juce::String::repeatedString ("A", routing::Matrix::maxEmbeddedTextLength) },
    };

    // In a script effect, so that the network's messages reach the main controller's console.
    ovra::test::EffectRig rig;
    auto* fx = new ovra::JavascriptMasterEffect (&rig.mc, "fx");
    rig.chain().getHandler()->add (fx, nullptr);
    auto& network = *fx->findOrCreateNetwork ("n");
    network.setNumChannels (4);
    auto* node = network.createNodesFromTree (true, matrixTree (valid), true);
    ASSERT_NE (node, nullptr);
    dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
    network.prepareToPlay (sampleRate, 64);
    auto& m = *matrixObject (node);
    const auto before = tables (m);
    // Confirms that the valid text was really loaded. Otherwise the loop would only show that a
    // default routing stays put.
    ASSERT_EQ (before[0].first, 1);
    ASSERT_EQ (before[3].first, 2);

    // Empties the console queue and returns its lines, so each call yields only what arrived since
    // the one before.
    auto takeMessages = [&]
    {
        juce::StringArray lines;
        ovra::MainController::CodeHandler::ConsoleMessage message;

        while (rig.mc.getConsoleHandler().popMessage (message))
            lines.add (message.text);

        return lines;
    };

    // Drops the messages of the setup, since the loop expects exactly one line per text.
    takeMessages();

    for (const auto& [name, text] : texts)
    {
        SCOPED_TRACE (name);
        embeddedDataTree (node).setProperty (PropertyIds::Value, text, nullptr);
        // Compares all 16 sources with their sends, so a text applied only in part would fail too.
        EXPECT_EQ (tables (m), before);
        const auto lines = takeMessages();
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("The matrix node m kept its routing and ignored its EmbeddedData: ")) << lines[0];
        EXPECT_GT (lines[0].fromFirstOccurrenceOf (": ", false, false).length(), 10) << "with a reason";

        // The routing that was kept is what the next prepare stores again.
        network.prepareToPlay (sampleRate, 64);
        EXPECT_EQ (embeddedDataTree (node)[PropertyIds::Value].toString(), valid);
    }

    // An output beyond the current channels is legal (the network may have had more): kept in
    // the stored text, ignored by the audio path.
    const auto wider = routingText ({ { 9, 0, 1, 2 }, {} }, 4);
    embeddedDataTree (node).setProperty (PropertyIds::Value, wider, nullptr);
    EXPECT_TRUE (takeMessages().isEmpty());
    EXPECT_EQ (m.getChannelRouting (0), -1);
    EXPECT_EQ (m.getChannelRouting (3), 2);
    EXPECT_EQ (embeddedDataTree (node)[PropertyIds::Value].toString(), wider);
}
} // namespace MatrixTest
