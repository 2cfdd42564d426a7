#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ovra
{

/** The editable curve of the engine: an ordered list of points rendered into a fixed-size lookup
    array of values between 0 and 1. Modulators, envelopes, effects, script objects and the table
    editor share one table (through a pointer or a juce::WeakReference); the editing side changes
    the points and rebuilds the array, the playing side reads the array.

    Threads: points are edited and the array rebuilt on the message thread or the scripting thread
    (a rebuild allocates). The audio thread reads entries with getTableValue (or
    SampleLookupTable::getInterpolatedValue), which are lock-free and allocation-free; a rebuild
    stores its result entry by entry while holding getLock(), so a reader that takes that lock sees
    either the old array or the new one. The concrete tables fix the size: MidiTable (128),
    SampleLookupTable (512), DiscreteTable (128 values stored directly). */
class Table : public SafeChangeBroadcaster
{
public:
    /** One point of the curve: position, value and the bend of the segment that ends here (exactly
        0.5 is a straight line; the first point's curve has no segment). */
    struct CurvePoint
    {
        float x = 0.0f;
        float y = 0.0f;
        float curve = 0.5f;

        bool operator== (const CurvePoint& o) const noexcept { return x == o.x && y == o.y && curve == o.curve; }
    };

    /** Receivers of the index a table is being read at (the table editor moves its ruler). */
    struct Updater
    {
        class Listener
        {
        public:
            virtual ~Listener() { masterReference.clear(); }

            /** The table is being read at this input value (0..1). Message thread. */
            virtual void displayIndexChanged (float inputValue) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };
    };

    using ValueTextConverter = std::function<juce::String (float)>;

    /** Holds (0, 0, 0.5) and (1, 1, 0.5); the concrete table fills its array. */
    Table();
    ~Table() override;

    virtual int getTableSize() const noexcept = 0;
    /** The first getTableSize() entries. Lock-free readers on other threads use getTableValue. */
    virtual const float* getReadPointer() const noexcept = 0;

    /** The points as JUCE base64 text (12 bytes per point); the default line exports "". */
    virtual juce::String exportData() const;

    /** Reads exportData's text: "" resets. Stored text comes from presets, states and scripts, so
        it is checked first: text that does not decode, holds fewer than two whole points (the
        ends) or more points than the table has entries (more could never show, and each costs
        the editor a drag point), or a coordinate that is not a finite number, is refused and the
        points stay as they were; coordinates outside 0..1 are held to it. The result names what
        was refused or held (ok when the text was taken as it is). */
    virtual juce::Result restoreData (const juce::String& text);

    /** Sorts the points by x and renders them into the lookup array. Sends no change message.
        Message or scripting thread: allocates. */
    virtual void fillLookUpTable();

    virtual float* getWritePointer() noexcept = 0;

    /** Entry index (clamped into the table), read without a lock. Any thread, audio included. */
    float getTableValue (int index) const noexcept;

    /** Sets y and curve (clamped to 0..1), and x (clamped to 0..1) unless the point is the first or
        the last; then rebuilds, also for an index outside the list or a value that is not finite
        (which change no point). */
    void setTablePoint (int index, float x, float y, float curve);

    /** Appends (x, y, 0.5), x and y clamped to 0..1, and rebuilds, which sorts it into place. A
        value that is not finite, or a list that already holds getTableSize() points, adds none. */
    void addTablePoint (float x, float y);

    /** Back to the two default points, then rebuilds. */
    void reset();

    /** Replaces the list with the first numToCopy points (all of them when numToCopy is negative or
        too large). Does not rebuild: the caller calls fillLookUpTable. */
    void setCurvePoints (const juce::Array<CurvePoint>& newPoints, int numToCopy = -1);

    juce::Array<CurvePoint> getCurvePoints() const;
    int getNumCurvePoints() const;

    /** The normalised outline of the curve, y growing downwards (value v at 1 - v). */
    void createPath (juce::Path& path) const;

    /** Held while a rebuilt array is stored. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    void setXTextConverter (ValueTextConverter f) { xConverter = std::move (f); }
    void setYTextConverter (ValueTextConverter f) { yConverter = std::move (f); }
    juce::String getXValueText (float x) const { return xConverter ? xConverter (x) : getDefaultTextValue (x); }
    juce::String getYValueText (float y) const { return yConverter ? yConverter (y) : getDefaultTextValue (y); }

    /** The value times 100, rounded, then "%": 0.5 gives "50%". */
    static juce::String getDefaultTextValue (float value);

    static juce::Array<CurvePoint> getDefaultPoints();

protected:
    /** Stores values into the lookup array entry by entry with atomic stores, holding the lock. */
    void storeTableValues (const float* values, int numValues) noexcept;

private:
    static void createPathFromPoints (const juce::Array<CurvePoint>& points, juce::Path& path);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Table)

    juce::CriticalSection lock;
    juce::CriticalSection pointLock; // the point list: editing threads and snapshot readers
    juce::Array<CurvePoint> points;
    ValueTextConverter xConverter, yConverter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Table)
};

} // namespace ovra
