// The file player node on files bound through the script processor's audio-file slots, in real
// networks at every block size and in frame chains, against the closed form of a looping linear
// interpolation: resampling, a selected range and its wrap, channels mapped onto a file with
// fewer, no file and a range of length 0, the published position, reset, and a bypassed
// player.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include "devtools/DebugLogger.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/MessageLoop.h"
#include "tests/vq_modules/nodes/core/FilePlayerRig.h"

#include <sys/stat.h>

#include <cmath>

namespace FilePlayerNodeTest
{
using namespace vennet;
using namespace vennet::playertest;

// The networks are prepared for 512, so the other sizes are shorter blocks. A 100-sample range
// read in quarter steps wraps each 400 output samples, which is no multiple of 7, 64 or 512, so
// with these sizes the wrap falls inside a block.
constexpr int blockSizes[] = { 1, 7, 64, 512 };

/** Sample i of file channel c. */
float fileValue (int c, int i)
{
    return (float) (0.001 * i + 0.25 * c);
}

/** Output sample j of node channel c over an input of 0: the file's range [start, start + length)
    read at j x delta modulo the length, interpolated linearly (the last sample blends into the
    first). */
double closedForm (int c, int j, double delta, int start, int length, int fileChannels)
{
    const double p = std::fmod ((double) j * delta, (double) length);
    const int i = (int) p;
    const double frac = p - i;
    const int fc = c % fileChannels;
    return (1.0 - frac) * fileValue (fc, start + i) + frac * fileValue (fc, start + (i + 1) % length);
}

// A rangeEnd of 0 stands for the whole file; otherwise the range is rangeStart up to but not
// including rangeEnd, both in file samples.
struct Case
{
    double fileRate, rate;
    int fileChannels, nodeChannels, rangeStart, rangeEnd;
};

// An empty container name puts the player straight into the root; otherwise it goes into a new
// container inside the root.
void checkAgainstClosedForm (const Case& k, const char* container)
{
    for (const int blockSize : blockSizes)
    {
        SCOPED_TRACE (juce::String (container) + " block " + juce::String (blockSize));
        // A new rig per block size starts the player at the first sample of its range, which the
        // closed form takes for j = 0.
        PlayerRig rig;
        const auto ref = writeWav (rig.home, "f.wav", k.fileRate, k.fileChannels, 1000, fileValue);
        NodeContainer* parent = &rig.root();

        if (juce::String (container).isNotEmpty())
        {
            parent = dynamic_cast<NodeContainer*> (rig.network->createNodesFromTree (true, nodeTree ("c", container), true));
            ASSERT_NE (parent, nullptr);
            rig.root().addNode (dynamic_cast<NodeBase*> (parent));
        }

        auto* player = dynamic_cast<PlayerNode*> (rig.network->createNodesFromTree (true, playerTree ("player", 0), true));
        ASSERT_NE (player, nullptr);
        parent->addNode (player);
        ASSERT_TRUE (rig.load (*player, 0, ref));

        if (k.rangeEnd > 0)
        {
            rig.file (0).setRange (k.rangeStart, k.rangeEnd);
            // The player takes up the range while the message loop runs, so rendering before the
            // new length shows would still read the old range.
            ASSERT_TRUE (ovra::test::pumpUntil ([&] { return player->getObject().getCurrentBuffer()->range.getLength() == k.rangeEnd - k.rangeStart; }));
        }

        rig.network->setNumChannels (k.nodeChannels);
        rig.network->prepareToPlay (k.rate, 512);
        const double delta = k.fileRate / k.rate;
        // Compared exactly, since the speed is the plain quotient of the file's rate and the
        // network's, such as 11025 / 44100 = 0.25.
        EXPECT_EQ (player->getObject().getPlaybackSpeed(), delta);

        const int length = k.rangeEnd > 0 ? k.rangeEnd - k.rangeStart : 1000;
        const int start = k.rangeEnd > 0 ? k.rangeStart : 0;
        // Long enough to wrap in each case: at half speed 3000 samples cover 1500 of the file's
        // 1000, and in quarter steps 750 of a 100-sample range. The buffer is cleared because the
        // player adds to its input.
        juce::AudioSampleBuffer b (k.nodeChannels, 3000);
        b.clear();
        double worstPosition = 0.0;

        rig.render (b, blockSize,
                    [&] (int played)
                    {
                        // The published position is a fraction of the range, not of the file: 64
                        // samples in quarter steps over a 100-sample range give 16 / 100 = 0.16. A
                        // wrap takes it back to 0, so it stays below 1.
                        const double expected = std::fmod (played * delta, (double) length) / length;
                        worstPosition = juce::jmax (worstPosition, std::abs (player->getObject().getPublishedPosition() - expected));
                        EXPECT_GE (player->getObject().getPublishedPosition(), 0.0);
                        EXPECT_LT (player->getObject().getPublishedPosition(), 1.0);
                    });

        double worst = 0.0;

        for (int c = 0; c < k.nodeChannels; ++c)
            for (int j = 0; j < 3000; ++j)
                worst = juce::jmax (worst, std::abs ((double) b.getSample (c, j) - closedForm (c, j, delta, start, length, k.fileChannels)));

        EXPECT_LT (worst, 1e-6);
        EXPECT_LT (worstPosition, 1e-9);
    }
}

TEST (FilePlayerNode, LoopsTheFileAsTheClosedFormSaysAtEveryBlockSize)
{
    const Case cases[] = {
        { 44100.0, 88200.0, 1, 2, 0, 0 },    // half a file sample per output sample, halfway values
        { 11025.0, 44100.0, 1, 2, 200, 300 }, // a 100-sample range, a quarter step
        { 48000.0, 44100.0, 2, 4, 0, 0 },    // a stereo file on four channels, an uneven step
        { 44100.0, 44100.0, 2, 1, 990, 1000 }, // mono node on a stereo file, a range at the file's end
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.fileRate) + " Hz file at " + juce::String (k.rate) + " Hz, " + juce::String (k.fileChannels) + " on "
                      + juce::String (k.nodeChannels) + " channels, range " + juce::String (k.rangeStart) + " to " + juce::String (k.rangeEnd));
        checkAgainstClosedForm (k, "");
    }

    // The same check with the player run frame by frame. Both cases have two node channels, so
    // frames of two values cover the whole block.
    checkAgainstClosedForm (cases[1], "container.framex_block");
    checkAgainstClosedForm (cases[0], "container.frame2_block");
}

TEST (FilePlayerNode, HostileFilesAreRefusedWithTheirReasonAndTheFileBeforePlaysOn)
{
    PlayerRig rig;
    const auto good = writeWav (rig.home, "f.wav", 44100.0, 1, 1000, fileValue);
    auto* player = rig.addPlayer ("player", 0);
    ASSERT_NE (player, nullptr);
    ASSERT_TRUE (rig.load (*player, 0, good));
    rig.network->setNumChannels (1);
    rig.network->prepareToPlay (44100.0, 512);

    const auto folder = rig.home.appData().getChildFile ("AudioFiles");
    std::vector<std::pair<juce::String, juce::String>> files;

    for (const auto& c : ovra::test::hostileAudio::files())
    {
        if (c.isImpulse)
            continue;

        ASSERT_TRUE (folder.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        files.push_back ({ c.name, c.reason });
    }

    // A plain open of a named pipe for reading blocks until something opens it for writing, and
    // nothing here does. The refusal therefore has to come from the file's type, before such an
    // open.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    files.push_back ({ "fifo.wav", "is not a regular file" });

    for (const auto& [name, reason] : files)
    {
        SCOPED_TRACE (name);
        // Takes out what was logged so far, so that the texts read after the load belong to this
        // file alone.
        ovra::test::takeLoggedTexts (getDebugLogger (rig.mc));
        rig.file (0).loadFile ("{AUDIO_FILES}" + name);
        // A refusal changes nothing in the player that could be waited for, so the loop runs for a
        // fixed time before the log and the buffer are looked at.
        ovra::test::runMessageLoopFor (20);

        const auto console = ovra::test::takeLoggedTexts (getDebugLogger (rig.mc)).joinIntoString ("\n");
        EXPECT_TRUE (console.contains (name) && console.contains (reason)) << console;
        EXPECT_EQ (player->getObject().getCurrentBuffer()->reference, good);

        // The player goes on with the file before: finite values of its ramp, no 4.5e31.
        juce::AudioSampleBuffer b (1, 256);
        b.clear();
        rig.render (b, 64);

        // The position runs on from file to file, so only the ramp's bound is tested, not exact
        // values. A NaN fails too, because its comparison with 1.0f is false.
        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_TRUE (std::abs (b.getSample (0, i)) <= 1.0f) << i << ": " << b.getSample (0, i);
    }
}

TEST (FilePlayerNode, HalfwayValuesAMixOfTwoRangeSamplesAndRepeatedChannels)
{
    PlayerRig rig;
    auto* player = rig.addPlayer ("player", 0);
    ASSERT_NE (player, nullptr);
    ASSERT_TRUE (rig.load (*player, 0, writeWav (rig.home, "q.wav", 11025.0, 2, 1000, fileValue)));
    rig.file (0).setRange (200, 300);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return player->getObject().getCurrentBuffer()->range.getLength() == 100; }));
    rig.network->setNumChannels (4);
    rig.network->prepareToPlay (44100.0, 512);
    EXPECT_EQ (player->getObject().getPlaybackSpeed(), 0.25);

    juce::AudioSampleBuffer b (4, 602);
    b.clear();
    rig.render (b, 64);

    // Sample 601 reads at 150.25 of a 100-sample range: range samples 50 and 51 by 0.75 and 0.25.
    EXPECT_NEAR (b.getSample (0, 601), 0.75 * fileValue (0, 250) + 0.25 * fileValue (0, 251), 1e-7);
    // Output sample 2 reads at 2 x 0.25 = 0.5, halfway between file samples 200 and 201: 0.2005.
    EXPECT_NEAR (b.getSample (0, 2), 0.5 * fileValue (0, 200) + 0.5 * fileValue (0, 201), 1e-7);

    // Channels 2 and 3 repeat file channels 0 and 1 with the same position and fraction, so they
    // match bit for bit. The two file channels lie 0.25 apart, so they never meet.
    for (int j = 0; j < 602; ++j)
    {
        ASSERT_EQ (b.getSample (2, j), b.getSample (0, j)) << j;
        ASSERT_EQ (b.getSample (3, j), b.getSample (1, j)) << j;
        ASSERT_NE (b.getSample (1, j), b.getSample (0, j)) << j;
    }

    // The play position counts file samples from the start of the range: 602 x 0.25 = 150.5 wraps
    // to 50.5, not to 250.5.
    EXPECT_NEAR (player->getObject().getPlayPosition(), std::fmod (602 * 0.25, 100.0), 1e-12);
}

TEST (FilePlayerNode, TheFileIsAddedAndWithoutOneOrWithAnEmptiedFileTheInputPasses)
{
    PlayerRig rig;
    auto* player = rig.addPlayer ("player", 0);
    ASSERT_NE (player, nullptr);
    rig.network->prepareToPlay (44100.0, 512);

    juce::AudioSampleBuffer b (2, 300);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            b.setSample (c, i, (float) std::sin (0.1 * i + c));

    // Rendering overwrites b in place, so this copy is what the results are compared with and what
    // b is refilled from before each later render.
    const juce::AudioSampleBuffer input (b);
    auto same = [&input] (const juce::AudioSampleBuffer& x)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < x.getNumSamples(); ++i)
                if (x.getSample (c, i) != input.getSample (c, i))
                    return false;

        return true;
    };

    rig.render (b, 64);
    EXPECT_TRUE (same (b)) << "no file";
    EXPECT_EQ (player->getObject().getPlayPosition(), 0.0);

    ASSERT_TRUE (rig.load (*player, 0, writeWav (rig.home, "a.wav", 44100.0, 1, 1000, fileValue)));
    b.makeCopyOf (input);
    rig.render (b, 64);

    // The mono file is added to both channels from its first sample: the 300 samples rendered
    // without a file did not move the position.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_NEAR (b.getSample (c, i), input.getSample (c, i) + fileValue (0, i), 1e-6) << c << " " << i;

    // A range beyond the file's end clamps to length 0 on a loaded buffer: it plays as no file
    // (nothing to take a position modulo), the input passes and the position stays.
    const double position = player->getObject().getPlayPosition();
    rig.file (0).setRange (2000, 3000);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return player->getObject().getCurrentBuffer()->range.isEmpty(); }));
    // Tells the two silent cases apart: here the file is still loaded and only its range is empty,
    // so a test of the buffer's isEmpty alone would not catch it.
    ASSERT_FALSE (player->getObject().getCurrentBuffer()->isEmpty);
    b.makeCopyOf (input);
    rig.render (b, 64);
    EXPECT_TRUE (same (b)) << "a range of length 0";
    EXPECT_EQ (player->getObject().getPlayPosition(), position);

    // Frames too.
    float frame[2] = { 0.5f, -0.5f };
    // Calls the frame path directly while the range is still empty; it needs the same guard as the
    // block path.
    player->processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.5f);
    EXPECT_EQ (frame[1], -0.5f);
}

TEST (FilePlayerNode, ResetRestartsThePositionAndABypassedPlayerStandsStill)
{
    PlayerRig rig;
    auto* player = rig.addPlayer ("player", 0);
    ASSERT_NE (player, nullptr);
    ASSERT_TRUE (rig.load (*player, 0, writeWav (rig.home, "r.wav", 44100.0, 1, 1000, fileValue)));
    rig.network->prepareToPlay (44100.0, 512);

    juce::AudioSampleBuffer b (2, 128);
    b.clear();
    rig.render (b, 64);
    // Equal rates give steps of exactly 1, so 128 samples end at 128.0 without rounding. The
    // published value is 128 / 1000.
    EXPECT_EQ (player->getObject().getPlayPosition(), 128.0);
    EXPECT_NEAR (player->getObject().getPublishedPosition(), 0.128, 1e-12);

    player->reset();
    EXPECT_EQ (player->getObject().getPlayPosition(), 0.0);
    b.clear();
    rig.render (b, 64);
    // After the reset, sample 5 is file sample 5 again, 0.005. Had the position run on from 128,
    // it would be 0.133.
    EXPECT_EQ (b.getSample (0, 5), fileValue (0, 5));

    // The ramp time is set to 0 before the bypass is switched, so that no long fade keeps the
    // player running while its position is read.
    player->getValueTree().setProperty (PropertyIds::BypassRampTimeMs, 0.0, nullptr);
    player->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    b.clear();
    // Two renders let the bypass take effect before the position is noted. Only the third, on a
    // cleared buffer, is judged: the position must not move, and the zero input must come out as
    // zero.
    rig.render (b, 64);
    rig.render (b, 64);
    const double stopped = player->getObject().getPlayPosition();
    b.clear();
    rig.render (b, 64);
    EXPECT_EQ (player->getObject().getPlayPosition(), stopped);
    EXPECT_EQ (b.getMagnitude (0, 128), 0.0f);
}
} // namespace FilePlayerNodeTest
