/*
 * Reads through a serialised tree without building it, moving one shared cursor over name,
 * properties and children in the order they are stored. walkTree recurses into children and
 * walkVar into array elements, both passing the depth down. Element counts are held against the
 * bytes left before their loops start. One unsafe outcome ends the whole walk, while an invalid
 * child only ends its parent's list of children.
 */
#include "codec/zstd/ValueTreeStreamCheck.h"

#include <juce_core/juce_core.h>

namespace zstd
{
namespace
{
// Deeper than any tree the engine writes; far below what the recursive parser's stack can take.
constexpr int maximumDepth = 512;

// The type markers of juce::var's binary form.
enum VarMarker : char
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

enum class Outcome
{
    unsafe,
    invalidTree,
    validTree
};

class StreamWalker
{
public:
    StreamWalker (const void* data, size_t numBytes) : input (data, numBytes, false) {}

    Outcome walkTree (int depth)
    {
        if (depth > maximumDepth)
            return Outcome::unsafe;

        if (input.readString().isEmpty())
            return Outcome::invalidTree;

        const auto numProperties = input.readCompressedInt();

        // A negative count ends this tree with its children unread, leaving the cursor where the
        // parser would leave it.
        if (numProperties < 0)
            return Outcome::validTree;

        if (! fits (numProperties))
            return Outcome::unsafe;

        // An empty property name has no value read after it, so walkVar must be skipped to keep
        // the cursor aligned.
        for (int i = 0; i < numProperties; ++i)
            if (input.readString().isNotEmpty() && ! walkVar (depth))
                return Outcome::unsafe;

        const auto numChildren = input.readCompressedInt();

        if (! fits (numChildren))
            return Outcome::unsafe;

        for (int i = 0; i < numChildren; ++i)
        {
            const auto child = walkTree (depth + 1);

            if (child == Outcome::unsafe)
                return child;

            if (child == Outcome::invalidTree)
                break;
        }

        return Outcome::validTree;
    }

private:
    // Every element takes at least one byte, so a count of 1000 with 10 bytes left cannot be met.
    // Zero and negative counts pass because the loops over them never run.
    bool fits (int count) { return count <= 0 || (juce::int64) count <= input.getNumBytesRemaining(); }

    bool walkVar (int depth)
    {
        const auto numBytes = input.readCompressedInt();

        if (numBytes <= 0)
            return true;

        switch (input.readByte())
        {
            case markerInt: input.readInt(); return true;
            case markerBoolTrue:
            case markerBoolFalse: return true;
            case markerDouble: input.readDouble(); return true;
            case markerInt64: input.readInt64(); return true;
            case markerArray:
            {
                const auto numElements = input.readCompressedInt();

                if (! fits (numElements) || depth + 1 > maximumDepth)
                    return false;

                for (int i = numElements; --i >= 0;)
                    if (! walkVar (depth + 1))
                        return false;

                return true;
            }
            case markerBinary:
                // numBytes includes the marker already read: 101 means 100 bytes of payload, and
                // all of them must be present.
                if ((juce::int64) numBytes - 1 > input.getNumBytesRemaining())
                    return false;

                input.skipNextBytes (numBytes - 1);
                return true;
            case markerString:
            default: input.skipNextBytes (numBytes - 1); return true;
        }
    }

    juce::MemoryInputStream input;
};
} // namespace

bool isSafeValueTreeStream (const void* data, size_t numBytes)
{
    return StreamWalker (data, numBytes).walkTree (0) != Outcome::unsafe;
}
} // namespace zstd
