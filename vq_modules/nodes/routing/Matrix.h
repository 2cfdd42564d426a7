#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "vq_core/data/RoutableProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vennet::routing
{
/** The DSP object of "matrix": sends every input channel to one output channel and, besides, to
    a second one; outputs several inputs reach get their sum, outputs none reaches go silent. The
    routing is the engine's routing matrix (its own ovra::RoutableProcessor::MatrixData), stored
    in the node property "EmbeddedData" as the compressed text of its "RoutingMatrix" tree.

    Model and playback are apart: every change of the matrix data rebuilds two tables of 16
    entries (per source the output of its connection and of its send, -1 for none) and writes
    "EmbeddedData"; the audio path reads only the tables. Each entry is an atomic byte, so a
    block rendering while the routing changes sees, per entry, the old or the new output.

    Threads: built, bound and edited where the network is edited ("EmbeddedData" changes and its
    restores run on the thread that writes the tree), prepare under the network lock, block and
    frame on the rendering thread. The level copy for displays goes into the matrix data's
    atomic peak values, never waiting for a lock. Nothing on the audio path allocates. */
class Matrix : public OvraDspBase,
               public ovra::RoutableProcessor
{
public:
    static constexpr int maxChannels = ovra::RoutableProcessor::MatrixData::maxChannels;

    /** Texts longer than this are refused before they are decoded: a stored routing is about a
        hundred characters, and the bound keeps what a hostile text can inflate to small. */
    static constexpr int maxEmbeddedTextLength = 16384;

    static juce::Identifier getStaticId() { return "matrix"; }

    Matrix();
    ~Matrix() override;

    /** No parameters; binds "EmbeddedData" once a compiled network has registered the object. */
    void addParameters (ParameterDataArray& data) override;

    int getDisplayWidth() const override { return 0; }
    int getDisplayHeight() const override { return 200; }

    /** Takes the network's undo manager and script processor, sets the default routing, then
        binds "EmbeddedData", whose stored text replaces the default. */
    void initialise (NodeBase* node) override;

    /** Both channel counts of the matrix data follow the network's (clamped to 1 ... 16). */
    void prepare (PrepareSpecs specs) override;

    /** Rendering thread. Channels beyond 16 pass untouched; a block of no samples changes
        nothing. */
    void process (ProcessBlockData& d) noexcept;

    /** Rendering thread. Destinations at or above the frame's channel count are skipped. */
    void processFrame (float* frame, int numChannels) noexcept;

    void reset() noexcept {}

    /** The answer to every change of the matrix data: writes "EmbeddedData" (through the kept
        undo manager) and rebuilds the routing tables. Ignored while it runs already. */
    void updateData();

    /** The change callback of "EmbeddedData": a text that passes the checks (a bounded length, a
        tree within the engine's bounded reader, a "RoutingMatrix" of counts and outputs that
        exist) restores the matrix data; anything else leaves the routing as it was and tells the
        network's console why. The empty text and the matrix's own writes change nothing. */
    void restoreFromEmbeddedData (const juce::Identifier& propertyId, const juce::var& newValue);

    /** The checks of restoreFromEmbeddedData: the tree, or an invalid one and the reason. */
    static juce::ValueTree readRoutingText (const juce::String& text, juce::String& reason);

    /** The output of source i's connection or send as the audio path reads it (-1: none). */
    int getChannelRouting (int source) const noexcept;
    int getSendRouting (int source) const noexcept;

    /** The network's undo manager as taken at initialise (tests). */
    juce::UndoManager* getKeptUndoManager() const noexcept { return undoManager; }
    const NodePropertyT<juce::String>& getEmbeddedData() const noexcept { return embeddedData; }

    // RoutableProcessor: every change goes the same way.
    void sourceChannelCountChanged() override { updateData(); }
    void destinationChannelCountChanged() override { updateData(); }
    void connectionsChanged() override { updateData(); }

private:
    using RoutingTable = std::array<std::atomic<std::int8_t>, maxChannels>;

    void logRefusal (const juce::String& reason) const;

    std::atomic<bool> updating { false };
    /** True while a restore runs: its steps update nothing, one update follows at its end. */
    bool restoring = false;
    juce::UndoManager* undoManager = nullptr;
    RoutingTable channelRouting;
    RoutingTable sendRouting;
    NodePropertyT<juce::String> embeddedData { PropertyIds::EmbeddedData, juce::String() };

    /** The node the object was bound to (it owns the object) and its network, for messages. */
    NodeBase* boundNode = nullptr;
    juce::WeakReference<DspNetwork> network;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Matrix)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Matrix)
};
} // namespace vennet::routing
