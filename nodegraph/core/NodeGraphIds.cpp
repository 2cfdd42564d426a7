/*
 * Defines the identifiers that the rest of the graph code uses to read and write stored trees, and
 * gathers them into one list. The quoted text is what a tree carries, so changing it makes
 * existing trees stop matching, while the C++ name matters only to the code. A new identifier
 * needs a declaration in the header, a definition here and an entry in getAll.
 */
#include "nodegraph/core/NodeGraphIds.h"

namespace vennet
{
namespace PropertyIds
{
// One translation unit defines them all, so they are made in this order when the library loads.
const juce::Identifier Network ("Network");
// These carry no extern of their own: a namespace-scope const would be private to this unit, but
// the header's earlier extern declarations give them external linkage.
const juce::Identifier Node ("Node");
const juce::Identifier Nodes ("Nodes");
// The value may be an integer or text: HelpManager reads "0xff90ffb1" and 4287692721 as the same
// colour.
const juce::Identifier NodeColour ("NodeColour");
const juce::Identifier Comment ("Comment");
// HelpManager accepts 1 to 10000 and otherwise keeps the width it had.
const juce::Identifier CommentWidth ("CommentWidth");
const juce::Identifier Parameter ("Parameter");
const juce::Identifier Parameters ("Parameters");
const juce::Identifier Connections ("Connections");
const juce::Identifier Connection ("Connection");
const juce::Identifier Properties ("Properties");
const juce::Identifier Property ("Property");
const juce::Identifier Public ("Public");
const juce::Identifier Converter ("Converter");
const juce::Identifier StepSize ("StepSize");
const juce::Identifier MidPoint ("MidPoint");
const juce::Identifier MinValue ("MinValue");
const juce::Identifier MaxValue ("MaxValue");
const juce::Identifier Inverted ("Inverted");
const juce::Identifier EmbeddedData ("EmbeddedData");
const juce::Identifier LowerLimit ("LowerLimit");
const juce::Identifier UpperLimit ("UpperLimit");
const juce::Identifier SkewFactor ("SkewFactor");
const juce::Identifier ShowParameters ("ShowParameters");
const juce::Identifier Bypassed ("Bypassed");
const juce::Identifier SoulPatch ("SoulPatch");
const juce::Identifier DynamicBypass ("DynamicBypass");
const juce::Identifier BypassRampTimeMs ("BypassRampTimeMs");
const juce::Identifier Value ("Value");
const juce::Identifier ID ("ID");
const juce::Identifier NodeId ("NodeId");
const juce::Identifier ParameterId ("ParameterId");
const juce::Identifier Folded ("Folded");
// NodeFactory::createNode splits this value at its first full stop, so any further full stops
// belong to the node id.
const juce::Identifier FactoryPath ("FactoryPath");
const juce::Identifier FreezedPath ("FreezedPath");
const juce::Identifier FreezedId ("FreezedId");
const juce::Identifier NumChannels ("NumChannels");
const juce::Identifier LockNumChannels ("LockNumChannels");
const juce::Identifier ModulationTargets ("ModulationTargets");
const juce::Identifier ModulationTarget ("ModulationTarget");
const juce::Identifier OpType ("OpType");
const juce::Identifier Expression ("Expression");
const juce::Identifier Callback ("Callback");
const juce::Identifier FillMode ("FillMode");
const juce::Identifier AddToSignal ("AddToSignal");
const juce::Identifier UseMidi ("UseMidi");
const juce::Identifier UseFreqDomain ("UseFreqDomain");
const juce::Identifier ResetValue ("ResetValue");
const juce::Identifier UseResetValue ("UseResetValue");
const juce::Identifier SampleIndex ("SampleIndex");
const juce::Identifier File ("File");
const juce::Identifier Code ("Code");
const juce::Identifier Enabled ("Enabled");
const juce::Identifier Identity ("Identity");
const juce::Identifier Decibel2Gain ("Decibel2Gain");
const juce::Identifier Gain2Decibel ("Gain2Decibel");
const juce::Identifier SubtractFromOne ("SubtractFromOne");
const juce::Identifier WetAmount ("WetAmount");
const juce::Identifier DryAmount ("DryAmount");
const juce::Identifier SetValue ("SetValue");
const juce::Identifier Multiply ("Multiply");
const juce::Identifier Add ("Add");
// Left out of getAll on purpose, so code walking that list does not meet it.
const juce::Identifier Networks ("Networks");

const juce::Array<juce::Identifier>& getAll()
{
    // Copied on the first call and kept for the rest of the run. A call from another unit's static
    // initialiser could come before the constants above are made and would then store null
    // identifiers for good. The entries are kept by hand in definition order; nothing checks that
    // one is missing.
    static const juce::Array<juce::Identifier> all { Network, Node, Nodes, NodeColour, Comment, CommentWidth, Parameter, Parameters, Connections, Connection, Properties, Property, Public, Converter, StepSize, MidPoint, MinValue, MaxValue, Inverted, EmbeddedData, LowerLimit, UpperLimit, SkewFactor, ShowParameters, Bypassed, SoulPatch, DynamicBypass, BypassRampTimeMs, Value, ID, NodeId, ParameterId, Folded, FactoryPath, FreezedPath, FreezedId, NumChannels, LockNumChannels, ModulationTargets, ModulationTarget, OpType, Expression, Callback, FillMode, AddToSignal, UseMidi, UseFreqDomain, ResetValue, UseResetValue, SampleIndex, File, Code, Enabled, Identity, Decibel2Gain, Gain2Decibel, SubtractFromOne, WetAmount, DryAmount, SetValue, Multiply, Add };
    return all;
}
} // namespace PropertyIds
} // namespace vennet
