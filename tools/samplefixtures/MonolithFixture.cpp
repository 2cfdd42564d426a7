/*
 * Builds test material from a SoundFont: it picks looped recordings, writes them back to back into
 * monolith files with the codec writer, and describes them in a sample map. The map is built after
 * the files, because its offsets are the frame positions noted while writing. Samples stay exact
 * 16-bit values throughout, held as floats of v / 32767 and turned back by Recording::value.
 */
#include "tools/samplefixtures/MonolithFixture.h"

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

namespace ovra::fixtures
{
namespace
{
// Takes name, rate, root and loop from the left sample alone. A right sample must be as long as
// the left one, since both channels are filled over the left's length.
Recording makeRecording (const SoundFontSamples& soundFont, const SoundFontSample& left, const SoundFontSample* right)
{
    Recording r;
    r.name = left.name;
    r.sampleRate = left.sampleRate;
    // Pitches above 127 are no MIDI key, so such a sample gets middle C (60).
    r.rootNote = left.originalPitch <= 127 ? left.originalPitch : 60;
    // The header counts loop points from the start of the file's sample data, the recording from
    // its own first frame: a sample starting at 1000 with its loop at 1500 gets loopStart 500.
    r.loopStart = (int) (left.loopStart - left.start);
    r.loopEnd = (int) (left.loopEnd - left.start);

    const int length = left.getLength();
    r.audio.setSize (right != nullptr ? 2 : 1, length);

    const SoundFontSample* channels[2] = { &left, right };
    for (int c = 0; c < r.audio.getNumChannels(); ++c)
    {
        const auto points = soundFont.readSample (*channels[c]);
        for (int i = 0; i < length; ++i)
            r.audio.setSample (c, i, (float) points[(size_t) i] / 32767.0f);
    }

    return r;
}

bool suitsFixture (const SoundFontSample& s, int minLength, int maxLength)
{
    return s.hasLoop() && s.getLength() >= minLength && s.getLength() <= maxLength && s.sampleRate > 0;
}

// Appends one entry to offsets for each recording, in the order of parts: lengths of 6000 and 7000
// frames give offsets 0 and 6000. With leftOnly, all output channels take the recording's first
// channel.
juce::File writeCodecFile (const juce::File& file, const std::vector<const Recording*>& parts, int numChannels, double rate,
                           bool leftOnly, std::vector<juce::int64>& offsets, bool normalise)
{
    // A FileOutputStream on an existing file appends to it, so an earlier monolith has to go
    // first.
    file.deleteFile();
    zorv::OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), rate,
                                                                             (unsigned int) numChannels, 16, {}, 0));
    // The options are set before the first block, so that they hold for the whole file.
    if (normalise)
    {
        if (auto* codecWriter = dynamic_cast<zorv::OvraLosslessAudioFormatWriter*> (writer.get()))
        {
            auto options = zorv::ZorvEncoder::getWriterOptions();
            options.normalisationMode = 2; // per 1024-sample chunk
            codecWriter->setOptions (options);
        }
    }
    juce::int64 position = 0;

    for (const auto* r : parts)
    {
        offsets.push_back (position);
        juce::AudioBuffer<float> block (numChannels, r->audio.getNumSamples());
        // A recording with fewer channels than the file repeats its last one, so a mono recording
        // fills both sides of a stereo file.
        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, r->audio, leftOnly ? 0 : juce::jmin (c, r->audio.getNumChannels() - 1), 0, r->audio.getNumSamples());
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        position += block.getNumSamples();
    }

    // The writer and its stream are destroyed on return, so the file is to be read only after this
    // function has ended.
    return file;
}
} // namespace

// Prefers variety of rates over file order. Asked for two mono samples from suitable ones at
// 44100, 44100 and 22050 Hz, the first pass takes the first and the third, and the second sample
// is left out.
std::vector<Recording> pickRecordings (const SoundFontSamples& soundFont, int numMono, int numStereo, juce::String& error,
                                       int minLength, int maxLength)
{
    std::vector<Recording> result;
    const auto& headers = soundFont.getHeaders();

    // Two passes: first one recording per sample rate, then any that suits.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Mono and stereo picks share this set, so in the first pass a rate taken by a mono sample
        // is closed to pairs as well.
        std::set<uint32_t> ratesUsed;
        for (const auto& r : result)
            ratesUsed.insert ((uint32_t) r.sampleRate);

        int mono = 0, stereo = 0;
        for (const auto& r : result)
            (r.audio.getNumChannels() == 1 ? mono : stereo)++;

        for (size_t i = 0; i < headers.size() && (mono < numMono || stereo < numStereo); ++i)
        {
            const auto& s = headers[i];
            // The name stands for the identity of a sample, so the second pass does not take a
            // recording again, and of several samples with the same name only one is used.
            const bool used = std::any_of (result.begin(), result.end(), [&] (const Recording& r) { return r.name == s.name; });

            if (used || ! suitsFixture (s, minLength, maxLength) || (pass == 0 && ratesUsed.count (s.sampleRate) != 0))
                continue;

            if (s.type == SoundFontSample::monoType && mono < numMono)
            {
                result.push_back (makeRecording (soundFont, s, nullptr));
                ratesUsed.insert (s.sampleRate);
                ++mono;
            }
            else if (s.type == SoundFontSample::leftType && stereo < numStereo)
            {
                // The link names the right channel; some SoundFonts leave it 0 and put the right
                // channel next.
                auto isPartner = [&s] (const SoundFontSample& p) { return p.type == SoundFontSample::rightType && p.getLength() == s.getLength(); };
                // Type and length are checked on both candidates, as makeRecording needs channels
                // of equal length. A left sample without such a partner is passed over.
                const SoundFontSample* partner = s.link < headers.size() && isPartner (headers[s.link]) ? &headers[s.link]
                                                 : i + 1 < headers.size() && isPartner (headers[i + 1]) ? &headers[i + 1]
                                                                                                         : nullptr;
                if (partner != nullptr)
                {
                    result.push_back (makeRecording (soundFont, s, partner));
                    ratesUsed.insert (s.sampleRate);
                    ++stereo;
                }
            }
        }

        if (mono == numMono && stereo == numStereo)
            return result;
    }

    // It is all or nothing: recordings found so far are dropped when either count falls short.
    error = "the SoundFont has too few looped recordings of the wanted kind";
    return {};
}

// The set's contents point into recordings, so that vector must outlive the set and must not be
// changed while the set is in use.
MonolithSet writeMonolithSet (const std::vector<Recording>& recordings, const juce::File& folder, const juce::String& reference,
                              MonolithLayout layout, bool normalise)
{
    MonolithSet set;
    folder.createDirectory();
    const auto baseName = reference.replaceCharacter ('/', '_');
    // A monolith has one rate in its header, taken from the first recording. Recordings at other
    // rates are not resampled; their own rate is kept in the map's "SampleRate".
    const double fileRate = recordings.empty() ? 44100.0 : recordings.front().sampleRate;
    auto partFile = [&] (int part) { return folder.getChildFile (baseName + ".pfv" + juce::String (part + 1)); };

    std::vector<const Recording*> all;
    for (const auto& r : recordings)
        all.push_back (&r);

    std::vector<int> splitIndex (recordings.size(), 0);

    if (layout == MonolithLayout::onePart)
    {
        set.offsets.emplace_back();
        set.files.add (writeCodecFile (partFile (0), all, recordings.front().audio.getNumChannels(), fileRate, false, set.offsets[0], normalise));
        set.contents.push_back (all);
    }
    else if (layout == MonolithLayout::microphones)
    {
        // Sized before writing, because each call fills its own part's list. Both files hold the
        // same recordings with the same lengths, so the two lists come out equal.
        set.offsets.resize (2);
        set.files.add (writeCodecFile (partFile (0), all, 1, fileRate, true, set.offsets[0], normalise));
        set.files.add (writeCodecFile (partFile (1), all, 2, fileRate, false, set.offsets[1], normalise));
        set.contents = { all, all };
    }
    else
    {
        // Even indexes go to the first file and odd ones to the second: of four recordings, 0 and
        // 2 lie in .pfv1, 1 and 3 in .pfv2.
        std::vector<const Recording*> parts[2];
        for (size_t i = 0; i < all.size(); ++i)
        {
            splitIndex[i] = (int) (i % 2);
            parts[i % 2].push_back (all[i]);
        }

        std::vector<juce::int64> partOffsets[2];
        for (int p = 0; p < 2; ++p)
            set.files.add (writeCodecFile (partFile (p), parts[p], recordings.front().audio.getNumChannels(), fileRate, false, partOffsets[p], normalise));

        // Every list has an entry per sample; a sample lies only in the file of its split index.
        set.contents.assign (2, std::vector<const Recording*> (all.size(), nullptr));
        set.offsets.assign (2, std::vector<juce::int64> (all.size(), 0));
        // partOffsets counts only the samples within a file, so a counter per file leads back to
        // the sample's index. With lengths 6000, 7000, 8000 and 9000, sample 2 gets offset 6000 in
        // the first file and sample 3 gets 7000 in the second. In the other file's list the offset
        // stays 0 and only the nullptr in contents marks the sample as absent.
        int next[2] = { 0, 0 };
        for (size_t i = 0; i < all.size(); ++i)
        {
            const int p = splitIndex[i];
            set.contents[(size_t) p][i] = all[i];
            set.offsets[(size_t) p][i] = partOffsets[p][(size_t) next[p]++];
        }
    }

    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", reference, nullptr);
    map.setProperty ("SaveMode", 2, nullptr);
    if (layout == MonolithLayout::split)
        map.setProperty ("MonolithSplitAmount", 2, nullptr);

    for (size_t i = 0; i < recordings.size(); ++i)
    {
        const auto& r = recordings[i];
        // Microphone parts have equal offsets, so part 0 speaks for both; only a split set needs
        // the sample's own part.
        const int part = layout == MonolithLayout::split ? splitIndex[i] : 0;
        juce::ValueTree s ("sample");
        s.setProperty ("FileName", r.name, nullptr);
        s.setProperty ("Root", r.rootNote, nullptr);
        // The range is two keys to each side of the root, cut at the ends of the keyboard: root
        // 127 gives 125 to 127.
        s.setProperty ("LoKey", juce::jmax (0, r.rootNote - 2), nullptr);
        s.setProperty ("HiKey", juce::jmin (127, r.rootNote + 2), nullptr);
        s.setProperty ("LoVel", 0, nullptr);
        s.setProperty ("HiVel", 127, nullptr);
        s.setProperty ("RRGroup", 1, nullptr);
        s.setProperty ("SampleStart", 0, nullptr);
        s.setProperty ("SampleEnd", r.audio.getNumSamples(), nullptr);
        s.setProperty ("LoopStart", r.loopStart, nullptr);
        s.setProperty ("LoopEnd", r.loopEnd, nullptr);
        s.setProperty ("LoopEnabled", r.loopEnd > r.loopStart, nullptr);
        s.setProperty ("SampleRate", r.sampleRate, nullptr);
        s.setProperty ("MonolithOffset", (juce::int64) set.offsets[(size_t) part][i], nullptr);
        s.setProperty ("MonolithLength", r.audio.getNumSamples(), nullptr);
        if (layout == MonolithLayout::split)
            s.setProperty ("MonolithSplitIndex", part, nullptr);
        // One "file" child per microphone part, in the order of the part files: "Close" for the
        // left channels, "Room" for the whole recordings.
        if (layout == MonolithLayout::microphones)
            for (auto mic : { "Close", "Room" })
            {
                juce::ValueTree file ("file");
                file.setProperty ("FileName", r.name + " " + mic, nullptr);
                s.appendChild (file, nullptr);
            }
        map.appendChild (s, nullptr);
    }

    set.sampleMap = map;
    return set;
}

juce::File writeWavFile (const Recording& recording, const juce::File& file)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), recording.sampleRate,
                                                                          (unsigned int) recording.audio.getNumChannels(), 16, {}, 0));
    // Integer frames, so the file holds exactly the recording's 16-bit values.
    const int n = recording.audio.getNumSamples();
    // AudioFormatWriter::write takes 32-bit samples aligned to the top, so each value is
    // multiplied by 65536: 1 becomes 65536, and -32768 becomes the lowest int without overflow.
    std::vector<std::vector<int>> frames ((size_t) recording.audio.getNumChannels(), std::vector<int> ((size_t) n));
    std::vector<const int*> channels;
    for (int c = 0; c < recording.audio.getNumChannels(); ++c)
    {
        for (int i = 0; i < n; ++i)
            frames[(size_t) c][(size_t) i] = (int) recording.value (c, i) * 65536;
        channels.push_back (frames[(size_t) c].data());
    }
    // write finds the end of the channel list by this null pointer.
    channels.push_back (nullptr);
    writer->write (channels.data(), n);
    return file;
}
} // namespace ovra::fixtures
