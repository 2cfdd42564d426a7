// The remembered type tests answer as dynamic_cast does, for objects of many dynamic types with
// several bases (more types than the tests remember), const or not, met in changing orders (so
// that answers are found in every way of a set, moved to its front and dropped from it).
#include "jit/types/CachedCast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cachedCastTest
{
using tumo::jit::cachedCast;

struct Base { virtual ~Base() = default; int base = 0; };
struct MixA { virtual ~MixA() = default; int a = 1; };
struct MixB { virtual ~MixB() = default; int b = 2; };

template <int N> struct WithA : Base, MixA { int n = N; };
template <int N> struct WithBoth : Base, MixA, MixB { int n = N; };

template <int... Ns>
void addObjects (std::vector<std::unique_ptr<Base>>& objects, std::integer_sequence<int, Ns...>)
{
    (objects.push_back (std::make_unique<WithA<Ns>>()), ...);
    (objects.push_back (std::make_unique<WithBoth<Ns>>()), ...);
}

TEST (CachedCast, AnswersAsDynamicCast)
{
    std::vector<std::unique_ptr<Base>> objects;
    objects.push_back (std::make_unique<Base>());
    addObjects (objects, std::make_integer_sequence<int, 12>());

    for (int round = 0; round < 4; ++round)
    {
        for (size_t i = 0; i < objects.size(); ++i)
        {
            Base* p = objects[round % 2 == 0 ? i : objects.size() - 1 - i].get();
            const Base* cp = p;
            EXPECT_EQ (cachedCast<MixA> (p), dynamic_cast<MixA*> (p));
            EXPECT_EQ (cachedCast<MixB> (p), dynamic_cast<MixB*> (p));
            EXPECT_EQ (cachedCast<const MixB> (cp), dynamic_cast<const MixB*> (cp));

            if (auto* a = dynamic_cast<MixA*> (p))
            {
                EXPECT_EQ (cachedCast<MixB> (a), dynamic_cast<MixB*> (a));   // across to a sibling base
            }
        }
    }

    EXPECT_EQ (cachedCast<MixA> (static_cast<Base*> (nullptr)), nullptr);
}
} // namespace cachedCastTest
