#include "vq_modules/nodes/containers/ContainerTemplates.h"

#include "nodegraph/core/NodeFactory.h"
#include "vq_modules/nodes/containers/FixedBlockNode.h"
#include "vq_modules/nodes/containers/OversampleNode.h"
#include "vq_modules/nodes/containers/SingleSampleBlock.h"

namespace vennet
{
namespace
{
/** The container for a block size the factory's rows name; null for any other. */
NodeBase* createFixedBlockNode (DspNetwork* n, juce::ValueTree d, int blockSize)
{
    switch (blockSize)
    {
        case 8: return new FixedBlockNode<8> (n, d);
        case 16: return new FixedBlockNode<16> (n, d);
        case 32: return new FixedBlockNode<32> (n, d);
        case 64: return new FixedBlockNode<64> (n, d);
        case 128: return new FixedBlockNode<128> (n, d);
        case 256: return new FixedBlockNode<256> (n, d);
        default: return nullptr;
    }
}

/** The container for a frame width the factory's rows name; null for any other. */
NodeBase* createFrameNode (DspNetwork* n, juce::ValueTree d, int numChannels)
{
    switch (numChannels)
    {
        case 1: return new SingleSampleBlock<1> (n, d);
        case 2: return new SingleSampleBlock<2> (n, d);
        default: return nullptr;
    }
}

/** The container for a factor the factory's rows name; null for any other. */
NodeBase* createOversampleNode (DspNetwork* n, juce::ValueTree d, int factor)
{
    switch (factor)
    {
        case 2: return new OversampleNode<2> (n, d);
        case 4: return new OversampleNode<4> (n, d);
        case 8: return new OversampleNode<8> (n, d);
        case 16: return new OversampleNode<16> (n, d);
        default: return nullptr;
    }
}
} // namespace

void registerContainerTemplates()
{
    using Kind = NodeFactoryRegistry::ContainerTemplate;
    NodeFactoryRegistry::setContainerTemplateCreator (Kind::fixedBlock, &createFixedBlockNode);
    NodeFactoryRegistry::setContainerTemplateCreator (Kind::frame, &createFrameNode);
    NodeFactoryRegistry::setContainerTemplateCreator (Kind::oversample, &createOversampleNode);
}
} // namespace vennet
