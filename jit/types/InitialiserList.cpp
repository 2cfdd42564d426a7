/*
 * Keeps lists of constants as a tree of reference-counted children, each one either a single value
 * or a nested list. Wrapping or unwrapping a nested list copies the array of child pointers, so
 * the children themselves are shared. Reading by index collapses a nested list when it comes down
 * to one value, and toString walks the same tree.
 */
#include "jit/types/InitialiserList.h"

namespace tumo
{

namespace
{
juce::String bracedInitialiserText (const juce::ReferenceCountedArray<InitialiserList::ChildBase>& children)
{
    juce::StringArray texts;

    for (auto* c : children)
        texts.add (c->toString());

    return "{ " + texts.joinIntoString (", ") + "}";
}
} // namespace

bool InitialiserList::ImmediateChild::getValue (TypedValue& out) const
{
    out = value;
    return true;
}

InitialiserList::Ptr InitialiserList::ImmediateChild::createChildList() const
{
    return makeSingleList (value);
}

juce::String InitialiserList::ImmediateChild::toString() const
{
    return value.toString();
}

bool InitialiserList::ListChild::getValue (TypedValue& out) const
{
    // A nested { { 5 } } recurses down to 5, while {} and { 1, 2 } return false and leave out
    // unwritten.
    if (children.size() == 1)
        return children.getUnchecked (0)->getValue (out);

    return false;
}

InitialiserList::Ptr InitialiserList::ListChild::createChildList() const
{
    InitialiserList::Ptr list = new InitialiserList();
    list->children = children;
    return list;
}

juce::String InitialiserList::ListChild::toString() const
{
    return bracedInitialiserText (children);
}

InitialiserList::Ptr InitialiserList::makeSingleList (const TypedValue& v)
{
    Ptr list = new InitialiserList();
    list->addImmediateValue (v);
    return list;
}

void InitialiserList::addImmediateValue (const TypedValue& v)
{
    children.add (new ImmediateChild (v));
}

void InitialiserList::addChildList (const InitialiserList& other)
{
    children.add (new ListChild (other.children));
}

juce::Result InitialiserList::getValue (int index, TypedValue& out) const
{
    // Refuses a negative index and one past the end, which the unchecked access below relies on.
    if (! juce::isPositiveAndBelow (index, children.size()))
        return juce::Result::fail ("Can't find item at index " + juce::String (index));

    if (children.getUnchecked (index)->getValue (out))
        return juce::Result::ok();

    return juce::Result::fail ("Can't resolve value at index " + juce::String (index));
}

juce::String InitialiserList::toString() const
{
    return bracedInitialiserText (children);
}

} // namespace tumo
