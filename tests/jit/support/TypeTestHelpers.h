#pragma once

// Small builders for the type-system tests: initialiser lists written as text and structs made
// from (name, type) pairs.
#include "jit/types/StructType.h"

#include <initializer_list>
#include <utility>

namespace tumo
{
namespace jit
{
namespace test
{

/** Reads an initialiser list written as "{ 1.5f, { 2, 3.0 }, p, b }": a number with "f" is a
    float, with "." a double, otherwise an int; "p" is a null pointer, "b" an empty block and
    "v" a void value. */
class ListText
{
public:
    static InitialiserList::Ptr parse (const char* text)
    {
        ListText reader (text);
        return reader.readList();
    }

private:
    explicit ListText (const char* t) : p (t) {}

    void skipBlanks() { while (*p == ' ' || *p == ',') ++p; }

    InitialiserList::Ptr readList()
    {
        InitialiserList::Ptr list = new InitialiserList();
        skipBlanks();
        jassert (*p == '{');
        ++p;

        for (skipBlanks(); *p != '}' && *p != 0; skipBlanks())
        {
            if (*p == '{')
                list->addChildList (*readList());
            else
                list->addImmediateValue (readValue());
        }

        if (*p == '}')
            ++p;

        return list;
    }

    TypedValue readValue()
    {
        const auto* start = p;

        while (*p != 0 && *p != ',' && *p != '}' && *p != ' ')
            ++p;

        const juce::String word (start, static_cast<size_t> (p - start));

        if (word == "p") return TypedValue (nullptr, 0);
        if (word == "b") return TypedValue (block());
        if (word == "v") return TypedValue();

        switch (Types::getTypeOfLiteral (word))
        {
            case Types::Float:  return TypedValue (word.getFloatValue());
            case Types::Double: return TypedValue (word.getDoubleValue());
            default:            return TypedValue (word.getIntValue());
        }
    }

    const char* p;
};

inline TypeDesc typeOf (ComplexType::Ptr t) { return TypeDesc (t); }

/** A finalised struct with these members in order. */
inline ComplexType::Ptr makeStruct (const char* id, std::initializer_list<std::pair<const char*, TypeDesc>> members)
{
    auto* s = new StructType (QualifiedId::fromString (id));
    ComplexType::Ptr p (s);

    for (const auto& m : members)
        s->addMember (m.first, m.second);

    s->finaliseLayout();
    return p;
}

} // namespace test
} // namespace jit
} // namespace tumo
