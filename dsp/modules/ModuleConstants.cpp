/*
 * Copies one entry of a module's name table into a caller's buffer.
 */
#include "dsp/modules/ModuleConstants.h"

#include <algorithm>
#include <cstring>

namespace ovra::ScriptingDsp
{

void writeConstantName (const char* const* names, int numNames, int index, char* name, int& size) noexcept
{
    if (index < 0 || index >= numNames || name == nullptr)
        return;

    // A 70-character name is cut to 63, which leaves name[63] for the zero.
    const auto length = (int) std::min (std::strlen (names[index]), (size_t) (maxConstantNameLength - 1));
    std::memcpy (name, names[index], (size_t) length);
    name[length] = 0;
    size = length;
}

} // namespace ovra::ScriptingDsp
