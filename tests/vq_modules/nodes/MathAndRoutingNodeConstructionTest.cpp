// What every maths and routing node holds when the factories have built it: from a bare tree
// (parameters and properties created with their defaults, every voice slot of a maths node at
// the operation's default, the crossfade open) and from a stored tree (stored values kept and
// delivered, a bypassed tree closed without a ramp), plus the state a matrix starts in outside
// any node, as compiled networks hold it.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/routing/MatrixTestRig.h"

#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/routing/MidSideNodes.h"
#include "vq_modules/nodes/routing/ReceiveNode.h"

#include <type_traits>

namespace MathAndRoutingNodeConstructionTest
{
using namespace vennet;
using namespace vennet::matrixtest;

/** What a built node shows of its object and crossfade; found is false for another class. */
struct Seen
{
    bool found = false;
    float gain = -1.0f;
    bool ramping = true;
    std::vector<float> values; // a maths node's voice slots, a receive node's gain
};

template <class T, class = void>
struct HasVoiceSlots : std::false_type
{
};

template <class T>
struct HasVoiceSlots<T, std::void_t<decltype (T::NumVoices)>> : std::true_type
{
};

template <class T>
Seen see (NodeBase* node)
{
    Seen s;
    auto* n = dynamic_cast<OvraDspNodeBase<T>*> (node);

    if (n == nullptr)
        return s;

    s.found = true;
    s.gain = n->getWrapper().gain.getCurrentValue();
    s.ramping = n->getWrapper().isRamping();

    if constexpr (HasVoiceSlots<T>::value)
    {
        for (int v = 0; v < T::NumVoices; ++v)
            s.values.push_back (n->getObject().getOperand (v));
    }
    else if constexpr (std::is_same_v<T, routing::ReceiveNode>)
    {
        s.values.push_back (n->getObject().getGain());
    }

    return s;
}

struct Row
{
    const char* path;
    bool poly;
    Seen (*look) (NodeBase*);
    const char* parameter;   // null: none
    double defaultValue;     // of the parameter, and of every voice slot
    double storedValue;      // written into the stored tree
    double deliveredValue;   // what the object holds of it
    std::vector<std::tuple<const char*, juce::var, juce::var>> properties; // id, default, a stored value
};

template <class Op, int NV>
Row mathRow (const char* path)
{
    return { path, NV > 1, &see<math::OpNode<Op, NV>>, "Value", Op::defaultValue, 0.375, 0.375, {} };
}

std::vector<Row> rows()
{
    namespace ops = math::Operations;
    const auto swapText = routingText ({ { 1, 0 }, {} }, 2);

    return {
        mathRow<ops::mul, 1> ("math.mul"),
        mathRow<ops::add, 1> ("math.add"),
        mathRow<ops::clear, 1> ("math.clear"),
        mathRow<ops::sub, 1> ("math.sub"),
        mathRow<ops::div, 1> ("math.div"),
        mathRow<ops::tanh, 1> ("math.tanh"),
        mathRow<ops::clip, 1> ("math.clip"),
        mathRow<ops::sin, 1> ("math.sin"),
        mathRow<ops::pi, 1> ("math.pi"),
        mathRow<ops::sig2mod, 1> ("math.sig2mod"),
        mathRow<ops::abs, 1> ("math.abs"),
        mathRow<ops::square, 1> ("math.square"),
        mathRow<ops::sqrt, 1> ("math.sqrt"),
        mathRow<ops::pow, 1> ("math.pow"),
        mathRow<ops::mul, 256> ("math.mul"),
        mathRow<ops::add, 256> ("math.add"),
        mathRow<ops::sub, 256> ("math.sub"),
        mathRow<ops::div, 256> ("math.div"),
        mathRow<ops::tanh, 256> ("math.tanh"),
        mathRow<ops::clip, 256> ("math.clip"),
        { "routing.send", false, &see<routing::SendNode>, nullptr, 0.0, 0.0, 0.0, { { "Connection", "", "elsewhere" } } },
        // A stored feedback above the range arrives held at 1.
        { "routing.receive", false, &see<routing::ReceiveNode>, "Feedback", 0.0, 1.5, 1.0, { { "AddToSignal", true, false } } },
        { "routing.ms_encode", false, &see<routing::MsEncoder>, nullptr, 0.0, 0.0, 0.0, {} },
        { "routing.ms_decode", false, &see<routing::MsDecoder>, nullptr, 0.0, 0.0, 0.0, {} },
        { "routing.matrix", false, &see<routing::Matrix>, nullptr, 0.0, 0.0, 0.0, { { "EmbeddedData", "", swapText } } },
    };
}

TEST (MathAndRoutingNodeConstruction, EveryNodeStartsFromItsDefaultsOrItsStoredTree)
{
    const auto table = rows();
    ASSERT_EQ (table.size(), 25u);

    for (const auto& row : table)
        for (const bool stored : { false, true })
        {
            SCOPED_TRACE (juce::String (row.path) + (row.poly ? " (256 voices)" : " (one voice)") + (stored ? ", stored tree" : ", bare tree"));
            Holder holder (row.poly);
            auto& network = *holder.findOrCreateNetwork ("n");
            auto tree = nodeTree ("x", row.path);

            if (stored)
            {
                for (const auto& [id, def, value] : row.properties)
                    tree = withProperty (tree, id, value);

                if (row.parameter != nullptr)
                {
                    juce::ValueTree p (PropertyIds::Parameters);
                    p.appendChild (parameterTree (row.parameter, row.storedValue, 0.0, 1.0), nullptr);
                    tree.appendChild (p, nullptr);
                }

                tree.setProperty (PropertyIds::Bypassed, true, nullptr);
            }

            auto* node = network.createNodesFromTree (true, tree, true);
            ASSERT_NE (node, nullptr);
            const auto seen = row.look (node);
            ASSERT_TRUE (seen.found) << "another class";

            // One parameter tree per parameter, and nothing else.
            const auto parameters = node->getValueTree().getChildWithName (PropertyIds::Parameters);
            ASSERT_TRUE (parameters.isValid());
            ASSERT_EQ (parameters.getNumChildren(), row.parameter != nullptr ? 1 : 0);
            EXPECT_EQ (node->getNumParameters(), parameters.getNumChildren());

            if (row.parameter != nullptr)
            {
                EXPECT_EQ (parameters.getChild (0)[PropertyIds::ID].toString(), row.parameter);
            }

            // The properties, created with their defaults or kept as stored.
            const auto properties = node->getValueTree().getChildWithName (PropertyIds::Properties);
            EXPECT_EQ (properties.getNumChildren(), (int) row.properties.size());

            for (const auto& [id, def, value] : row.properties)
            {
                const auto p = properties.getChildWithProperty (PropertyIds::ID, id);
                ASSERT_TRUE (p.isValid()) << id;
                EXPECT_EQ (p[PropertyIds::Value], stored ? value : def) << id;
            }

            // A maths node's slots all at the default; a stored value reaches the first voice
            // (the only one before a voice index exists) or the receive node's gain.
            // A default beyond the range 0 .. 1 (sin and pi declare 2) starts a new tree at 1.
            const double first = stored && row.parameter != nullptr ? row.deliveredValue
                                                                    : (row.parameter != nullptr ? juce::jmin (row.defaultValue, 1.0) : row.defaultValue);

            for (size_t v = 0; v < seen.values.size(); ++v)
                ASSERT_EQ (seen.values[v], (float) (v == 0 ? first : row.defaultValue)) << "slot " << v;

            EXPECT_EQ (seen.gain, stored ? 0.0f : 1.0f);
            EXPECT_FALSE (seen.ramping);
        }
}

TEST (MathAndRoutingNodeConstruction, AMatrixOutsideAnyNodeStartsUnboundWithNothingRouted)
{
    // The matrix's node holds it in this wrapper, a SingleWrapper, whose constructor builds it.
    bypass::smoothed<routing::Matrix> wrapped;
    const auto& m = wrapped.getObject();
    EXPECT_EQ (m.getKeptUndoManager(), nullptr);
    EXPECT_FALSE (m.getEmbeddedData().getPropertyTree().isValid());
    EXPECT_EQ (m.getEmbeddedData().getValue(), "");
    EXPECT_EQ (m.getEmbeddedData().getBaseId().toString(), "EmbeddedData");
    EXPECT_EQ (m.getMatrix().getNumSourceChannels(), 2);
    EXPECT_EQ (m.getMatrix().getNumDestinationChannels(), 2);
    EXPECT_EQ (m.getDisplayHeight(), 200);

    for (int i = 0; i < routing::Matrix::maxChannels; ++i)
        EXPECT_TRUE (m.getChannelRouting (i) == -1 && m.getSendRouting (i) == -1) << "source " << i;

    // Not bypassed, so fully wet: a first delivery of the same state fades nothing.
    EXPECT_EQ (wrapped.gain.getCurrentValue(), 1.0f);
    EXPECT_EQ (wrapped.gain.getTargetValue(), 1.0f);
    EXPECT_FALSE (wrapped.isRamping());
    EXPECT_EQ (wrapped.getCrossfadeChannels(), 0);
    EXPECT_EQ (wrapped.sampleRate, 44100.0);
    EXPECT_EQ (wrapped.rampTimeMs, 20.0);
    EXPECT_FALSE (wrapped.bypassed);
}
} // namespace MathAndRoutingNodeConstructionTest
