#pragma once

namespace ovra::ScriptingDsp
{

/** The size of the caller buffer that getConstantName writes into. */
constexpr int maxConstantNameLength = 64;

/** Writes names[index] (at most 63 characters and a terminating zero) into a caller buffer of
    maxConstantNameLength bytes and its length into size. An index outside the table writes
    nothing. */
void writeConstantName (const char* const* names, int numNames, int index, char* name, int& size) noexcept;

/** True for a switch parameter's value (above 0.5). */
inline bool isOn (float value) noexcept { return value > 0.5f; }

} // namespace ovra::ScriptingDsp
