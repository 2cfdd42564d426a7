#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ovra
{
/** The waveform overview of one or two channels of audio: a filled peak outline per channel (left
    above right for stereo), optional guide lines, and everything outside a displayed range dimmed.

    The outlines are computed on the thumbnail's own thread, "Thumbnail Generator", from buffers
    handed over as juce::VariantBuffer vars (setBuffer, not copied: the owner keeps the samples alive
    while they are shown) or from a file reader read once, chunk by chunk (setReader). A file is
    never kept decoded, nor are its outlines: the read keeps the peaks of short blocks (about two
    per pixel of the width read for, aligned so that the outline for that width is exact), and
    paint draws the outlines it builds from them, for the size the last result was made for. A
    resize rebuilds from them without reading the file again. The thread reaches the thumbnail
    through a weak reference, touches its inputs and results only under the thumbnail lock, and
    hands a result over only when no newer request (setBuffer, setReader, clear, a resize) came in
    meanwhile. paint only tries the lock, so the message thread never waits for a computation.

    Owned by its audio display (the preview child) or made for one picture (createPreviewImage).
    Everything but the thread's work runs on the message thread. Colour ids: 2 fill, 1 outline. */
class OvraAudioThumbnail : public juce::Component,
                           public juce::AsyncUpdater
{
public:
    enum ColourIds
    {
        outlineColourId = 1,
        fillColourId = 2
    };

    OvraAudioThumbnail();
    /** Stops the loading thread (it sees the request within one block of its work) before anything
        it uses goes. */
    ~OvraAudioThumbnail() override;

    /** Takes the two channel vars (each a juce::VariantBuffer or undefined; right undefined for
        mono) when the new or the current left buffer holds samples, and schedules a rebuild; drops a
        pending reader. The length becomes the left samples / 44100. */
    void setBuffer (const juce::var& left, const juce::var& right);

    /** Takes ownership of the reader; the thread reads it in full (at most the first two channels).
        numSamples -1: the reader's length. The length in seconds is numSamples / the reader's rate
        (0 for a rate that is not positive). Schedules a rebuild. */
    void setReader (juce::AudioFormatReader* reader, juce::int64 numSamples = -1);

    /** Back to empty: no buffers, outlines or reader; a computation still running is discarded. */
    void clear();

    /** Dims what lies left of startX and right of endX (pixels). */
    void setDisplayedRange (int startX, int endX);

    /** Guide lines across each channel's area (the script's "showLines"). */
    void setDrawHorizontalLines (bool shouldDraw);
    /** Stretch each outline to the full height of its area instead of its true amplitude. */
    void setScaleToFullHeight (bool shouldScale);
    /** Whether a resize recomputes the outlines (default) or only repaints. */
    void setRebuildOnResize (bool shouldRebuild) noexcept { rebuildOnResize = shouldRebuild; }

    double getLengthInSeconds() const noexcept { return lengthInSeconds; }
    bool isClear() const;
    bool isRebuildPending() const noexcept { return rebuildRequested; }
    int getDimLeft() const noexcept { return dimLeft; }
    int getDimRight() const noexcept { return dimRight; }

    /** Results handed over so far, and readers read in full: what tests and the benchmark count. */
    int getNumResults() const noexcept { return numResults.load(); }
    int getNumFileReads() const noexcept { return numFileReads.load(); }

    /** Copies of the current outlines (under the lock). */
    juce::Path getLeftPath() const;
    juce::Path getRightPath() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleAsyncUpdate() override;

    /** The peak outline of one channel, x in samples and y in -1 .. 1 with positive values up:
        from (0, 0) forward through the maximum of each stride's samples (floored at 0, clamped to 1,
        negated), back from the last sample through the minimum (capped at 0, clamped to -1,
        negated), closed. A sample that is not a number counts as 0. shouldStop is asked once per
        point; when it answers true the outline ends there, unclosed. */
    static void calculatePath (juce::Path& path, float width, const float* samples, int numSamples,
                               const std::function<bool()>& shouldStop = {});

    /** max(1, 2 x round(numSamples / width)): the samples behind one point of the outline. */
    static int getStride (int numSamples, float width) noexcept;

    /** Fits an outline into its area. Equal samples give a horizontal line through the middle;
        otherwise the outline keeps its level (a peak of 0.5 fills the middle half) unless
        scaleToFullHeight stretches it over the whole area. An empty or flat outline stays as it is. */
    static void scalePathToArea (juce::Path& path, juce::Rectangle<float> area, const float* samples, int numSamples,
                                 bool scaleToFullHeight);

    /** The buffer's first two channels drawn with guide lines into an image width x 150 pixels,
        computed on the calling thread (message thread). A null image for a width below 1. */
    static juce::Image createPreviewImage (const juce::AudioBuffer<float>* buffer, int width);

    /** The peaks a file read keeps, all that is kept of a file: per channel the maximum of each
        block of blockSize samples counted from the first sample, the minimum of each block counted
        back from the last sample (block 0 is the last sample alone, block j >= 1 ends just before
        the last sample's (j - 1) blocks), and the range of all samples. The two alignments are
        those of the outline's forward and backward windows. */
    struct Levels
    {
        int numSamples = 0, blockSize = 1, numChannels = 0;
        std::vector<float> maxima[2], minima[2];
        juce::Range<float> range[2];

        /** The minima block that holds sample p of numSamples. */
        static int minimaBlockOf (int p, int numSamples, int blockSize) noexcept
        {
            return (numSamples - 1 - p + blockSize - 1) / blockSize;
        }
    };

    /** The outline calculatePath would draw, from the block peaks: exact when the outline's stride
        is a multiple of the block size (as for the width the file was read for), a block wider at
        either end of a window elsewhere. */
    static void calculatePathFromLevels (juce::Path& path, float width, const Levels& levels, int channel,
                                         const std::function<bool()>& shouldStop = {});

    /** scalePathToArea for an outline whose samples span range. */
    static void scalePathToArea (juce::Path& path, juce::Rectangle<float> area, juce::Range<float> range, bool scaleToFullHeight);

    /** The "Thumbnail Generator": finds its thumbnail through a weak reference. */
    class LoadingThread : public juce::Thread
    {
    public:
        explicit LoadingThread (OvraAudioThumbnail& owner);
        void run() override;

    private:
        juce::WeakReference<OvraAudioThumbnail> thumbnail;
    };

private:
    struct Job;

    /** The thread's work: inputs under the lock, reading and outlines outside it, results under it. */
    void computeOutlines (const std::function<bool()>& shouldStop);
    void drawSection (juce::Graphics& g, bool enabled, const juce::Path& left, const juce::Path& right);

    /** Scales the two raw outlines into their areas of a width x height thumbnail (left over the
        whole height unless the right one draws something). */
    static void fitOutlines (juce::Path& left, juce::Path& right, bool hasLeft, juce::Range<float> leftRange,
                             juce::Range<float> rightRange, int width, int height, bool fullHeight);

    /** The outlines shown now: built from shownLevels for a file, copies of the paths for buffers.
        Under the lock. */
    void buildShownOutlines (juce::Path& left, juce::Path& right) const;
    void requestRebuild();

    bool scaleToFullHeight = false;
    bool rebuildOnResize = true;
    std::atomic<bool> resultReady { false };
    bool rebuildRequested = false;

    juce::CriticalSection lock;
    std::unique_ptr<LoadingThread> loadingThread;

    // Guarded by lock.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::var leftBuffer, rightBuffer;
    std::shared_ptr<const Levels> levels; // what a file read left; the buffers are then empty
    bool showsTwoChannels = false;
    bool isEmpty = true;
    bool drawHorizontalLines = false;
    juce::Path leftPath, rightPath; // the outlines of buffers
    std::shared_ptr<const Levels> shownLevels; // a file's shown outlines are made from these at paint
    int shownWidth = 0, shownHeight = 0;
    bool shownFullHeight = false;
    int jobWidth = 0, jobHeight = 0;
    juce::uint32 generation = 0;

    // Message thread.
    int dimLeft = -1, dimRight = -1;
    double lengthInSeconds = 0.0;

    std::atomic<int> numResults { 0 }, numFileReads { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (OvraAudioThumbnail)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraAudioThumbnail)
};
} // namespace ovra
