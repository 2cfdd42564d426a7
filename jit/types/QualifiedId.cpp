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
    refreshText();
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

    refreshText();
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
    if (namespaces.isEmpty())
        return {};

    auto copy = *this;
    copy.pop();
    return copy;
}

bool QualifiedId::operator== (const QualifiedId& other) const noexcept
{
    return id == other.id && namespaces == other.namespaces;
}

void QualifiedId::refreshText()
{
    juce::String s;

    for (const auto& n : namespaces)
        s << n.toString() << "::";

    s << id.toString();
    text = s.toStdString();
}

} // namespace jit
} // namespace tumo
