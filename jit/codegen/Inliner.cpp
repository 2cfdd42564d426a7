#include "jit/codegen/Inliner.h"

#include "jit/codegen/InlineData.h"

namespace tumo
{
namespace jit
{

Inliner::Ptr Inliner::create (const QualifiedId& id, Func highLevelGenerator)
{
    return new Inliner (id, [] (InlineData*) { return juce::Result::fail ("must be inlined on higher level"); },
                        std::move (highLevelGenerator));
}

juce::Result Inliner::process (InlineData* data) const
{
    if (data == nullptr)
        return juce::Result::fail ("Can't inline function");

    if (auto* rt = data->toReturnTypeData())
    {
        if (returnTypeInliner)
            return returnTypeInliner (rt);

        return juce::Result::fail ("Can't inline function");
    }

    if (data->isHighlevel())
    {
        if (highLevelInliner)
            return highLevelInliner (data);
    }
    else if (asmInliner)
    {
        return asmInliner (data);
    }

    return juce::Result::fail ("Can't inline function");
}

} // namespace jit
} // namespace tumo
