#include "jit/codegen/ShortJumps.h"

#include <algorithm>

namespace tumo
{
namespace jit
{

namespace
{
using namespace asmjit;

/** The most bytes one x86 instruction takes. */
constexpr uint32_t longestInstruction = 15;

/** A rel8 displacement counts from the end of the jump. */
constexpr uint32_t shortReach = 127;

bool isLabelJump (const InstNode& inst) noexcept
{
    const auto id = inst.id();
    const bool jumps = id == x86::Inst::kIdJmp || (id >= x86::Inst::kIdJa && id <= x86::Inst::kIdJz && id != x86::Inst::kIdJecxz);
    return jumps && inst.opCount() == 1 && inst.op (0).isLabel();
}

class ShortJumpPass : public Pass
{
public:
    ShortJumpPass() noexcept : Pass ("ShortJumpPass") {}

    /** One walk over the nodes keeps the bytes emitted so far at most and the forward jumps still
        within reach of them; a label settles the ones that jump to it. A walk ahead from every
        jump, with a look-up of its label's node, cost more than this walk over every node. */
    Error run (Zone*, Logger*) override
    {
        numOpen = 0;
        uint32_t end = 0;

        for (auto* n = cb()->firstNode(); n != nullptr; n = n->next())
        {
            switch (n->type())
            {
                case NodeType::kInst:
                case NodeType::kJump:
                {
                    end += longestInstruction;
                    auto* inst = n->as<InstNode>();

                    if (isLabelJump (*inst) && ! Support::test (inst->options(), InstOptions::kLongForm))
                        open (inst, end);

                    break;
                }
                case NodeType::kAlign:   end += n->as<AlignNode>()->alignment(); break;
                case NodeType::kLabel:   settleJumpsTo (n->as<LabelNode>()->labelId(), end); break;
                case NodeType::kComment: break;
                // Nothing bounds what a call, a return's epilogue or data takes: no short jump crosses it.
                default:                 numOpen = 0; break;
            }
        }

        return kErrorOk;
    }

private:
    struct OpenJump
    {
        InstNode* jump;
        uint32_t labelId;
        uint32_t end; // where the jump ends at most, in the bytes counted since the walk began
    };

    void open (InstNode* jump, uint32_t end) noexcept
    {
        dropJumpsOutOfReach (end);

        if (numOpen < maxOpen)
            openJumps[numOpen++] = { jump, jump->op (0).id(), end };
    }

    void settleJumpsTo (uint32_t labelId, uint32_t at) noexcept
    {
        dropJumpsOutOfReach (at);

        for (int i = 0; i < numOpen; ++i)
        {
            if (openJumps[i].labelId == labelId)
            {
                openJumps[i].jump->addOptions (InstOptions::kShortForm);
                openJumps[i].labelId = Globals::kInvalidId;
            }
        }
    }

    /** The jumps are open in the order they end: the ones that reach no more lead. */
    void dropJumpsOutOfReach (uint32_t at) noexcept
    {
        int first = 0;

        while (first < numOpen && at - openJumps[first].end > shortReach)
            ++first;

        if (first > 0)
        {
            std::copy (openJumps + first, openJumps + numOpen, openJumps);
            numOpen -= first;
        }
    }

    /** Every jump adds longestInstruction to the ones before it, so no more than
        shortReach / longestInstruction + 1 are within reach at once. */
    static constexpr int maxOpen = 16;
    OpenJump openJumps[maxOpen];
    int numOpen = 0;
};
} // namespace

void addShortJumpPass (asmjit::x86::Compiler& cc)
{
    cc.addEncodingOptions (asmjit::EncodingOptions::kOptimizedAlign);
    cc.addPassT<ShortJumpPass>();
}

} // namespace jit
} // namespace tumo
