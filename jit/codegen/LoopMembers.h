#pragma once

#include "jit/types/NativeTypes.h"

#include <asmjit/x86.h>

#include <vector>

namespace tumo
{
namespace jit
{

/** Native members of objects at fixed addresses (class data) that a loop keeps in registers
    instead of reading and writing their memory in every iteration.

    A loop opens a scope naming the objects (of the class data, or local objects in their stack
    slots) whose memory nothing in its body reaches except through the code generator's member
    operands (`AsmCodeGenerator::getMemberOperand`). A member gets its register at its first use,
    loaded at the point where the scope opened (before the loop); a member that the body may write is stored back where the scope closes (after the loop,
    which a "break" also reaches) and before every exit out of the loop recorded while it was open
    (a return). An object that an enclosing scope already holds stays with that scope.

    The code is inserted at the recorded points once the body is emitted, when it is known which
    members were used and written. Each member is read with one native type. */
class LoopMembers
{
public:
    /** An object of the class data at its address, or a local object in its stack slot (then
        the address is null). A stable one changes only where a statement of the loop's own code
        writes it, never inside an expression (no inlined body in the loop reaches it). */
    struct Object
    {
        const uint8_t* address = nullptr;
        size_t size = 0;
        asmjit::x86::Mem slot;
        bool stable = false;
    };

    /** Opens a scope for the loop (an identity for recordExit) at the compiler's cursor. */
    void begin (asmjit::x86::Compiler& cc, const void* loop, const std::vector<Object>& objects);

    /** Stores the written members of the innermost scope at the cursor and at its exits, and
        closes it. Answers whether it held any member in a register. */
    bool end (asmjit::x86::Compiler& cc);

    /** Closes the innermost scope without code (a compile that failed). */
    void abandon() noexcept;

    /** The register of the member at that address while an open scope holds its object, else
        an invalid register (the member lives in memory). Float, double and int only. */
    asmjit::x86::Reg find (asmjit::x86::Compiler& cc, const void* address, Types::ID type, bool forWriting);

    /** The same for a member of a local object, named by its memory operand in the stack slot. */
    asmjit::x86::Reg findOnStack (asmjit::x86::Compiler& cc, const asmjit::x86::Mem& member, Types::ID type, bool forWriting);

    /** Whether the open scope that holds the object at that address (or, for a null address, in
        that stack slot) marked it stable. */
    bool holdsStable (const void* address, const asmjit::x86::Mem& slot) const noexcept;

    /** Code at the cursor leaves the loop (null: every open loop); its written members are
        stored here before it. */
    void recordExit (asmjit::x86::Compiler& cc, const void* loop = nullptr);

    int getNumOpenScopes() const noexcept { return static_cast<int> (scopes.size()); }
    void clear() noexcept { scopes.clear(); }

private:
    struct Member
    {
        const uint8_t* address = nullptr;
        asmjit::x86::Mem slot;  // for a member of a local object
        Types::ID type = Types::Void;
        asmjit::x86::Reg reg;
        bool written = false;
    };

    struct Scope
    {
        const void* loop = nullptr;
        std::vector<Object> objects;
        std::vector<Member> members;
        asmjit::BaseNode* loadPoint = nullptr;
        std::vector<asmjit::BaseNode*> exits;
    };

    bool isHeld (const Object& o) const noexcept;

    /** The register of a member in the open scope that holds its object (`holds`), made and
        loaded where the scope opened through `memoryOf` at the member's first use. */
    template <typename Holds, typename Matches, typename MemoryOf>
    asmjit::x86::Reg findMember (asmjit::x86::Compiler& cc, Types::ID type, bool forWriting, Holds&& holds, Matches&& matches,
                                 MemoryOf&& memoryOf, const Member& prototype);

    std::vector<Scope> scopes;
};

} // namespace jit
} // namespace tumo
