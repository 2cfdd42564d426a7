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
        result.push (token.isEmpty() ? Identifier() : Identifier (token));

    return result;
}

const QualifiedId& QualifiedId::null()
{
    static const QualifiedId nullId = [] { QualifiedId q; q.push ("null"); return q; }();
    return nullId;
}

const juce::Array<Identifier> QualifiedId::noNames;

juce::Array<Identifier>& QualifiedId::getOwnNames()
{
    if (namespaces == nullptr)
    {
        namespaces = new NameList();
    }
    else if (namespaces->getReferenceCount() > 1)
    {
        auto* copy = new NameList();
        copy->names = namespaces->names;
        namespaces = copy;
    }

    return namespaces->names;
}

void QualifiedId::push (const Identifier& newId)
{
    if (id.isValid())
        getOwnNames().add (id);

    id = newId;
}

juce::Result QualifiedId::pop()
{
    if (! id.isValid())
        return juce::Result::fail ("Can't pop namespace");

    if (namespaces == nullptr)
    {
        id = {};
    }
    else
    {
        id = namespaces->names.getLast();

        if (namespaces->names.size() == 1)
            namespaces = nullptr;
        else
            getOwnNames().removeLast();
    }

    return juce::Result::ok();
}

QualifiedId QualifiedId::getChildId (const Identifier& childId) const
{
    auto copy = *this;
    copy.push (childId);
    return copy;
}

QualifiedId QualifiedId::getParent() const
{
    QualifiedId parentId;

    if (namespaces == nullptr)
        return parentId;

    const auto& names = namespaces->names;
    const auto numNamespaces = names.size();

    if (numNamespaces > 1)
        parentId.getOwnNames().addArray (names, 0, numNamespaces - 1);

    parentId.id = names.getReference (numNamespaces - 1);
    return parentId;
}

bool QualifiedId::haveEqualNamespaces (const QualifiedId& other) const noexcept
{
    return getNamespaces() == other.getNamespaces();
}

bool QualifiedId::isParentOf (const QualifiedId& other) const noexcept
{
    // Read the lists once, and most compares end at the last namespace: this is asked for every
    // scope and namespace a name is looked up in.
    const auto* otherList = other.namespaces.get();
    const auto* ownList = namespaces.get();
    const int numOther = otherList != nullptr ? otherList->names.size() : 0;
    const int numOwn = ownList != nullptr ? ownList->names.size() : 0;

    if (numOther == 0)
    {
        // The empty identifier's text, kept: making one to compare with cost two calls.
        static const auto* const emptyText = Identifier().getCharPointer().getAddress();
        return numOwn == 0 && id.getCharPointer().getAddress() == emptyText;
    }

    const auto* otherNames = otherList->names.begin();

    if (numOwn != numOther - 1 || id != otherNames[numOther - 1])
        return false;

    for (int i = 0; i < numOwn; ++i)
        if (ownList->names.getReference (i) != otherNames[i])
            return false;

    return true;
}

bool QualifiedId::isChildOfThis (const QualifiedId& other, const Identifier& childId) const noexcept
{
    // The child of an id with an invalid final identifier keeps its namespaces.
    if (! id.isValid())
        return other.id == childId && other.getNamespaces() == getNamespaces();

    return other.id == childId && isParentOf (other);
}

juce::String QualifiedId::toString() const
{
    juce::String s;

    for (const auto& n : getNamespaces())
        s << n.toString() << "::";

    s << id.toString();
    return s;
}

} // namespace jit
} // namespace tumo
