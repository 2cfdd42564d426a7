/*
 * Carries settings between files, value trees and display text, and checks or names single values.
 * Reading goes from a size-bounded text through the bounded parser to a tree and ends at the first
 * failure; writing goes through a temporary file. The functions keep no state between calls, so
 * failures reach the caller only through a Result, a null element or an invalid tree.
 */
#include "settings/OvraSettings.h"

#include "settings/AudioProcessorDriver.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/SafeFiles.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>

namespace ovra::OvraSettings
{
namespace
{
/** The settings files hold a few short values; anything this large is not one of them. */

const juce::Identifier deviceSetup ("DEVICESETUP");
const juce::Identifier audioSettings ("AudioSettings");
const juce::Identifier midiSettings ("MidiSettings");
const juce::Identifier projectSettings ("ProjectSettings");
const juce::Identifier redirectSampleFolder ("RedirectSampleFolder");

bool isCapital (juce::juce_wchar c) noexcept
{
    return c >= 'A' && c <= 'Z';
}
} // namespace

// Puts a blank before a capital that follows a non-capital: "RedirectSampleFolder" gives "Redirect
// Sample Folder", while a run such as "MIDI" stays together.
juce::String getDisplayName (const juce::String& keyOrFileId)
{
    juce::String name;
    juce::juce_wchar previous = 0;

    for (auto p = keyOrFileId.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (previous != 0 && isCapital (c) && ! isCapital (previous))
            name << ' ';

        name << juce::String::charToString (c);
        previous = c;
    }

    return name;
}

juce::StringArray getChannelNames()
{
    juce::StringArray names ("All channels");

    for (int i = 1; i <= 16; ++i)
        names.add ("Channel " + juce::String (i));

    return names;
}

juce::ValueTree convertFromXml (const juce::XmlElement& xml, const juce::Identifier& fileId)
{
    auto tree = juce::ValueTree::fromXml (xml);

    // A device manager's own state holds no settings tree, so it becomes an empty tree of the
    // requested type.
    if (tree.hasType (deviceSetup) && (fileId == audioSettings || fileId == midiSettings))
        return juce::ValueTree (fileId);

    return tree;
}

std::unique_ptr<juce::XmlElement> convertToXml (const juce::ValueTree& fileTree)
{
    if (! fileTree.isValid())
        return {};

    // A ValueTree refers to shared data, so removing the child from fileTree itself would change
    // the caller's live settings.
    auto copy = fileTree.createCopy();

    if (copy.hasType (projectSettings))
        copy.removeChild (copy.getChildWithName (redirectSampleFolder), nullptr);

    return copy.createXml();
}

// Null has two meanings that only result tells apart: still ok for a missing file, failed for one
// that was refused.
std::unique_ptr<juce::XmlElement> readSettingsXml (const juce::File& file, juce::Result& result)
{
    result = juce::Result::ok();

    if (file == juce::File() || ! file.exists())
        return {};

    juce::String text;
    result = SafeFiles::readText (file, text, maxSettingsFileBytes);

    if (result.failed())
        return {};

    auto xml = BoundedTreeReader::parseXml (text, result);

    if (xml == nullptr && result.wasOk())
        result = juce::Result::fail ("it is no XML document");

    return xml;
}

// Drops the reason for a failure: a missing and a refused file both give an invalid tree.
juce::ValueTree loadFromFile (const juce::File& file, const juce::Identifier& fileId)
{
    juce::Result result = juce::Result::ok();

    if (auto xml = readSettingsXml (file, result))
        return convertFromXml (*xml, fileId);

    return {};
}

// Leaves out of the second name what both share, ignoring case: "input 10" and "input 11" match
// for 7 characters, the split moves back to 6, after the blank, and the result is "input 10 + 11".
// Without a shared blank both names stay whole.
juce::String getChannelPairName (const juce::String& a, const juce::String& b)
{
    int common = 0;

    for (int j = 0; j < a.length(); ++j)
        if (a.substring (0, j).equalsIgnoreCase (b.substring (0, j)))
            common = j;

    // Split at a blank only, so that "input 10" and "input 11" keep their numbers whole.
    while (common > 0 && ! juce::CharacterFunctions::isWhitespace (a[common - 1]))
        --common;

    return a.trim() + " + " + b.substring (common).trim();
}

juce::String getCurrentOutputName (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return {};

    const auto pairs = getChannelPairs (device);
    const int highest = device->getActiveOutputChannels().getHighestBit();
    // Division toward zero: outputs 0 and 1 give pair 0, no active output (-1) gives -1.
    const int index = (highest - 1) / 2;

    return juce::isPositiveAndBelow (index, pairs.size()) ? pairs[index] : juce::String();
}

// The upper bound is excluded: for 0 to 1, 0 passes and 1 does not. A subnormal number counts as
// 0, so a tiny negative one passes a lower bound of 0.
bool isInRange (const juce::var& value, double lower, double upper)
{
    auto number = OutsideText::toDouble (value.toString());

    if (! std::isfinite (number))
        return false;

    if (std::fpclassify (number) == FP_SUBNORMAL)
        number = 0.0;

    return lower <= number && number < upper;
}

juce::Result writeTextWithCrLf (const juce::File& target, const juce::String& text)
{
    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail (target.getParentDirectory().getFullPathName() + " could not be made");

    juce::TemporaryFile temp (target);
    // Existing CR LF pairs become LF first; otherwise their LF would gain a second CR.
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");

    // The null line ending makes JUCE write the text's own line endings unchanged.
    if (! temp.getFile().replaceWithText (crlf, false, false, nullptr))
        return juce::Result::fail ("the temporary file could not be written");

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("the file could not be replaced");

    return juce::Result::ok();
}
} // namespace ovra::OvraSettings
