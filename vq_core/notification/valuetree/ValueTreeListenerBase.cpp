#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"

namespace ovra::valuetree
{
Base::~Base()
{
    cancelPendingUpdate();
}

IterationProtector::IterationProtector (juce::ValueTree t) : tree (std::move (t))
{
    tree.addListener (this);
}

IterationProtector::~IterationProtector()
{
    tree.removeListener (this);
}

bool forEach (juce::ValueTree v, const std::function<bool (juce::ValueTree&)>& f)
{
    if (! f)
        return false;

    if (f (v))
        return true;

    for (auto child : v)
        if (forEach (child, f))
            return true;

    return false;
}
} // namespace ovra::valuetree
