#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tumo
{
namespace jit
{

/** A namespaced name such as Math::sin: the namespaces, outermost first, and the final
    identifier. An id whose final identifier is empty, and the null id, are invalid. Two ids are equal when their
    final identifiers and their namespace lists are equal; the cached text takes no part. */
class QualifiedId
{
public:
    QualifiedId() = default;

    /** Splits the text at ':' and pushes every part in order, so a::b::c has the namespaces a, b
        and the final identifier c; an empty text gives an invalid id. */
    static QualifiedId fromString (const juce::String& text);

    /** The shared id "null" that stands for a symbol not yet known. It is not valid. */
    static QualifiedId null();

    /** A final identifier that is not empty, and not the null id. */
    bool isValid() const noexcept;
    const juce::Identifier& getIdentifier() const noexcept { return id; }
    const juce::Array<juce::Identifier>& getNamespaces() const noexcept { return namespaces; }

    /** Appends an identifier: the old final identifier, when valid, becomes the last namespace. */
    void push (const juce::Identifier& newId);

    /** The last namespace becomes the final identifier. Fails with "Can't pop namespace" on an
        invalid id and changes nothing. */
    juce::Result pop();

    QualifiedId getChildId (const juce::Identifier& childId) const;

    /** The id without its final identifier; the empty (invalid) id for an id without namespaces. */
    QualifiedId getParent() const;

    /** The namespaces each followed by "::", then the final identifier. */
    juce::String toString() const { return juce::String (text); }

    bool operator== (const QualifiedId& other) const noexcept;
    bool operator!= (const QualifiedId& other) const noexcept { return ! (*this == other); }

private:
    void refreshText();

    std::string text;
    juce::Array<juce::Identifier> namespaces;
    juce::Identifier id;
};

} // namespace jit
} // namespace tumo
