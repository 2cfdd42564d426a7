/*
 * Fills the network's list of container types when the factory is constructed. Some types are
 * compiled in directly, the others come from two constant tables whose rows carry a kind and a
 * number. Each row is matched with a creator looked up in NodeFactoryRegistry at that moment, so a
 * creator registered later does not reach a factory that already exists.
 */
#include "nodegraph/containers/NodeContainerFactory.h"

#include "nodegraph/containers/ChainNode.h"
#include "nodegraph/containers/ParallelNode.h"
#include "nodegraph/containers/SerialChains.h"

namespace vennet
{
namespace
{
struct TemplateRow
{
    NodeFactoryRegistry::ContainerTemplate kind;
    const char* prefix;
    int number;
    const char* suffix;
};

using Kind = NodeFactoryRegistry::ContainerTemplate;

// A table of its own, so that the constructor can register SingleSampleBlockX between these rows
// and those of templateRows.
constexpr TemplateRow frameRows[] = { { Kind::frame, "frame", 1, "_block" }, { Kind::frame, "frame", 2, "_block" } };

constexpr TemplateRow templateRows[] = {
    { Kind::oversample, "oversample", 2, "x" },   { Kind::oversample, "oversample", 4, "x" },
    { Kind::oversample, "oversample", 8, "x" },   { Kind::oversample, "oversample", 16, "x" },
    { Kind::fixedBlock, "fix", 8, "_block" },     { Kind::fixedBlock, "fix", 16, "_block" },
    { Kind::fixedBlock, "fix", 32, "_block" },    { Kind::fixedBlock, "fix", 64, "_block" },
    { Kind::fixedBlock, "fix", 128, "_block" },   { Kind::fixedBlock, "fix", 256, "_block" },
};

NodeFactory::Registration templateRegistration (const TemplateRow& row, NodeFactoryRegistry::TemplateCreator creator)
{
    // Both lambdas capture by value and so do not depend on the row reference after this call. The
    // row with "fix", 8 and "_block" gives the ID "fix8_block" and hands 8 to its creator.
    return { [creator, number = row.number] (DspNetwork* n, juce::ValueTree v) { return creator (n, v, number); },
             [row] { return juce::Identifier (juce::String (row.prefix) + juce::String (row.number) + row.suffix); } };
}
} // namespace

NodeContainerFactory::NodeContainerFactory (DspNetwork* n) : NodeFactory (n)
{
    auto addTemplates = [this] (const TemplateRow* begin, const TemplateRow* end)
    {
        for (auto* row = begin; row != end; ++row)
            if (auto creator = NodeFactoryRegistry::getContainerTemplateCreator (row->kind))
                addRegistration (monoNodes, templateRegistration (*row, creator));
    };

    addRegistration (monoNodes, makeRegistration<ChainNode>());
    addRegistration (monoNodes, makeRegistration<SplitNode>());
    addRegistration (monoNodes, makeRegistration<MultiChannelNode>());
    addRegistration (monoNodes, makeRegistration<ModulationChainNode>());
    addRegistration (monoNodes, makeRegistration<MidiChainNode>());
    addTemplates (std::begin (frameRows), std::end (frameRows));
    addRegistration (monoNodes, makeRegistration<SingleSampleBlockX>());
    addTemplates (std::begin (templateRows), std::end (templateRows));
}

juce::Identifier NodeContainerFactory::getId() const
{
    // Built on the first call and shared by later ones, so asking for the ID does not make an
    // Identifier from text each time.
    static const juce::Identifier id ("container");
    return id;
}
} // namespace vennet
