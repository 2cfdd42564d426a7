/*
 * Turns a drag description into the reference text of an audio file and hands that reader to the
 * audio displays.
 */
#include "pools/AudioFileDragReference.h"

#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "ui/widgets/AudioDisplayServices.h"

namespace ovra
{
juce::String readAudioFileDragReference (const juce::var& description)
{
    const PoolReference ref (description);

    if (ref.getFileType() != PoolFileHandler::AudioFiles || ref.getReferenceString().isEmpty())
        return {};

    // An absolute file must pass isValid; for any other reference a mode other than Invalid is
    // enough.
    if (ref.isAbsoluteFile() ? ! ref.isValid() : ref.getMode() == PoolReference::Invalid)
        return {};

    return ref.getReferenceString();
}

void registerAudioFileDragReader() noexcept
{
    AudioDisplayServices::setDragReferenceReader (&readAudioFileDragReference);
}
} // namespace ovra
