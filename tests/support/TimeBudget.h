#pragma once

// Figures held to a time budget: a block that must render within the time it lasts, the longest
// time the message thread may be held. The budgets are the real build's. A sanitizer build runs
// the same code several times slower, so its figures say nothing about them: there a figure over
// its budget is printed (and recorded as a property of the test) instead of failing.

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdio>

namespace ovra::test
{
/** Whether time budgets hold in this build. */
inline constexpr bool timeBudgetsHold = ! sanitizerBuild;

/** Success when figure is at most budget, and in a build where time budgets do not hold. */
inline ::testing::AssertionResult withinTimeBudget (double figure, double budget, const juce::String& what)
{
    if (figure <= budget)
        return ::testing::AssertionSuccess();

    const auto text = what + ": " + juce::String (figure) + " against a budget of " + juce::String (budget);

    if (timeBudgetsHold)
        return ::testing::AssertionFailure() << text;

    std::printf ("over its time budget in a sanitizer build: %s\n", text.toRawUTF8());
    ::testing::Test::RecordProperty ("over_time_budget", text.toStdString());
    return ::testing::AssertionSuccess() << text;
}
} // namespace ovra::test
