// The footer icons: the button texts find them by the url rule, other names find nothing, and
// both ids are listed once.
#include "ui/buttons/FooterPathFactory.h"

#include <gtest/gtest.h>

namespace FooterPathFactoryTest
{
TEST (FooterPathFactory, ButtonTextsPickTheTwoIconsAndOtherNamesNone)
{
    ovra::FooterPathFactory factory;
    EXPECT_EQ (factory.getId(), "FooterFactory");

    const struct
    {
        const char* name;
        int icon; // 0 none, 1 next, 2 discussion
    } cases[] = { { "Next", 1 }, { "next", 1 }, { "NEXT", 1 }, { "Discussion", 2 }, { "discussion", 2 },
                  { "Next Page", 0 }, { "", 0 }, { "next:", 1 }, { "../next", 0 } };

    const auto next = factory.createPath ("next");
    const auto discussion = factory.createPath ("discussion");
    ASSERT_FALSE (next.isEmpty());
    ASSERT_FALSE (discussion.isEmpty());
    EXPECT_NE (next.getBounds(), discussion.getBounds());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto p = factory.createPath (c.name);
        EXPECT_EQ (p.isEmpty(), c.icon == 0);

        if (c.icon != 0)
        {
            EXPECT_EQ (p.getBounds(), (c.icon == 1 ? next : discussion).getBounds());
            EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f).contains (p.getBounds()));
        }
    }

    EXPECT_EQ (factory.getIdList(), juce::StringArray ({ "next", "discussion" }));
}
} // namespace FooterPathFactoryTest
