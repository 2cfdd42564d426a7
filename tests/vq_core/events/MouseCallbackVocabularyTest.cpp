/*
 * Fixes the exact texts, order and number of entries of two string lists, and shows that a caller
 * may change the list it gets without affecting later calls.
 */
#include "vq_core/events/MouseCallbackVocabulary.h"

#include <gtest/gtest.h>

TEST (MouseCallbackVocabulary, CallbackLevels)
{
    const auto levels = ovra::getCallbackLevelNames();
    // ASSERT stops the test here, as the index checks below mean nothing for a list of another
    // length.
    ASSERT_EQ (levels.size(), 6);
    EXPECT_EQ (levels[0], "No Callbacks");
    EXPECT_EQ (levels[1], "Context Menu");
    EXPECT_EQ (levels[2], "Clicks Only");
    EXPECT_EQ (levels[3], "Clicks & Hover");
    EXPECT_EQ (levels[4], "Clicks, Hover & Dragging");
    EXPECT_EQ (levels[5], "All Callbacks");
}

TEST (MouseCallbackVocabulary, EventProperties)
{
    const juce::StringArray expected { "mouseDownX", "mouseDownY", "x", "y", "clicked", "doubleClick", "rightClick",
                                       "mouseUp", "drag", "dragX", "dragY", "insideDrag", "hover", "result",
                                       "itemText", "shiftDown", "cmdDown", "altDown", "ctrlDown" };
    EXPECT_EQ (ovra::getMouseEventPropertyNames(), expected);
    EXPECT_EQ (expected.size(), 19);
}

TEST (MouseCallbackVocabulary, ListsAreBuiltFreshOnEveryCall)
{
    auto a = ovra::getCallbackLevelNames();
    // If both calls shared one list, the checks below would find "changed" at index 0 and seven
    // entries.
    a.set (0, "changed");
    a.add ("more");
    EXPECT_EQ (ovra::getCallbackLevelNames()[0], "No Callbacks");
    EXPECT_EQ (ovra::getCallbackLevelNames().size(), 6);

    auto b = ovra::getMouseEventPropertyNames();
    b.clear();
    EXPECT_EQ (ovra::getMouseEventPropertyNames().size(), 19);
}
