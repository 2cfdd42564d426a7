#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** The vocabulary of a network's stored form: tree types, property names and the texts some
    properties hold. Made once when the library is loaded, in the order getAll lists them. */
namespace PropertyIds
{
#define VENNET_DECLARE_ID(name) extern const juce::Identifier name;
VENNET_DECLARE_ID (Network)
VENNET_DECLARE_ID (Node)
VENNET_DECLARE_ID (Nodes)
VENNET_DECLARE_ID (NodeColour)
VENNET_DECLARE_ID (Comment)
VENNET_DECLARE_ID (CommentWidth)
VENNET_DECLARE_ID (Parameter)
VENNET_DECLARE_ID (Parameters)
VENNET_DECLARE_ID (Connections)
VENNET_DECLARE_ID (Connection)
VENNET_DECLARE_ID (Properties)
VENNET_DECLARE_ID (Property)
VENNET_DECLARE_ID (Public)
VENNET_DECLARE_ID (Converter)
VENNET_DECLARE_ID (StepSize)
VENNET_DECLARE_ID (MidPoint)
VENNET_DECLARE_ID (MinValue)
VENNET_DECLARE_ID (MaxValue)
VENNET_DECLARE_ID (Inverted)
VENNET_DECLARE_ID (EmbeddedData)
VENNET_DECLARE_ID (LowerLimit)
VENNET_DECLARE_ID (UpperLimit)
VENNET_DECLARE_ID (SkewFactor)
VENNET_DECLARE_ID (ShowParameters)
VENNET_DECLARE_ID (Bypassed)
VENNET_DECLARE_ID (SoulPatch)
VENNET_DECLARE_ID (DynamicBypass)
VENNET_DECLARE_ID (BypassRampTimeMs)
VENNET_DECLARE_ID (Value)
VENNET_DECLARE_ID (ID)
VENNET_DECLARE_ID (NodeId)
VENNET_DECLARE_ID (ParameterId)
VENNET_DECLARE_ID (Folded)
VENNET_DECLARE_ID (FactoryPath)
VENNET_DECLARE_ID (FreezedPath)
VENNET_DECLARE_ID (FreezedId)
VENNET_DECLARE_ID (NumChannels)
VENNET_DECLARE_ID (LockNumChannels)
VENNET_DECLARE_ID (ModulationTargets)
VENNET_DECLARE_ID (ModulationTarget)
VENNET_DECLARE_ID (OpType)
VENNET_DECLARE_ID (Expression)
VENNET_DECLARE_ID (Callback)
VENNET_DECLARE_ID (FillMode)
VENNET_DECLARE_ID (AddToSignal)
VENNET_DECLARE_ID (UseMidi)
VENNET_DECLARE_ID (UseFreqDomain)
VENNET_DECLARE_ID (ResetValue)
VENNET_DECLARE_ID (UseResetValue)
VENNET_DECLARE_ID (SampleIndex)
VENNET_DECLARE_ID (File)
VENNET_DECLARE_ID (Code)
VENNET_DECLARE_ID (Enabled)
VENNET_DECLARE_ID (Identity)
VENNET_DECLARE_ID (Decibel2Gain)
VENNET_DECLARE_ID (Gain2Decibel)
VENNET_DECLARE_ID (SubtractFromOne)
VENNET_DECLARE_ID (WetAmount)
VENNET_DECLARE_ID (DryAmount)
VENNET_DECLARE_ID (SetValue)
VENNET_DECLARE_ID (Multiply)
VENNET_DECLARE_ID (Add)
#undef VENNET_DECLARE_ID

/** The type of the tree a script processor stores its networks in; not one of the identifiers
    above, because only the holder reads and writes it. */
extern const juce::Identifier Networks;

/** Every identifier above, in the order they are made. */
const juce::Array<juce::Identifier>& getAll();
} // namespace PropertyIds

/** Raises a script error: the interpreter catches the text at the boundary of the script call,
    reports it and skips the rest of the call. */
[[noreturn]] inline void throwScriptError (const juce::String& message)
{
    throw message;
}
} // namespace vennet
