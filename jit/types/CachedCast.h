#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace tumo
{
namespace jit
{

namespace CachedCastHelpers
{
struct Entry
{
    const std::type_info* type = nullptr;
    std::int32_t offset = 0;
    bool succeeds = false;
};

// 8 sets of 8 ways, a set chosen by the type record's distance from the source type's own,
// which the program's start address does not move. A tree walk meets a dozen node types: with
// two ways, sets chosen by the record's address collided in some starts of a build and not in
// others, and the types of a full set cost a dynamic_cast per visit.
constexpr std::uint64_t numWays = 8;
constexpr std::uint64_t numSets = 8;

template <typename Target, typename Source>
Target* answer (Source* s, const Entry& e) noexcept
{
    using Byte = typename std::conditional<std::is_const<Source>::value, const char, char>::type;
    return e.succeeds ? reinterpret_cast<Target*> (reinterpret_cast<Byte*> (s) + e.offset) : nullptr;
}

/** The ways past the first two: a type found there moves to the front; one not found gets
    dynamic_cast's answer in front, and the set's oldest answer is dropped. */
template <typename Target, typename Source>
Target* findOrCast (Source* s, const std::type_info& type, Entry* ways) noexcept
{
    std::uint64_t found = 2;

    while (found < numWays && ways[found].type != &type)
        ++found;

    Entry e;

    if (found < numWays)
    {
        e = ways[found];
    }
    else
    {
        auto* result = dynamic_cast<Target*> (s);
        e.type = &type;
        e.succeeds = result != nullptr;
        e.offset = result != nullptr ? static_cast<std::int32_t> (reinterpret_cast<const char*> (result) - reinterpret_cast<const char*> (s)) : 0;
        found = numWays - 1;
    }

    for (auto i = found; i > 0; --i)
        ways[i] = ways[i - 1];

    ways[0] = e;
    return answer<Target> (s, e);
}
} // namespace CachedCastHelpers

/** dynamic_cast<Target*> (s) for the compiler's hot paths. The syntax nodes and scopes mix in
    several bases, which makes every failing dynamic_cast walk the whole hierarchy. Without
    virtual bases the distance from a Source to a Target subobject is the same for every object
    of one dynamic type, so each thread remembers the answer of the last types it met (a small
    table per cast); the result is always the one dynamic_cast gives. */
template <typename Target, typename Source>
Target* cachedCast (Source* s) noexcept
{
    static_assert (std::is_polymorphic<Source>::value, "the source must be polymorphic");
    using namespace CachedCastHelpers;

    if (s == nullptr)
        return nullptr;

    alignas (64) static thread_local Entry entries[numSets * numWays];

    const auto& type = typeid (*s);
    const auto distance = static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&type))
                        - static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (&typeid (Source)));
    auto* ways = &entries[((distance * 0x9e3779b97f4a7c15ull) >> 61) * numWays];

    if (ways[0].type == &type)
        return answer<Target> (s, ways[0]);

    if (ways[1].type == &type)
        return answer<Target> (s, ways[1]);

    return findOrCast<Target> (s, type, ways);
}

} // namespace jit
} // namespace tumo
