/*
 * Checks the letter and colour an engine that has run no script gives for each debug entry type in
 * a fixed table. Types 1 and 7 share 'V' and its colour with -3 and 9, which lie outside the range
 * 0 to 8.
 */
#include "scripting/engine/OvraJavascriptEngine.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using ovra::OvraJavascriptEngine;

TEST (DebugType, LettersAndColoursOfTheDebugEntryTypes)
{
    struct Case
    {
        int type;
        char letter;
        juce::uint32 argb;
    };

    // Base colour's hue and saturation, brightness 0.8, alpha 0x99.
    const Case cases[] = { { 0, 'R', 0x99cc0000 }, { 2, 'C', 0x99cccc00 }, { 3, 'I', 0x990000cc }, { 4, 'G', 0x9900cc00 },
                           { 5, 'F', 0x99cc00cc }, { 6, 'A', 0x99cc8400 }, { 8, 'N', 0x99cc9aa3 }, { 1, 'V', 0x9900cccc },
                           { 7, 'V', 0x9900cccc }, { -3, 'V', 0x9900cccc }, { 9, 'V', 0x9900cccc } };

    const OvraJavascriptEngine engine;

    for (const auto& c : cases)
    {
        // Neither start value occurs in the table (a default colour has alpha 0), so an output
        // left unwritten fails.
        char letter = 0;
        juce::Colour colour;
        engine.getColourAndLetterForType (c.type, colour, letter);
        EXPECT_EQ (letter, c.letter) << c.type;

        const juce::Colour expected (c.argb);
        EXPECT_EQ (colour.getAlpha(), expected.getAlpha()) << c.type;
        // Brightness 0.8 is 204 of 255, or 0xcc; converting from hue and saturation may round a
        // channel by one step, so only alpha must match exactly.
        EXPECT_NEAR (colour.getRed(), expected.getRed(), 1) << c.type;
        EXPECT_NEAR (colour.getGreen(), expected.getGreen(), 1) << c.type;
        EXPECT_NEAR (colour.getBlue(), expected.getBlue(), 1) << c.type;
    }
}
