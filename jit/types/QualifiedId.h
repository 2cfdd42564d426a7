#pragma once

#include "jit/types/Identifier.h"

#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

/** A namespaced name such as Math::sin: the namespaces, outermost first, and the final
    identifier. An id whose final identifier is empty, and the null id, are invalid. Two ids are equal when their
    final identifiers and their namespace lists are equal. Ids are copied and compared all
    through a compile, so the text is only made when asked for. */
class QualifiedId
{
public:
    QualifiedId() = default;

    /** Splits the text at ':' and pushes every part in order, so a::b::c has the namespaces a, b
        and the final identifier c; an empty text gives an invalid id. */
    static QualifiedId fromString (const juce::String& text);

    /** The shared id "null" that stands for a symbol not yet known. It is not valid. Every
        register given up is cleared to it, so it is handed out without a copy. */
    static const QualifiedId& null();

    /** A final identifier that is not empty, and not the null id. */
    bool isValid() const noexcept { return id.isValid() && (namespaces != nullptr || ! isNullName()); }
    const Identifier& getIdentifier() const noexcept { return id; }
    const juce::Array<Identifier>& getNamespaces() const noexcept { return namespaces != nullptr ? namespaces->names : getNoNames(); }

    /** Appends an identifier: the old final identifier, when valid, becomes the last namespace. */
    void push (const Identifier& newId);

    /** The last namespace becomes the final identifier. Fails with "Can't pop namespace" on an
        invalid id and changes nothing. */
    juce::Result pop();

    QualifiedId getChildId (const Identifier& childId) const;

    /** The id with another final identifier and the same namespaces, which it shares: for a
        child id of x, x.getChildId (a).withIdentifier (b) equals x.getChildId (b), without a new
        namespace list. */
    QualifiedId withIdentifier (const Identifier& newId) const
    {
        auto copy = *this;
        copy.id = newId;
        return copy;
    }

    /** The id without its final identifier; the empty (invalid) id for an id without namespaces. */
    QualifiedId getParent() const;

    /** The namespaces each followed by "::", then the final identifier. */
    juce::String toString() const;

    // Inline: most compares end at the final identifiers, interned and told apart by address, or
    // at a namespace list the two copies share.
    bool operator== (const QualifiedId& other) const noexcept
    {
        return id == other.id && (namespaces == other.namespaces || haveEqualNamespaces (other));
    }

    bool operator!= (const QualifiedId& other) const noexcept { return ! (*this == other); }

    /** other.getParent() == *this, without making the parent. */
    bool isParentOf (const QualifiedId& other) const noexcept;

    /** getChildId (childId) == other, without making the child. */
    bool isChildOfThis (const QualifiedId& other, const Identifier& childId) const noexcept;

private:
    /** The namespace list, shared by the copies of an id and copied only when one of them
        changes it; null when there are no namespaces. */
    struct NameList : public juce::ReferenceCountedObject
    {
        juce::Array<Identifier> names;
    };

    // The names of an id without namespaces. A member rather than a function's static: ids are
    // compared all through a compile, and the call and its initialisation guard cost more than
    // the comparison. An empty array is all zeros, so it reads right before its constructor ran.
    static const juce::Array<Identifier> noNames;
    static const juce::Array<Identifier>& getNoNames() noexcept { return noNames; }
    juce::Array<Identifier>& getOwnNames();
    bool haveEqualNamespaces (const QualifiedId& other) const noexcept;

    // Every register and reference asks isValid, a register without a symbol holding the null
    // id: inline, the check is a pointer comparison after the guard's test, where the call cost
    // more than the comparison.
    bool isNullName() const noexcept
    {
        static const Identifier nullIdentifier ("null");
        return id == nullIdentifier;
    }

    juce::ReferenceCountedObjectPtr<NameList> namespaces;
    Identifier id;
};

} // namespace jit
} // namespace tumo
