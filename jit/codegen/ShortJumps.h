#pragma once

#include <asmjit/x86.h>

namespace tumo
{
namespace jit
{

/** Makes the assembler encode a forward jump in two bytes where the code it jumps over is sure
    to fit a signed byte. asmjit encodes a jump to a label it has not reached yet in six bytes:
    the jump over the true branch of an if inside a loop made a 64-byte loop 68 bytes long, and a
    loop across two cache lines of the decoded-instruction cache runs slower on AMD cores. Added
    after the register allocator, so that every instruction it inserts is counted (at the
    longest an x86 instruction can be); anything else between jump and label (a call, a return's
    epilogue, data) leaves the jump as it is. Loop-head padding becomes multi-byte no-ops. */
void addShortJumpPass (asmjit::x86::Compiler& cc);

} // namespace jit
} // namespace tumo
