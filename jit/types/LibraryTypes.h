#pragma once

#include "jit/types/StructType.h"
#include "jit/types/VariadicSubType.h"

namespace tumo
{
namespace jit
{

class Compiler;

/** The types written in native code that programs may use: the smoothed values sfloat and
    sdouble, OvraEvent (the engine's 16-byte event, worked on in place), PrepareSpecs (the record
    a prepare callback reads) and the container template container::chain. Registering twice
    keeps one copy of each struct type and adds the container template again. */
void registerLibraryTypes (Compiler& compiler);

namespace LibraryTypes
{
/** The record the smoothed types work on; the language's members have these offsets. */
template <typename T>
struct SmoothedRecord
{
    T value = T (0);
    T targetValue = T (0);
    T delta = T (0);
    T stepDivider = T (0);
    int numSteps = 0;
    int stepsToDo = 0;
};

/** A smoothed value over T (float or double): reset, set, advance, get and prepare; set, get
    and advance carry assembly generators. */
template <typename T>
ComplexType::Ptr createSmoothedType (const QualifiedId& id);

/** sampleRate (double) at 0, blockSize at 8, numChannels at 12. */
ComplexType::Ptr createPrepareSpecsType();

/** Four int words over the event's 16 bytes, with the channel, note number and velocity
    accessors. */
ComplexType::Ptr createOvraEventType();

/** container::chain: reset, processSingle and prepare reach every element in order; get<N>
    gives one element. */
VariadicSubType::Ptr createChainType();
} // namespace LibraryTypes

} // namespace jit
} // namespace tumo
