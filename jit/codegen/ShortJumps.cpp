#include "jit/codegen/ShortJumps.h"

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

/** Whether the label follows the jump within shortReach bytes at most. */
bool reachesShortly (const BaseNode* jump, const LabelNode* target) noexcept
{
    uint32_t bound = 0;

    for (const auto* n = jump->next(); n != nullptr; n = n->next())
    {
        if (n == target)
            return true;

        switch (n->type())
        {
            case NodeType::kInst:
            case NodeType::kJump:    bound += longestInstruction; break;
            case NodeType::kAlign:   bound += n->as<AlignNode>()->alignment(); break;
            case NodeType::kLabel:
            case NodeType::kComment: break;
            default:                 return false;
        }

        if (bound > shortReach)
            return false;
    }

    return false;
}

class ShortJumpPass : public Pass
{
public:
    ShortJumpPass() noexcept : Pass ("ShortJumpPass") {}

    Error run (Zone*, Logger*) override
    {
        auto* builder = const_cast<BaseBuilder*> (cb());

        for (auto* n = builder->firstNode(); n != nullptr; n = n->next())
        {
            if (n->type() != NodeType::kInst && n->type() != NodeType::kJump)
                continue;

            auto* inst = n->as<InstNode>();

            if (! isLabelJump (*inst) || Support::test (inst->options(), InstOptions::kLongForm))
                continue;

            LabelNode* target = nullptr;

            if (builder->labelNodeOf (&target, inst->op (0).as<Label>()) == kErrorOk && target != nullptr && reachesShortly (n, target))
                inst->addOptions (InstOptions::kShortForm);
        }

        return kErrorOk;
    }
};
} // namespace

void addShortJumpPass (asmjit::x86::Compiler& cc)
{
    cc.addEncodingOptions (asmjit::EncodingOptions::kOptimizedAlign);
    cc.addPassT<ShortJumpPass>();
}

} // namespace jit
} // namespace tumo
