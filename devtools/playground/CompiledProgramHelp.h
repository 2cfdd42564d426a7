#pragma once

#include "jit/compiler/JitObject.h"

namespace tumo
{
namespace jit
{

/** Fills a compiled program's help list (the class's debug objects, which the playground's hover
    and autocomplete read through the object): the language's basic types, templates and global
    objects (fillBasicTypeDebugInfo), then one entry per function of the program under its name,
    with its signature as the value and its return type as the data type (kind 9000, "F"), then
    one entry per class variable with its type and the value a run starts with. Message thread,
    while no run uses the object; nothing for an invalid object. */
void describeCompiledProgram (JitObject& compiled);

} // namespace jit
} // namespace tumo
