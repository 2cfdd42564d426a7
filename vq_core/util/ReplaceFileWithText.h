#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Writes the text (UTF-8, no byte-order mark) beside the target and moves it into place only
    once all of it is on disk, so a failed write keeps the old file. A file stream reports neither
    a short write nor one that fails while it is flushed (a full disk, a size limit), so the size
    of the closed file is what tells. False when the target was left as it was. Any thread but
    the audio thread. */
inline bool replaceFileWithText (const juce::File& target, const juce::String& text)
{
    juce::TemporaryFile temp (target);
    bool written = false;

    {
        juce::FileOutputStream out (temp.getFile());
        written = out.openedOk() && out.writeText (text, false, false, nullptr);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    written = written && temp.getFile().getSize() == (juce::int64) text.getNumBytesAsUTF8();
    return written && temp.overwriteTargetFileWithTemporary();
}
} // namespace ovra
