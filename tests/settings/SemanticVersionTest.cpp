/*
 * Feeds version texts to the parser and compares validity and all three numbers with a table.
 */
#include "settings/SemanticVersion.h"

#include <gtest/gtest.h>

using ovra::SemanticVersionNumber;

TEST (SemanticVersion, ParsesThreePartsAndRefusesOtherCounts)
{
    // Validity depends only on the number of parts between the dots, and three are needed. Each
    // part gives its leading integer, or 0 if it has none: "1.dev.3" becomes 1, 0, 3, and ".." is
    // a valid 0.0.0.
    struct Case
    {
        const char* text;
        bool valid;
        int major, minor, patch;
    };

    // An invalid text keeps the numbers the record had (7, 8, 9 here).
    const Case cases[] = { { "v1.2.3", true, 1, 2, 3 },    { "V2.0.1", true, 2, 0, 1 },    { "1.2", false, 7, 8, 9 },
                           { "1.2.3.4", false, 7, 8, 9 },  { "1.2.", true, 1, 2, 0 },      { "1.0.0-beta", true, 1, 0, 0 },
                           { "1.dev.3", true, 1, 0, 3 },   { " 3. -1.+4", true, 3, -1, 4 }, { "", false, 7, 8, 9 },
                           { "..", true, 0, 0, 0 },        { "3.0.0", true, 3, 0, 0 } };

    for (const auto& c : cases)
    {
        SemanticVersionNumber v { false, 7, 8, 9 };
        ovra::parseSemanticVersion (c.text, v);
        EXPECT_EQ (v.valid, c.valid) << c.text;
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
    }
}
