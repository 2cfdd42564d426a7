/*
 * Keeps an editable curve as a list of points and renders it into a lookup array that other
 * threads read one entry at a time. An edit changes the list under pointLock, releases it, then
 * calls fillLookUpTable, which sorts the list, draws a snapshot as a closed path, samples that
 * path and stores the samples under the second lock. The two locks are not held together here.
 * Export and restore turn the same list into text and back, and a restore replaces the list after
 * the whole text has been checked.
 */
#include "vq_core/data/Table.h"

#include "vq_core/data/DataBase64.h"

#include <algorithm>
#include <cmath>

namespace ovra
{

namespace
{
// One stored point is three 4-byte floats in the order x, y, curve; exportData and restoreData
// must agree on this.
constexpr int bytesPerPoint = 12;

// Relaxed order: an entry is read whole, but nothing is promised about the order in which a reader
// sees different entries change.
inline float atomicLoad (const float* p) noexcept
{
    float v;
    __atomic_load (p, &v, __ATOMIC_RELAXED);
    return v;
}

inline void atomicStore (float* p, float v) noexcept
{
    __atomic_store (p, &v, __ATOMIC_RELAXED);
}
} // namespace

// The array cannot be filled here: its size and storage come from pure virtual methods, which a
// base constructor cannot reach.
Table::Table() : SafeChangeBroadcaster (juce::String()), points (getDefaultPoints()), xConverter (getDefaultTextValue), yConverter (getDefaultTextValue)
{
    // The shared weak-reference holder exists from here on: the audio thread that reports a read
    // position keeps a weak reference to the table, and must not allocate the holder then.
    masterReference.getSharedPointer (this);
}

Table::~Table()
{
    // From here on weak references to this table read as null.
    masterReference.clear();
}

juce::Array<Table::CurvePoint> Table::getDefaultPoints()
{
    return { CurvePoint { 0.0f, 0.0f, 0.5f }, CurvePoint { 1.0f, 1.0f, 0.5f } };
}

juce::String Table::getDefaultTextValue (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

float Table::getTableValue (int index) const noexcept
{
    const int size = getTableSize();
    // Out-of-range indices read the nearest end: in a table of 128 entries, -5 reads entry 0 and
    // 500 reads entry 127.
    return atomicLoad (getReadPointer() + juce::jlimit (0, size - 1, index));
}

// The lock serves readers that want one consistent array, the atomic stores those that read
// without it and may see old and new entries mixed. numValues is not checked, so it must not
// exceed the table size.
void Table::storeTableValues (const float* values, int numValues) noexcept
{
    const juce::ScopedLock sl (lock);
    auto* dest = getWritePointer();

    for (int i = 0; i < numValues; ++i)
        atomicStore (dest + i, values[i]);
}

juce::Array<Table::CurvePoint> Table::getCurvePoints() const
{
    // Returns a copy, so callers can walk the points without holding the lock.
    const juce::ScopedLock sl (pointLock);
    return points;
}

int Table::getNumCurvePoints() const
{
    const juce::ScopedLock sl (pointLock);
    return points.size();
}

void Table::setTablePoint (int index, float x, float y, float curve)
{
    {
        const juce::ScopedLock sl (pointLock);

        // jlimit passes NaN through, and the curve would take it into the lookup array.
        if (juce::isPositiveAndBelow (index, points.size()) && std::isfinite (x) && std::isfinite (y) && std::isfinite (curve))
        {
            auto& p = points.getReference (index);
            p.y = juce::jlimit (0.0f, 1.0f, y);
            p.curve = juce::jlimit (0.0f, 1.0f, curve);

            // The ends keep their x.
            if (index != 0 && index != points.size() - 1)
                p.x = juce::jlimit (0.0f, 1.0f, x);
        }
    }

    // The rebuild sorts, so a point's index can change. With x at 0, 0.3, 0.6 and 1, moving point
    // 1 to 0.8 makes it point 2 afterwards.
    fillLookUpTable();
}

void Table::addTablePoint (float x, float y)
{
    {
        const juce::ScopedLock sl (pointLock);

        // The same bound and range a stored list is held to.
        if (! std::isfinite (x) || ! std::isfinite (y) || points.size() >= getTableSize())
            return;

        // The point goes to the end of the list for now, with a straight segment.
        points.add ({ juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y), 0.5f });
    }

    fillLookUpTable();
}

void Table::reset()
{
    {
        const juce::ScopedLock sl (pointLock);
        points = getDefaultPoints();
    }

    fillLookUpTable();
}

void Table::setCurvePoints (const juce::Array<CurvePoint>& newPoints, int numToCopy)
{
    if (numToCopy < 0 || numToCopy > newPoints.size())
        numToCopy = newPoints.size();

    // The copy is made before the lock is taken. Being declared before the lock, it is also
    // destroyed after the unlock, so the old list it holds after the swap is freed outside the
    // lock.
    juce::Array<CurvePoint> copy;
    copy.addArray (newPoints, 0, numToCopy);

    const juce::ScopedLock sl (pointLock);
    points.swapWith (copy);
}

void Table::createPath (juce::Path& path) const
{
    createPathFromPoints (getCurvePoints(), path);
}

void Table::createPathFromPoints (const juce::Array<CurvePoint>& pts, juce::Path& path)
{
    path.clear();
    // The outline runs from bottom left along the curve to bottom right, enclosing the area below
    // the curve. The bottom edge lies slightly beyond 1, so the foot of a sampled vertical at y =
    // 1 falls inside the shape.
    path.startNewSubPath (-0.00000001f, 1.0000001f);

    // An empty list (only reachable through setCurvePoints) has no first value to start from.
    if (! pts.isEmpty())
    {
        path.lineTo (0.0f, 1.0f - pts.getReference (0).y);

        for (int i = 1; i < pts.size(); ++i)
        {
            const auto& prev = pts.getReference (i - 1);
            const auto& p = pts.getReference (i);
            // The curve value slides the control point between two corners. From (0, 0) to (1, 1),
            // c = 1 puts it at the top left, a fast early rise; c = 0 at the bottom right, a late
            // rise; c = 0.25 at x 0.75 and value 0.25. At 0.5 it would be the midpoint, hence the
            // plain line.
            const float c = p.curve;

            if (c == 0.5f)
                path.lineTo (p.x, 1.0f - p.y);
            else
                path.quadraticTo (c * prev.x + (1.0f - c) * p.x,
                                  c * (1.0f - p.y) + (1.0f - c) * (1.0f - prev.y),
                                  p.x,
                                  1.0f - p.y);
        }
    }

    path.lineTo (1.0000001f, 0.0000001f);
    path.lineTo (1.0000001f, 1.0000001f);
    path.closeSubPath();
}

void Table::fillLookUpTable()
{
    juce::Array<CurvePoint> sorted;

    {
        const juce::ScopedLock sl (pointLock);

        // Sorts the shared list itself, not just the snapshot, so later indices follow x order.
        if (points.size() >= 2)
            std::sort (points.begin(), points.end(), [] (const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });

        sorted = points;
    }

    const int size = getTableSize();

    juce::Path path;
    createPathFromPoints (sorted, path);
    // Only x is stretched, so entry i is sampled at x = i while y stays within 0 to 1.
    path.applyTransform (juce::AffineTransform::scale ((float) size, 1.0f));

    // The values are collected here first, so the live array is untouched during the slow part.
    juce::HeapBlock<float> values ((size_t) size);

    for (int i = 0; i < size; ++i)
    {
        // The part of the vertical inside the shape starts on the curve, so 1 minus its start y is
        // the value. For the default line and 128 entries, entry 64 meets the curve at y = 0.5 and
        // gets 0.5.
        const juce::Line<float> vertical ((float) i, 0.0f, (float) i, 1.0f);
        values[i] = 1.0f - path.getClippedLine (vertical, false).getStartY();
    }

    storeTableValues (values, size);
}

juce::String Table::exportData() const
{
    const auto pts = getCurvePoints();

    if (pts.size() == 2)
    {
        const auto& first = pts.getReference (0);
        const auto& last = pts.getReference (1);

        // The first point's curve is not tested, since no segment ends there and it cannot change
        // the shape.
        if (first.x == 0.0f && first.y == 0.0f && last.x == 1.0f && last.y == 1.0f && last.curve == 0.5f)
            return {};
    }

    juce::MemoryOutputStream out;

    // JUCE streams write floats in little-endian order, so the text does not depend on the
    // platform.
    for (const auto& p : pts)
    {
        out.writeFloat (p.x);
        out.writeFloat (p.y);
        out.writeFloat (p.curve);
    }

    return DataBase64::encode (out.getMemoryBlock());
}

juce::Result Table::restoreData (const juce::String& text)
{
    if (text.isEmpty())
    {
        reset();
        return juce::Result::ok();
    }

    // For 128 entries the length limit below is 128 * 12 * 8 / 6 + 24 = 2072 characters.
    const int maxPoints = getTableSize();
    const auto tooMany = [maxPoints] (juce::String count)
    { return juce::Result::fail ("The stored table holds " + count + " points (2 to " + juce::String (maxPoints) + " are taken) and is not restored"); };

    // JUCE's base64 carries 6 bits a character after the "<size>." prefix: a longer text cannot
    // hold the bound, and is refused before anything is decoded.
    if ((juce::int64) text.length() > (juce::int64) maxPoints * bytesPerPoint * 8 / 6 + 24)
        return tooMany ("more than " + juce::String (maxPoints));

    juce::MemoryBlock block;

    // The decoder checks the byte count against the characters present before it allocates.
    if (! DataBase64::decode (text, block))
        return juce::Result::fail ("The stored table points do not decode and are not restored");

    // Whole points only: 30 bytes count as 2 points and the last 6 bytes are ignored.
    const auto numPoints = block.getSize() / (size_t) bytesPerPoint;

    // Fewer than two points leave no ends to edit.
    if (numPoints < 2 || numPoints > (size_t) maxPoints)
        return tooMany (juce::String ((juce::int64) numPoints));

    // The stream reads the block in place without copying, so the block must outlive it.
    juce::MemoryInputStream in (block, false);
    // Points collect in a local list, so a return from the loop leaves the table as it was.
    juce::Array<CurvePoint> restored;
    restored.ensureStorageAllocated ((int) numPoints);
    int numHeld = 0;

    for (size_t i = 0; i < numPoints; ++i)
    {
        float values[3];

        for (auto& v : values)
        {
            v = in.readFloat();

            // Must come before the range test: NaN compares false with both limits and would pass
            // it.
            if (! std::isfinite (v))
                return juce::Result::fail ("The stored table point " + juce::String ((juce::int64) i)
                                           + " has a coordinate that is not a finite number; the table is not restored");

            if (v < 0.0f || v > 1.0f)
            {
                // Counts coordinates, not points: a point (-0.2, 1.5, 0.5) adds 2.
                v = juce::jlimit (0.0f, 1.0f, v);
                ++numHeld;
            }
        }

        restored.add ({ values[0], values[1], values[2] });
    }

    {
        const juce::ScopedLock sl (pointLock);
        points.swapWith (restored);
    }

    fillLookUpTable();

    // A failure here differs from those above: the table has already taken the new points, and the
    // result only reports the clamping.
    return numHeld == 0 ? juce::Result::ok()
                        : juce::Result::fail (juce::String (numHeld) + " stored table coordinates outside 0 to 1 were held to that range");
}

} // namespace ovra
