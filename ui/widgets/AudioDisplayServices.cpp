/*
 * Keeps process-wide hooks as atomic function pointers: a table of format creators, a drag reader
 * and a folder provider. The add and set functions store into them; the others load a hook once,
 * test that copy and call it, so a hook removed meanwhile cannot become null between test and
 * call.
 */
#include "ui/widgets/AudioDisplayServices.h"

#include <array>
#include <atomic>

namespace ovra::AudioDisplayServices
{
namespace
{
std::array<std::atomic<FormatCreator>, 8> formatCreators {};
std::atomic<DragReferenceReader> dragReader { nullptr };
std::atomic<FolderProvider> folderProvider { nullptr };
} // namespace

void addFormatCreator (FormatCreator creator) noexcept
{
    if (creator == nullptr)
        return;

    for (auto& slot : formatCreators)
    {
        FormatCreator expected = nullptr;

        // If another thread fills the slot first, the failed exchange puts its creator into
        // expected: the same creator ends the search, a different one moves on to the next slot.
        if (slot.load() == creator || slot.compare_exchange_strong (expected, creator) || expected == creator)
            return;
    }

    jassertfalse; // more formats than slots
}

void registerFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();

    // The manager takes ownership of each format, so a creator has to return a new object on every
    // call; a null result is skipped.
    for (auto& slot : formatCreators)
        if (auto creator = slot.load())
            if (auto* format = creator())
                manager.registerFormat (format, false);
}

void setDragReferenceReader (DragReferenceReader reader) noexcept
{
    dragReader.store (reader);
}

juce::String readDragReference (const juce::var& dragDescription)
{
    if (auto reader = dragReader.load())
        return reader (dragDescription);

    return {};
}

void setAudioFilesFolderProvider (FolderProvider provider) noexcept
{
    folderProvider.store (provider);
}

juce::File getAudioFilesFolder()
{
    if (auto provider = folderProvider.load())
        return provider();

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace ovra::AudioDisplayServices
