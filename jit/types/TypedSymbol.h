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
    TypedSymbol (const QualifiedId& id_, const TypeDesc& type) : id (id_), typeInfo (type), resolved (type.type != Types::Dynamic) {}

    /** "float x" when resolved, "unresolved x" otherwise. */
    juce::String toString() const;

    QualifiedId id;
    TypedValue constExprValue;
    TypeDesc typeInfo;

    // Last, so that a node holding the symbol can put its flags in the padding after it.
    bool resolved = false;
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
