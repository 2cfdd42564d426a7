#pragma once

#include "jit/codegen/InlineData.h"

#include <asmjit/x86.h>

namespace tumo
{
namespace jit
{

struct AssemblyRegister;

/** The machine-code generators of the wrap and dyn operations. Each answers a failed result
    and emits nothing when its data is not what it needs. */
namespace ComplexTypeInliners
{
/** The address of the value a register stands for, in a new 64-bit register: the register
    itself when it holds the address, else its memory operand's address. */
asmjit::x86::Gp loadAddress (asmjit::x86::Compiler& cc, AssemblyRegister& r);

/** A memory operand of that size for the value: its own operand when it has a base, else
    through its address in a register. */
asmjit::x86::Mem memoryOf (asmjit::x86::Compiler& cc, AssemblyRegister& r, uint32_t size);

/** current = newValue into 0 to limit - 1 (the floor modulo, so -1 becomes limit - 1). */
juce::Result wrapAssign (InlineData* d, int limit);

/** The wrap's int read in place: the target becomes a memory location of the wrap's value. */
juce::Result wrapRead (InlineData* d);

/** A dyn bound to a span: 0, the span's element count and its address. */
juce::Result dynAssign (InlineData* d);

/** The dyn's element count. */
juce::Result dynSize (InlineData* d);
} // namespace ComplexTypeInliners

} // namespace jit
} // namespace tumo
