#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace vennet
{
class DspNetwork;
class NodeBase;

/** A named collection of node types, each entered as a pair of functions that create the node and
    name it. A tree's "FactoryPath" is the factory id, a full stop and the node id; a network hands
    every tree to its factories in turn until one creates the node. The lists are filled by the
    constructor and never change afterwards, so any thread may query them. */
class NodeFactory
{
public:
    struct Registration
    {
        std::function<NodeBase* (DspNetwork*, juce::ValueTree)> createFunction;
        std::function<juce::Identifier()> idFunction;
    };

    /** A registration of a node class with `static juce::Identifier getStaticId()` and a
        constructor taking (DspNetwork*, juce::ValueTree). */
    template <class NodeType>
    static Registration makeRegistration()
    {
        return { [] (DspNetwork* n, juce::ValueTree v) -> NodeBase* { return new NodeType (n, v); },
                 [] { return NodeType::getStaticId(); } };
    }

    explicit NodeFactory (DspNetwork* network);
    virtual ~NodeFactory();

    virtual juce::Identifier getId() const = 0;

    /** The node for the tree when its factory id is this factory's: the polyphonic registrations
        first when createPolyphonic is set, the one-voice ones after them; null when none serves
        the node id. The caller owns the new node. */
    NodeBase* createNode (juce::ValueTree tree, bool createPolyphonic) const;

    /** "<id>.<node id>" for every one-voice registration, in order. */
    juce::StringArray getModuleList() const;

    /** The network new nodes are made for (a shared factory serves whichever network asks). */
    void setNetwork (DspNetwork* n);
    DspNetwork* getNetwork() const;

protected:
    void addRegistration (juce::Array<Registration>& list, const Registration& r) { list.add (r); }

    juce::Array<Registration> monoNodes;
    juce::Array<Registration> polyNodes;

private:
    struct NetworkLink;
    std::unique_ptr<NetworkLink> network;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeFactory)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeFactory)
};

/** How the node library hands its factories to the networks without the core naming them: the
    node library's registration function, run once at start, registers a creator per factory (each
    network then makes its own, in registration order, after the "container" factory) and the
    creator of the one shared "meta" factory, made on first use and shared by every network. */
namespace NodeFactoryRegistry
{
using Creator = NodeFactory* (*) (DspNetwork*);

/** Appends the creator; a creator already registered is not added twice. Message thread. */
void registerLibraryFactory (Creator creator);
void unregisterLibraryFactory (Creator creator);
juce::Array<Creator> getLibraryFactories();

/** The creator of the shared factory (null: none). */
void setSharedFactory (Creator creator);

/** The shared factory, made by its creator on first use; null when none is registered. */
NodeFactory* getSharedFactory (DspNetwork* askingNetwork);

/** The container templates the node library builds and the "container" factory lists: frame
    containers (1 or 2 channels), oversampling containers (factor 2 to 16) and fixed-block
    containers (8 to 256 samples). */
enum class ContainerTemplate
{
    frame,
    oversample,
    fixedBlock
};

/** Makes the container of a template for its number (channels, factor or block size). */
using TemplateCreator = NodeBase* (*) (DspNetwork*, juce::ValueTree, int templateNumber);

/** Sets the creator of a template (null: none); networks made afterwards list its rows. Message
    thread, normally once at start by the node library's registration function. */
void setContainerTemplateCreator (ContainerTemplate kind, TemplateCreator creator);
TemplateCreator getContainerTemplateCreator (ContainerTemplate kind);
} // namespace NodeFactoryRegistry
} // namespace vennet
