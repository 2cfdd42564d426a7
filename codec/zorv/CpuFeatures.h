#pragma once

// Which vector instruction sets the running processor offers. The codec keeps a scalar form of
// every vector routine and picks one at run time with these answers. Any thread may call.
namespace zorv::cpu
{
/** True when SSSE3 and SSE4.1 are both available (the codec's vector paths need both). */
bool hasVectorCodecSupport() noexcept;
} // namespace zorv::cpu
