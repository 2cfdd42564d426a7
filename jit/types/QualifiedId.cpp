#include "jit/types/QualifiedId.h"

namespace tumo
{
namespace jit
{

QualifiedId QualifiedId::fromString (const juce::String& text)
{
    QualifiedId result;
    auto tokens = juce::StringArray::fromTokens (text, ":", "");

    // A text without any ':' still splits into one token; an empty text into none.
    for (const auto& token : tokens)
        result.push (token.isEmpty() ? juce::Identifier() : juce::Identifier (token));

    return result;
}

QualifiedId QualifiedId::null()
{
    static const QualifiedId nullId = [] { QualifiedId q; q.push ("null"); return q; }();
    return nullId;
}

bool QualifiedId::isValid() const noexcept
{
    static const juce::Identifier nullIdentifier ("null");
    return id.isValid() && ! (id == nullIdentifier && namespaces.isEmpty());
}

void QualifiedId::push (const juce::Identifier& newId)
{
    if (id.isValid())
        namespaces.add (id);

    id = newId;
}

juce::Result QualifiedId::pop()
{
    if (! id.isValid())
        return juce::Result::fail ("Can't pop namespace");

    if (namespaces.isEmpty())
    {
        id = {};
    }
    else
    {
        id = namespaces.getLast();
        namespaces.removeLast();
    }

    return juce::Result::ok();
}

QualifiedId QualifiedId::getChildId (const juce::Identifier& childId) const
{
    auto copy = *this;
    copy.push (childId);
    return copy;
}

QualifiedId QualifiedId::getParent() const
{
    QualifiedId parentId;
    const auto numNamespaces = namespaces.size();

    if (numNamespaces == 0)
        return parentId;

    if (numNamespaces > 1)
        parentId.namespaces.addArray (namespaces, 0, numNamespaces - 1);

    parentId.id = namespaces.getReference (numNamespaces - 1);
    return parentId;
}

bool QualifiedId::operator== (const QualifiedId& other) const noexcept
{
    return id == other.id && namespaces == other.namespaces;
}

bool QualifiedId::isParentOf (const QualifiedId& other) const noexcept
{
    const auto numOther = other.namespaces.size();

    if (numOther == 0)
        return id == juce::Identifier() && namespaces.isEmpty();

    if (namespaces.size() != numOther - 1 || id != other.namespaces.getReference (numOther - 1))
        return false;

    for (int i = 0; i < numOther - 1; ++i)
        if (namespaces.getReference (i) != other.namespaces.getReference (i))
            return false;

    return true;
}

bool QualifiedId::isChildOfThis (const QualifiedId& other, const juce::Identifier& childId) const noexcept
{
    // The child of an id with an invalid final identifier keeps its namespaces.
    if (! id.isValid())
        return other.id == childId && other.namespaces == namespaces;

    return other.id == childId && isParentOf (other);
}

juce::String QualifiedId::toString() const
{
    juce::String s;

    for (const auto& n : namespaces)
        s << n.toString() << "::";

    s << id.toString();
    return s;
}

} // namespace jit
} // namespace tumo
