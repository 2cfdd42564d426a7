#pragma once

// Compiled networks in real networks: the meta nodes built from their trees inside a bare
// network, rendered through the network's audio entry in blocks of a chosen size, and the
// compiled objects inside the nodes.

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "tests/support/MessageLoop.h"

#include "nodegraph/nodes/ModulationSourceNode.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_modules/nodes/meta/FilterDelay.h"
#include "vq_modules/nodes/meta/MetaFactory.h"
#include "vq_modules/nodes/meta/TransientDesigner.h"
#include "vq_modules/nodes/meta/Tremolo.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"

#include <cmath>
#include <vector>

namespace vennet::metatest
{
using namespace vennet::nodetest;
using Signal = std::vector<std::vector<float>>;
using WidthBandpassNode = OvraDspNodeBase<meta::width_bandpass_impl::instance>;
using FilterDelayNode = OvraDspNodeBase<meta::filter_delay_impl::instance>;
using TremoloNode = OvraDspNodeBase<meta::tremolo_impl::instance>;
using TransientDesignerNode = OvraDspNodeBase<meta::transient_designer_impl::instance>;

/** Runs the message loop until every modulation target of the tree's nodes has taken the range
    of its tree (targets receive their ranges asynchronously). */
inline bool waitForModulationRanges (DspNetwork& network, const juce::ValueTree& tree)
{
    std::vector<std::pair<juce::String, juce::ValueTree>> sources;

    std::function<void (const juce::ValueTree&)> collect = [&] (const juce::ValueTree& t)
    {
        const auto targets = t.getChildWithName (PropertyIds::ModulationTargets);

        if (targets.getNumChildren() > 0)
            sources.push_back ({ t[PropertyIds::ID].toString(), targets });

        for (const auto& child : t)
            collect (child);
    };

    collect (tree);

    return ovra::test::pumpUntil ([&]
                                  {
                                      for (const auto& [id, targets] : sources)
                                      {
                                          auto* source = dynamic_cast<ModulationSourceNode*> (network.findNode (id));

                                          if (source == nullptr || source->getNumModulationTargets() != targets.getNumChildren())
                                              return false;

                                          for (int i = 0; i < targets.getNumChildren(); ++i)
                                          {
                                              const auto* target = source->getModulationTarget (i);
                                              const auto expected = createRangeFromTree (target->getConnectionTree());

                                              if (target->getRange().start != expected.start || target->getRange().end != expected.end
                                                  || target->getRange().skew != expected.skew)
                                                  return false;
                                          }
                                      }

                                      return true;
                                  });
}

/** The compiled object with its parameters built, each called by name. */
template <class T>
struct Built
{
    Built()
    {
        object.addParameters (list);
    }

    void set (const juce::String& id, double v)
    {
        for (const auto& p : list)
            if (p.id == id)
                return p.callback (v);

        ADD_FAILURE() << "no parameter " << id;
    }

    T object;
    ParameterDataArray list;
};

/** A network whose root chain (two channels) holds the trees. */
struct MetaNetwork
{
    /** Prepared at once unless the rate is 0 (then prepare it later, after values set while
        unprepared reached the objects at once). */
    explicit MetaNetwork (std::initializer_list<juce::ValueTree> children, double rate = 44100.0, int blockSize = 512)
    {
        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        auto root = nodeTree ("n", "container.chain");
        root.setProperty (PropertyIds::NumChannels, 2, nullptr);
        auto nodes = root.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

        for (auto c : children)
            nodes.appendChild (c, nullptr);

        tree.appendChild (root, nullptr);
        network = new DspNetwork (&holder, tree, false);

        if (rate > 0.0)
            network->prepareToPlay (rate, blockSize);

        EXPECT_TRUE (waitForModulationRanges (*network, root));
    }

    NodeBase* node (const juce::String& id) const { return network->findNode (id); }

    template <class NodeType>
    auto& object (const juce::String& id) const
    {
        return dynamic_cast<NodeType*> (node (id))->getObject();
    }

    void set (const juce::String& nodeId, const juce::String& parameterId, double v) const
    {
        node (nodeId)->findParameter (parameterId)->setValueAndStoreAsync (v);
    }

    /** x rendered in blocks of that size; a callback may change things before each block. */
    template <class BeforeBlock>
    Signal render (const Signal& x, int blockSize, BeforeBlock&& beforeBlock)
    {
        auto y = x;
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            beforeBlock (start);
            const int n = juce::jmin (blockSize, length - start);
            float* channels[] = { y[0].data() + start, y[1].data() + start };
            juce::AudioSampleBuffer view (channels, 2, n);
            EXPECT_TRUE (network->process (view, nullptr));
        }

        return y;
    }

    Signal render (const Signal& x, int blockSize)
    {
        return render (x, blockSize, [] (int) {});
    }

    Holder holder;
    DspNetwork::Ptr network;
};

/** Two channels of a deterministic noise in [-0.5, 0.5), different on each channel. */
inline Signal noise (int numSamples, int seed = 1)
{
    Signal x (2, std::vector<float> ((size_t) numSamples));
    juce::Random r (seed);

    for (auto& channel : x)
        for (auto& s : channel)
            s = r.nextFloat() - 0.5f;

    return x;
}

/** A two-channel frame container holding the trees. */
inline juce::ValueTree inFrames (std::initializer_list<juce::ValueTree> children)
{
    auto frame = nodeTree ("frames", "container.frame2_block");
    frame.setProperty (PropertyIds::NumChannels, 2, nullptr);
    auto nodes = frame.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

    for (auto c : children)
        nodes.appendChild (c, nullptr);

    return frame;
}

/** A peak source that sends the magnitude of each block or frame (0 ... 0.5 for noise) to a
    parameter of the node: inside a frame container it changes that parameter on every frame. */
inline juce::ValueTree peakDriving (const juce::String& nodeId, const juce::String& parameterId, double minValue, double maxValue)
{
    auto p = nodeTree ("driver", "core.peak");
    juce::ValueTree target (PropertyIds::Connection);
    target.setProperty (PropertyIds::NodeId, nodeId, nullptr);
    target.setProperty (PropertyIds::ParameterId, parameterId, nullptr);
    target.setProperty (PropertyIds::MinValue, minValue, nullptr);
    target.setProperty (PropertyIds::MaxValue, maxValue, nullptr);
    target.setProperty (PropertyIds::StepSize, 0.0001, nullptr);
    target.setProperty (PropertyIds::SkewFactor, 1.0, nullptr);
    target.setProperty (PropertyIds::Expression, "", nullptr);
    p.getOrCreateChildWithName (PropertyIds::ModulationTargets, nullptr).appendChild (target, nullptr);
    return p;
}

/** The editable network a snippet decodes to, as the network's root or (with frames) inside a
    frame container under a root chain, after the given trees. The stored root's "Bypassed" is
    cleared: the compiled node it stands for is active. */
struct EditableNetwork
{
    EditableNetwork (const juce::String& snippet, bool frames, const std::vector<juce::ValueTree>& before = {}, double rate = 44100.0,
                     int blockSize = 512)
    {
        auto result = juce::Result::ok();
        auto decoded = ovra::BoundedTreeReader::readCompressedText (snippet, result);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        decoded.setProperty (PropertyIds::Bypassed, false, nullptr);
        id = decoded[PropertyIds::ID].toString();

        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "editable", nullptr);

        if (frames)
        {
            auto root = nodeTree ("root", "container.chain");
            root.setProperty (PropertyIds::NumChannels, 2, nullptr);
            auto frame = inFrames ({});
            auto nodes = frame.getChildWithName (PropertyIds::Nodes);

            for (const auto& b : before)
                nodes.appendChild (b, nullptr);

            nodes.appendChild (decoded, nullptr);
            root.getOrCreateChildWithName (PropertyIds::Nodes, nullptr).appendChild (frame, nullptr);
            tree.appendChild (root, nullptr);
        }
        else
        {
            tree.appendChild (decoded, nullptr);
        }

        network = new DspNetwork (&holder, tree, false);
        network->prepareToPlay (rate, blockSize);
        EXPECT_TRUE (waitForModulationRanges (*network, tree));
    }

    NodeBase* getNetworkNode() const { return network->findNode (id); }

    juce::String id;
    Holder holder;
    DspNetwork::Ptr network;
};

inline double maxDifference (const Signal& a, const Signal& b, int from = 0)
{
    double d = 0.0;

    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = (size_t) from; i < a[c].size(); ++i)
            d = std::max (d, (double) std::abs (a[c][i] - b[c][i]));

    return d;
}
} // namespace vennet::metatest
