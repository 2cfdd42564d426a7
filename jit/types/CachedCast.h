#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace tumo
{
namespace jit
{

/** dynamic_cast<Target*> (s) for the compiler's hot paths. The syntax nodes and scopes mix in
    several bases, which makes every failing dynamic_cast walk the whole hierarchy. Without
    virtual bases the distance from a Source to a Target subobject is the same for every object
    of one dynamic type, so each thread remembers the answer of the last types it met (a small
    table per cast); the result is always the one dynamic_cast gives. */
template <typename Target, typename Source>
Target* cachedCast (Source* s) noexcept
{
    static_assert (std::is_polymorphic<Source>::value, "the source must be polymorphic");

    if (s == nullptr)
        return nullptr;

    struct Entry
    {
        const std::type_info* type = nullptr;
        std::int32_t offset = 0;
        bool succeeds = false;
    };

    // 32 sets of two ways: a tree walk meets a dozen node types, which collided in a small
    // direct-mapped table often enough (depending on where the linker put their type records)
    // to cost a dynamic_cast per visit.
    static constexpr std::uint64_t numEntries = 64;
    static thread_local Entry entries[numEntries];

    using Byte = typename std::conditional<std::is_const<Source>::value, const char, char>::type;
    const auto& type = typeid (*s);
    const auto index = (static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&type)) * 0x9e3779b97f4a7c15ull) >> 58 & ~std::uint64_t (1);
    const auto* e = &entries[index];

    if (e->type != &type)
    {
        e = &entries[index ^ 1];

        if (e->type != &type)
        {
            auto* result = dynamic_cast<Target*> (s);

            // The newer answer takes the first way, the one it displaces the second.
            entries[index ^ 1] = entries[index];
            auto& fresh = entries[index];
            fresh.type = &type;
            fresh.succeeds = result != nullptr;
            fresh.offset = result != nullptr ? static_cast<std::int32_t> (reinterpret_cast<const char*> (result) - reinterpret_cast<const char*> (s)) : 0;
            return result;
        }
    }

    return e->succeeds ? reinterpret_cast<Target*> (reinterpret_cast<Byte*> (s) + e->offset) : nullptr;
}

} // namespace jit
} // namespace tumo
