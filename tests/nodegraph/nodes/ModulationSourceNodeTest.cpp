// Modulation sources: the signal history, the values that reach a target parameter through its
// range, inversion, expression and operation, and the life of targets as their trees and nodes
// change. Values go through the real parameter path of a wrapped test node.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/support/JobThread.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/nodes/ModulationSourceNode.h"

namespace ModulationSourceNodeTest
{
using namespace vennet;
using namespace vennet::test;
using Target = ModulationSourceNode::ModulationTarget;

/** A source "src" and a target node "r" (Frequency, 20 to 20000 Hz) in the root of "fx". */
struct Rig
{
    explicit Rig (bool prepare = true)
    {
        src = dynamic_cast<ModSourceNode*> (t.add ("test.modsource", "src"));
        r = dynamic_cast<RangedNode*> (t.add ("test.ranged", "r"));

        // The history is made when a display asks: these tests read it as the plotter would.
        if (src != nullptr)
            src->requestHistory();

        if (prepare)
            t.network().prepareToPlay (44100.0, 512);
    }

    NodeBase::Parameter& frequency() { return *r->getParameter (0); }

    /** The target of r's Frequency. Its range is read when it is made, without a message-loop
        turn: the first value a source emits after a script connects is already scaled. */
    Target* connect()
    {
        auto* target = dynamic_cast<Target*> (frequency().addConnectionFrom ("src").getObject());

        if (target != nullptr)
        {
            EXPECT_EQ (target->getRange().start, 20.0);
            EXPECT_EQ (target->getRange().end, 20000.0);
        }

        return target;
    }

    NetworkRig t;
    ModSourceNode* src = nullptr;
    RangedNode* r = nullptr;
};

juce::AudioBuffer<float> analysisBuffer()
{
    return juce::AudioBuffer<float> (1, ModulationSourceNode::historySize);
}

// ---------------------------------------------------------------------------------- history

TEST (ModulationSourceNode, HistoryWritesTwoSecondsOfValuesWhateverTheRate)
{
    struct Case
    {
        double sampleRate;
        int numSamples;
        int expected;
    };

    for (const auto& c : { Case { 44100.0, 512, 380 }, Case { 48000.0, 512, 349 }, Case { 44100.0, 1, 1 }, Case { 96000.0, 2, 1 } })
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.numSamples));
        Rig rig (false);
        rig.t.network().prepareToPlay (c.sampleRate, 512);

        rig.src->obj.emit (0.5, c.numSamples);
        EXPECT_EQ (rig.src->getHistoryWriteIndex(), c.expected);

        auto b = analysisBuffer();
        EXPECT_EQ (rig.src->fillAnalysisBuffer (b), c.expected);
        EXPECT_EQ (b.getSample (0, ModulationSourceNode::historySize - 1), 0.5f);
        EXPECT_EQ (b.getSample (0, ModulationSourceNode::historySize - 1 - c.expected), 0.0f);
    }
}

TEST (ModulationSourceNode, HistoryWrapsAtTheEndAndCopiesOldestFirst)
{
    Rig rig (false);
    // 32768 Hz: one history value per sample.
    rig.t.network().prepareToPlay (32768.0, 512);
    auto& s = rig.src->obj;

    s.emit (0.1, 65534);
    EXPECT_EQ (rig.src->getHistoryWriteIndex(), 65534);
    s.emit (0.7, 2);
    EXPECT_EQ (rig.src->getHistoryWriteIndex(), 0);
    s.emit (0.9, 1);
    EXPECT_EQ (rig.src->getHistoryWriteIndex(), 1);

    auto b = analysisBuffer();
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 65537);
    EXPECT_EQ (b.getSample (0, 65535), 0.9f);
    EXPECT_EQ (b.getSample (0, 65534), 0.7f);
    EXPECT_EQ (b.getSample (0, 65533), 0.7f);
    EXPECT_EQ (b.getSample (0, 65532), 0.1f);
    EXPECT_EQ (b.getSample (0, 0), 0.1f);

    // A block longer than the whole ring fills all of it and keeps counting the position.
    s.emit (0.3, 65536 + 5);
    EXPECT_EQ (rig.src->getHistoryWriteIndex(), 6);
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 65536);
    EXPECT_EQ (b.findMinMax (0, 0, 65536), juce::Range<float> (0.3f, 0.3f));
}

TEST (ModulationSourceNode, ACopyReturnsWhatWasNewSinceTheLastCopy)
{
    // A source nobody displays records nothing, prepared or not; the display's first copy asks
    // for the history, which records from then on.
    NetworkRig undisplayed;
    auto* source = dynamic_cast<ModSourceNode*> (undisplayed.add ("test.modsource", "src"));
    ASSERT_NE (source, nullptr);
    auto b = analysisBuffer();
    source->obj.emit (0.5, 512);
    undisplayed.network().prepareToPlay (32768.0, 512);
    source->obj.emit (0.5, 512);
    EXPECT_EQ (source->getHistoryWriteIndex(), -1);
    EXPECT_EQ (source->fillAnalysisBuffer (b), 0);
    source->obj.emit (0.5, 512);
    EXPECT_EQ (source->fillAnalysisBuffer (b), 512);

    Rig rig (false);
    rig.t.network().prepareToPlay (32768.0, 512);

    for (const double v : { 0.2, 0.4, 0.6 })
        rig.src->obj.emit (v, 10);

    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 30);
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 0);
    EXPECT_FLOAT_EQ (b.getSample (0, 65535), 0.6f);
    EXPECT_FLOAT_EQ (b.getSample (0, 65525), 0.4f);
    EXPECT_FLOAT_EQ (b.getSample (0, 65515), 0.2f);
    EXPECT_EQ (b.getSample (0, 65505), 0.0f);

    // Hostile values and buffers: nothing is recorded for what is not a finite number, and a
    // buffer shorter than the history receives nothing.
    for (const double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        rig.src->obj.emit (v, 10);

    juce::AudioBuffer<float> small (1, 1024);
    rig.src->obj.emit (0.1, 10);
    EXPECT_EQ (rig.src->fillAnalysisBuffer (small), 0);
    rig.src->obj.emit (0.1, std::numeric_limits<int>::max());
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 10 + 65536);

    // A later prepare starts a fresh, silent history in the same place.
    rig.t.network().prepareToPlay (44100.0, 512);
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 0);
    EXPECT_EQ (b.findMinMax (0, 0, 65536), juce::Range<float> (0.0f, 0.0f));
    EXPECT_DOUBLE_EQ (rig.src->getHistoryRate(), 32768.0 / 44100.0);
}

TEST (ModulationSourceNode, AWriteMeetingACopySkipsItsHistoryButNotTheTargets)
{
    Rig rig;
    ASSERT_NE (rig.connect(), nullptr);

    {
        const ModulationSourceNode::ScopedHistoryRead copying (*rig.src);
        ASSERT_TRUE (copying.isValid());
        // Readers exclude each other as well.
        EXPECT_FALSE (ModulationSourceNode::ScopedHistoryRead (*rig.src).isValid());

        rig.src->obj.emit (1.0, 512);
        EXPECT_DOUBLE_EQ (rig.frequency().getValue(), 20000.0);
        EXPECT_EQ (copying->writeIndex, 0);
    }

    auto b = analysisBuffer();
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 0);
    rig.src->obj.emit (1.0, 512);
    EXPECT_EQ (rig.src->fillAnalysisBuffer (b), 380);
}

// ---------------------------------------------------------------------------------- target values

TEST (ModulationSourceNode, TargetValuesFollowRangeInversionExpressionAndOperation)
{
    Rig rig;
    auto* target = rig.connect();
    ASSERT_NE (target, nullptr);
    auto tree = target->getConnectionTree();
    auto& p = rig.frequency();
    auto emit = [&rig] (double v) { rig.src->obj.emit (v, 0); };

    emit (1.5);
    EXPECT_DOUBLE_EQ (p.getValue(), 20000.0);
    EXPECT_DOUBLE_EQ (rig.r->obj.received.load(), 20000.0);
    emit (-0.5);
    EXPECT_DOUBLE_EQ (p.getValue(), 20.0);

    // Inverted: the bounds stored the other way round.
    tree.setProperty (PropertyIds::MinValue, 20000.0, nullptr);
    tree.setProperty (PropertyIds::MaxValue, 20.0, nullptr);
    ASSERT_TRUE (ovra::test::pumpUntil ([target] { return target->isInverted(); }));
    EXPECT_TRUE ((bool) tree[PropertyIds::Inverted]) << "the flag is written into the tree";
    emit (1.5);
    EXPECT_DOUBLE_EQ (p.getValue(), 20.0);

    // An expression replaces inversion and range.
    tree.setProperty (PropertyIds::Expression, "input * 4000.0", nullptr);
    EXPECT_TRUE (target->hasExpression());
    emit (0.25);
    EXPECT_DOUBLE_EQ (p.getValue(), 1000.0);

    // One that does not compile keeps the one in force; an empty one removes it.
    tree.setProperty (PropertyIds::Expression, "input * (", nullptr);
    emit (0.5);
    EXPECT_DOUBLE_EQ (p.getValue(), 2000.0);

    // What an expression gives beyond the parameter's range is held to it.
    tree.setProperty (PropertyIds::Expression, "input * 40000.0", nullptr);
    emit (1.0);
    EXPECT_DOUBLE_EQ (p.getValue(), 20000.0);
    tree.setProperty (PropertyIds::Expression, "", nullptr);
    EXPECT_FALSE (target->hasExpression());
    tree.setProperty (PropertyIds::MinValue, 20.0, nullptr);
    tree.setProperty (PropertyIds::MaxValue, 20000.0, nullptr);
    ASSERT_TRUE (ovra::test::pumpUntil ([target] { return ! target->isInverted(); }));

    // Unscaled values pass whatever the range.
    rig.src->setScaleModulationValue (false);
    emit (250.0);
    EXPECT_DOUBLE_EQ (p.getValue(), 250.0);

    // "Enabled" false: the parameter keeps its value.
    tree.setProperty (PropertyIds::Enabled, false, nullptr);
    EXPECT_FALSE (target->isActive());
    emit (777.0);
    EXPECT_DOUBLE_EQ (p.getValue(), 250.0);
    tree.setProperty (PropertyIds::Enabled, true, nullptr);

    // Multiply and Add set the multiplier and the offset; the value stays.
    tree.setProperty (PropertyIds::OpType, PropertyIds::Multiply.toString(), nullptr);
    emit (0.5);
    EXPECT_DOUBLE_EQ (p.getValue(), 250.0);
    EXPECT_DOUBLE_EQ (p.getRecord (0).get (p.getRecord (0).multiplier), 0.5);
    EXPECT_DOUBLE_EQ (p.getModValue(), 125.0);

    tree.setProperty (PropertyIds::OpType, PropertyIds::Add.toString(), nullptr);
    emit (10.0);
    EXPECT_DOUBLE_EQ (p.getValue(), 250.0);
    EXPECT_DOUBLE_EQ (p.getRecord (0).get (p.getRecord (0).offset), 10.0);
    EXPECT_DOUBLE_EQ (p.getModValue(), 130.0);
    EXPECT_DOUBLE_EQ (rig.r->obj.received.load(), 130.0);

    // Not a finite number: nothing reaches the parameter.
    emit (std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ (p.getModValue(), 130.0);
}

TEST (ModulationSourceNode, APolyphonicNetworkRecordsVoiceZeroAndAppliesEveryVoice)
{
    NetworkRig t;
    juce::ValueTree networkTree (PropertyIds::Network);
    networkTree.setProperty (PropertyIds::ID, "poly", nullptr);
    networkTree.appendChild (nodeTree ("poly", "container.chain"), nullptr);
    DspNetwork::Ptr network (new DspNetwork (t.p, networkTree, true));
    auto& root = *dynamic_cast<ChainNode*> (network->getRootNode());

    auto* src = dynamic_cast<ModSourceNode*> (network->create ("test.modsource", "src").getObject());
    auto* r = dynamic_cast<RangedNode*> (network->create ("test.ranged", "r").getObject());
    ASSERT_TRUE (src != nullptr && r != nullptr);
    root.addNode (src);
    root.addNode (r);
    src->requestHistory();
    network->prepareToPlay (44100.0, 512);

    r->getParameter (0)->addConnectionFrom ("src");
    auto* target = src->getModulationTarget (0);
    ASSERT_NE (target, nullptr);
    ASSERT_EQ (target->getRange().end, 20000.0) << "read when the target is made";
    auto& p = *r->getParameter (0);

    ovra::test::JobThread audio ("voices");
    audio.call ([&]
                {
                    const DspNetwork::ScopedVoiceSetter voice (*network, 3);
                    src->obj.emit (0.0, 512);
                });
    EXPECT_EQ (src->getHistoryWriteIndex(), 0);
    EXPECT_DOUBLE_EQ (p.getRecord (3).get (p.getRecord (3).value), 20.0);
    EXPECT_DOUBLE_EQ (p.getRecord (5).get (p.getRecord (5).value), 1000.0);

    audio.call ([&]
                {
                    const DspNetwork::ScopedVoiceSetter voice (*network, 0);
                    src->obj.emit (1.0, 512);
                });
    EXPECT_EQ (src->getHistoryWriteIndex(), 380);
    EXPECT_DOUBLE_EQ (p.getRecord (0).get (p.getRecord (0).value), 20000.0);
    EXPECT_DOUBLE_EQ (p.getRecord (3).get (p.getRecord (3).value), 20.0);
}

// ---------------------------------------------------------------------------------- target life

TEST (ModulationSourceNode, APreparedSourceAddsOneTargetPerParameter)
{
    Rig prepared;
    auto& p = prepared.frequency();
    const auto first = prepared.src->addModulationTarget (&p);
    const auto second = prepared.src->addModulationTarget (&p);
    EXPECT_NE (first.getObject(), nullptr);
    EXPECT_EQ (first.getObject(), second.getObject());
    EXPECT_EQ (prepared.src->getOrCreateModulationTargetTree().getNumChildren(), 1);
    EXPECT_TRUE ((bool) p.data.getProperty (PropertyIds::ModulationTarget));

    const auto t = prepared.src->getOrCreateModulationTargetTree().getChild (0);
    EXPECT_EQ (t.getProperty (PropertyIds::NodeId).toString(), "r");
    EXPECT_EQ (t.getProperty (PropertyIds::ParameterId).toString(), "Frequency");
    EXPECT_EQ (t.getProperty (PropertyIds::OpType).toString(), "SetValue");
    EXPECT_EQ ((double) t.getProperty (PropertyIds::MaxValue), 20000.0);
    EXPECT_EQ (t.getProperty (PropertyIds::Expression).toString(), "");

    // The drag description of a source finds the same target.
    EXPECT_EQ (p.addConnectionFrom (createConnectionDragDescription ("src", "", true)).getObject(), first.getObject());
    EXPECT_TRUE (p.addConnectionFrom (createConnectionDragDescription ("nobody", "", true)).isVoid());

    // Before the first prepare the second call finds the target the first made by its tree (a
    // script's onInit after a reload meets the restored target so) and binds it.
    Rig unprepared (false);
    const auto early = unprepared.src->addModulationTarget (&unprepared.frequency());
    EXPECT_EQ (unprepared.src->addModulationTarget (&unprepared.frequency()).getObject(), early.getObject());
    EXPECT_EQ (unprepared.src->getOrCreateModulationTargetTree().getNumChildren(), 1);
    EXPECT_EQ (unprepared.src->getModulationTarget (0)->getTargetParameter(), &unprepared.frequency());
}

TEST (ModulationSourceNode, RemovingTheTargetNodeRemovesTheTargetButAMoveDoesNot)
{
    Rig moved;
    auto* c = moved.t.add ("container.chain", "c");
    ASSERT_NE (c, nullptr);
    ASSERT_NE (moved.connect(), nullptr);
    moved.r->setParent (juce::var (c), 0);
    EXPECT_EQ (moved.src->getNumModulationTargets(), 1);
    EXPECT_EQ (moved.src->getOrCreateModulationTargetTree().getNumChildren(), 1);
    EXPECT_TRUE ((bool) moved.frequency().data.getProperty (PropertyIds::ModulationTarget));

    Rig removed;
    ASSERT_NE (removed.connect(), nullptr);
    auto rTree = removed.r->getValueTree();
    rTree.getParent().removeChild (rTree, nullptr);
    EXPECT_EQ (removed.src->getNumModulationTargets(), 0);
    EXPECT_EQ (removed.src->getOrCreateModulationTargetTree().getNumChildren(), 0);
    EXPECT_FALSE (removed.frequency().data.hasProperty (PropertyIds::ModulationTarget));

    // Removing the target's own tree drops it and the mark as well.
    Rig untied;
    ASSERT_NE (untied.connect(), nullptr);
    untied.src->getOrCreateModulationTargetTree().removeChild (0, nullptr);
    EXPECT_EQ (untied.src->getNumModulationTargets(), 0);
    EXPECT_FALSE (untied.frequency().data.hasProperty (PropertyIds::ModulationTarget));
}

TEST (ModulationSourceNode, ANodeOutsideTheSignalPathIsDisabledAtTheNextCheck)
{
    Rig rig;
    auto* c = rig.t.add ("container.chain", "c");
    rig.r->setParent (juce::var (c), 0);
    auto* target = rig.connect();
    ASSERT_NE (target, nullptr);

    // Removing the container that holds the node keeps the target, switched off by the check
    // the removal from a prepared container makes (and again by the prepare that follows).
    auto cTree = c->getValueTree();
    cTree.getParent().removeChild (cTree, nullptr);
    EXPECT_EQ (rig.src->getOrCreateModulationTargetTree().getNumChildren(), 1);
    EXPECT_FALSE (target->isActive());

    rig.t.network().prepareToPlay (44100.0, 512);
    ASSERT_EQ (rig.src->getNumModulationTargets(), 1);
    EXPECT_FALSE (target->isActive());
    EXPECT_FALSE ((bool) target->getConnectionTree().getProperty (PropertyIds::Enabled));

    // A tree naming nothing is dropped at the check; its tree stays stored.
    juce::ValueTree stray (PropertyIds::ModulationTarget);
    stray.setProperty (PropertyIds::NodeId, "nobody", nullptr);
    stray.setProperty (PropertyIds::ParameterId, "Frequency", nullptr);
    rig.src->getOrCreateModulationTargetTree().appendChild (stray, nullptr);
    EXPECT_EQ (rig.src->getNumModulationTargets(), 1);
    EXPECT_EQ (rig.src->getOrCreateModulationTargetTree().getNumChildren(), 2);
}

TEST (ModulationSourceNode, ClassTextIsWrappedWhileTheNodeHasTargets)
{
    Rig rig;
    EXPECT_EQ (rig.src->getCppClass (false), "test::modsource");

    auto data = rig.src->getValueTree();
    data.removeChild (data.getChildWithName (PropertyIds::ModulationTargets), nullptr);
    EXPECT_EQ (rig.src->getCppClass (false), "test::modsource");
    EXPECT_TRUE (data.getChildWithName (PropertyIds::ModulationTargets).isValid());

    Rig connected;
    connected.connect();
    EXPECT_EQ (connected.src->getCppClass (false), "wrap::mod<test::modsource>");
    EXPECT_TRUE (connected.src->isModulationSource());
    EXPECT_FALSE (connected.r->isModulationSource());
}

TEST (ModulationSourceNode, ANetworkBuiltFromAStoredTreeHasItsTargetsAtOnce)
{
    Rig rig;
    rig.connect();
    const auto stored = rig.t.network().getValueTree().createCopy();

    juce::ValueTree copy = stored.createCopy();
    DspNetwork::Ptr rebuilt (new DspNetwork (rig.t.p, copy, false));
    auto* src = dynamic_cast<ModSourceNode*> (rebuilt->findNode ("src"));
    ASSERT_NE (src, nullptr);
    EXPECT_EQ (src->getNumModulationTargets(), 1);

    rebuilt->prepareToPlay (44100.0, 512);
    auto* target = src->getModulationTarget (0);
    ASSERT_NE (target, nullptr);
    ASSERT_TRUE (ovra::test::pumpUntil ([target] { return target->getRange().end == 20000.0; }));
    src->obj.emit (1.0, 0);
    EXPECT_DOUBLE_EQ (rebuilt->findNode ("r")->getParameter (0)->getValue(), 20000.0);
}

// ---------------------------------------------------------------------------------- script method

TEST (ModulationSourceNode, WriteModulationSignalFillsARingBufferOfASource)
{
    Rig rig (false);
    rig.t.network().prepareToPlay (32768.0, 512);
    rig.src->obj.emit (0.25, 100);

    ASSERT_EQ (rig.t.errorOf ("const var rb = n.get(\"src\").createRingBuffer(); n.get(\"src\").writeModulationSignal(rb);"), "");
    EXPECT_FLOAT_EQ ((float) (double) rig.t.eval ("rb[65535]"), 0.25f);
    EXPECT_FLOAT_EQ ((float) (double) rig.t.eval ("rb[65436]"), 0.25f);
    EXPECT_FLOAT_EQ ((float) (double) rig.t.eval ("rb[65435]"), 0.0f);
    EXPECT_EQ (rig.t.errorOf ("n.get(\"src\").writeModulationSignal(Buffer.create(16));"), "buffer size mismatch. Expected: 65536");
}
} // namespace ModulationSourceNodeTest
