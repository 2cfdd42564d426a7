// The compiler's interned names: two identifiers are equal exactly when their texts are (checked
// against a table of texts), names nobody holds are given back as new ones come, held ones stay
// where they are, and threads interning and dropping at once agree on every name.
#include "jit/types/Identifier.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace identifierTest
{
using tumo::jit::Identifier;
using tumo::jit::NameTable;

TEST (JitIdentifier, EqualExactlyWhenTheTextsAreEqual)
{
    // Short names from a small alphabet repeat often; prefixes of each other, a text of
    // several UTF-8 bytes per character and one longer than a block of records are among them.
    std::mt19937 random (249);
    std::vector<std::string> texts { "a", "ab", "abc", "b", "_x1", "f\xc3\xa9", std::string (70000, 'q'), std::string (69999, 'q') };

    for (int i = 0; i < 20000; ++i)
    {
        std::string t;
        const auto length = 1 + random() % 6;

        for (size_t c = 0; c < length; ++c)
            t += "abxy_1"[random() % 6];

        texts.push_back (t);
    }

    std::vector<Identifier> held;
    std::map<std::string, const char*> addressOfText;
    std::map<const char*, std::string> textAtAddress;

    for (const auto& t : texts)
    {
        held.emplace_back (juce::String::fromUTF8 (t.data(), (int) t.size()));
        const auto& id = held.back();
        ASSERT_TRUE (id.isValid());
        ASSERT_EQ (std::string (id.getText()), t);
        ASSERT_EQ (id.getNumBytes(), t.size());

        const auto known = addressOfText.find (t);

        if (known != addressOfText.end())
        {
            EXPECT_EQ (id.getText(), known->second) << t;
        }
        else
        {
            const auto other = textAtAddress.find (id.getText());
            ASSERT_TRUE (other == textAtAddress.end()) << t << " shares its record with " << other->second;
            addressOfText[t] = id.getText();
            textAtAddress[id.getText()] = t;
        }
    }

    // The forms callers name a function with agree with the interned one.
    const Identifier a ("ab");
    EXPECT_EQ (a, Identifier (juce::Identifier ("ab")));
    EXPECT_EQ (a, Identifier::fromBytes ("abc", 2));
    EXPECT_TRUE (a == juce::Identifier ("ab"));
    EXPECT_TRUE (a != juce::Identifier ("abc"));
    EXPECT_TRUE (a == juce::String ("ab"));
    EXPECT_EQ (a.toJuce(), juce::Identifier ("ab"));
    EXPECT_NE (a, Identifier ("abc"));

    // An empty text is the null identifier, as juce::Identifier's is.
    EXPECT_EQ (Identifier (""), Identifier());
    EXPECT_FALSE (Identifier (juce::String()).isValid());
    EXPECT_STREQ (Identifier().getText(), "");
    EXPECT_FALSE (Identifier().toJuce().isValid());
}

TEST (JitIdentifier, NamesNobodyHoldsAreGivenBackAndHeldOnesStay)
{
    const auto recordsBefore = NameTable::getNumRecords();
    const auto bytesBefore = NameTable::getNumBlockBytes();

    std::vector<Identifier> kept;
    std::vector<const char*> keptAddresses;

    for (int i = 0; i < 1000; ++i)
    {
        kept.emplace_back (juce::String ("kept_") + juce::String (i));
        keptAddresses.push_back (kept.back().getText());
    }

    // Twenty programs' worth of new names, each dropped before the next: without giving records
    // back the table would hold all 1,000,000.
    constexpr int perRound = 50000;

    for (int round = 0; round < 20; ++round)
    {
        std::vector<Identifier> names;
        names.reserve (perRound);

        for (int i = 0; i < perRound; ++i)
            names.emplace_back (juce::String ("r") + juce::String (round) + "_" + juce::String (i));
    }

    EXPECT_LT (NameTable::getNumRecords(), recordsBefore + 4 * perRound);
    EXPECT_LT (NameTable::getNumBlockBytes(), bytesBefore + 4 * perRound * 64);

    // The held names kept their records through every sweep: the same address, the same text.
    for (int i = 0; i < 1000; ++i)
    {
        const auto text = juce::String ("kept_") + juce::String (i);
        ASSERT_EQ (Identifier (text).getText(), keptAddresses[(size_t) i]) << i;
        ASSERT_EQ (kept[(size_t) i].toString(), text);
    }
}

TEST (JitIdentifier, ThreadsInterningAndDroppingAtOnceAgreeOnEveryName)
{
    // Each thread holds its own identifier of every shared name while it churns through names
    // of its own, which makes the table sweep and grow under the others.
    constexpr int numThreads = 4, numShared = 2000;
    std::vector<std::vector<Identifier>> heldByThread (numThreads);
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([t, &heldByThread]
                              {
                                  auto& held = heldByThread[(size_t) t];
                                  std::mt19937 random ((unsigned) t);

                                  for (int round = 0; round < 40; ++round)
                                  {
                                      held.clear();

                                      for (int i = 0; i < numShared; ++i)
                                          held.emplace_back (juce::String ("shared_") + juce::String ((i * 7 + t * 13) % numShared));

                                      for (int i = 0; i < 3000; ++i)
                                      {
                                          Identifier own (juce::String ("own_") + juce::String (t) + "_" + juce::String ((int) (random() % 100000)));
                                          Identifier copy (own);
                                          ASSERT_EQ (copy, own);
                                      }
                                  }
                              });
    }

    for (auto& th : threads)
        th.join();

    for (int i = 0; i < numShared; ++i)
    {
        const Identifier expected (juce::String ("shared_") + juce::String (i));

        for (int t = 0; t < numThreads; ++t)
        {
            const auto& held = heldByThread[(size_t) t];
            const auto at = (size_t) std::distance (held.begin(), std::find_if (held.begin(), held.end(), [&] (const Identifier& h) { return h == expected; }));
            ASSERT_LT (at, held.size()) << "thread " << t << " lost shared_" << i;
            EXPECT_EQ (held[at].toString(), expected.toString());
        }
    }
}

} // namespace identifierTest
