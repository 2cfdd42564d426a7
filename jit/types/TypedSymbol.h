#pragma once

#include "jit/types/TypeDesc.h"

namespace tumo
{
namespace jit
{

/** A name with its type. It is resolved when its type is set (not Dynamic); a compile-time
    constant carries its value. */
struct TypedSymbol
{
    TypedSymbol() = default;
    TypedSymbol (const QualifiedId& id_, const TypeDesc& type) : id (id_), resolved (type.type != Types::Dynamic), typeInfo (type) {}

    /** "float x" when resolved, "unresolved x" otherwise. */
    juce::String toString() const;

    QualifiedId id;
    bool resolved = false;
    TypedValue constExprValue;
    TypeDesc typeInfo;
};

/** One template argument of a function: a type (when its type id is set) or an integer. */
struct TemplateParameter
{
    TemplateParameter() = default;
    explicit TemplateParameter (const TypeDesc& t) : type (t) {}
    explicit TemplateParameter (int value) : constant (value) {}

    TypeDesc type;
    int constant = 0;
};

} // namespace jit
} // namespace tumo
