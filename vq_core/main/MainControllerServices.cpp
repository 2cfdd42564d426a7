// Small services of the main controller: registered objects, voice counts and limits, fonts and the
// product's script files.

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/PlaybackSettings.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/ExternalScriptFile.h"


namespace ovra
{
// ------------------------------------------------------------------------------ registered objects

void MainController::addControlledObject (ControlledObject* object)
{
    const juce::ScopedLock sl (registeredObjectLock);
    registeredObjects.add (object);
}

void MainController::removeControlledObject (ControlledObject* object)
{
    const juce::ScopedLock sl (registeredObjectLock);
    registeredObjects.removeAllInstancesOf (object);
}

int MainController::getNumRegisteredObjects() const
{
    const juce::ScopedLock sl (registeredObjectLock);
    return registeredObjects.size();
}

// Hands the list over once: the flag makes later calls return, and the swap leaves
// registeredObjects empty, so an object that unregisters from its hook finds nothing to remove.
void MainController::notifyShutdownToRegisteredObjects()
{
    // Weak references, because an object deleted by an earlier hook then reads as null and is
    // skipped.
    juce::Array<juce::WeakReference<ControlledObject>> objects;

    {
        const juce::ScopedLock sl (registeredObjectLock);

        if (shutdownNotified)
            return;

        shutdownNotified = true;
        objects.swapWith (registeredObjects);
    }

    // Called outside the lock: an object may delete others (which then unregister) from its hook.
    for (auto& o : objects)
        if (auto* object = o.get())
            object->onMainControllerShutdown();
}

// ------------------------------------------------------------------------------ voices

int MainController::getNumActiveVoices() const
{
    const auto* root = getMainSynthChain();
    return root != nullptr ? root->getNumActiveVoices() : 0;
}

// Gathers the synths under the iterator lock and passes each its current VoiceLimit attribute
// again after releasing it, so this method does not hold that lock during setVoiceLimit.
void MainController::rebuildVoiceLimits()
{
    juce::Array<ModulatorSynth*> synths;

    {
        const juce::ScopedLock sl (getIteratorLock());
        Processor::Iterator<ModulatorSynth> it (getTreeRoot());

        while (auto* synth = it.getNextProcessor())
            synths.add (synth);
    }

    for (auto* synth : synths)
        synth->setVoiceLimit ((int) synth->getAttribute (ModulatorSynth::VoiceLimit));
}

float MainController::getVoiceAmountMultiplier() const
{
    // The settings are another base of the plug-in's processor; while that is still being built
    // (or in a controller without them) every voice counts.
    const auto* settings = dynamic_cast<const PlaybackSettings*> (this);
    return ModulatorSynth::getVoiceLimitFactor (0, settings != nullptr ? settings->getVoiceLimitDivisor() : 1);
}

// ------------------------------------------------------------------------------ fonts

void MainController::restoreCustomFonts (const juce::ValueTree& fontTree)
{
    customFontTree = fontTree;

    for (const auto& child : fontTree)
    {
        const auto* data = child["Data"].getBinaryData();

        // The first entry without binary data ends the loop; entries loaded before it stay.
        if (data == nullptr)
            break;

        auto typeface = juce::Typeface::createSystemTypefaceFor (data->getData(), data->getSize());

        // Bytes that are no font give no typeface; an entry without one could never draw.
        if (typeface == nullptr)
        {
            writeToConsole ("Custom font " + child["FontId"].toString() + " could not be loaded");
            continue;
        }

        // An empty id is stored as a null Identifier, which tells the lookups below to go by the
        // typeface's own name.
        const auto id = child["FontId"].toString();
        customTypefaces.push_back ({ typeface, id.isEmpty() ? juce::Identifier() : juce::Identifier (id) });
    }
}

juce::Typeface::Ptr MainController::getTypefaceByName (const juce::String& typefaceName) const
{
    for (const auto& entry : customTypefaces)
    {
        const auto name = entry.id.isNull() ? entry.typeface->getName() : entry.id.toString();

        if (name == typefaceName)
            return entry.typeface;
    }

    return nullptr;
}

// Uses the same naming rule as getTypefaceByName, so a name listed here can be looked up there.
void MainController::getAllFontNames (juce::StringArray& names) const
{
    for (const auto& entry : customTypefaces)
        names.addIfNotAlreadyThere (entry.id.isNull() ? entry.typeface->getName() : entry.id.toString());
}

// Tries the custom ids with the full name first, then splits off the style words and looks for the
// family among the custom typefaces, the embedded fonts and at last the system's.
juce::Font MainController::getFontFromString (const juce::String& fontName, float fontSize) const
{
    // The global font is returned with its own height; fontSize has no effect here.
    if (fontName == "Default")
        return globalFont;

    if (fontName.isNotEmpty())
    {
        const juce::Identifier id (fontName);

        // Runs before the style words are cut, so an id such as "Title Bold" matches as a whole
        // and gets no extra bold flag.
        for (const auto& entry : customTypefaces)
            if (! entry.id.isNull() && entry.id == id)
                return juce::Font (entry.typeface).withHeight (fontSize);
    }

    // The leading space matters: "Title Bold Italic" sets both flags and leaves "Title", while a
    // family called "Bold" stays untouched.
    const bool bold = fontName.contains (" Bold");
    const bool italic = fontName.contains (" Italic");
    const auto family = fontName.replace (" Bold", "").replace (" Italic", "");

    juce::Font font;

    if (auto typeface = getTypefaceByName (family))
        font = juce::Font (typeface);
    else if (auto embedded = EmbeddedFonts::getTypefaceFor (family, bold, italic))
        font = juce::Font (embedded); // already carries the style the flags below ask for
    else
        font = juce::Font (family, fontSize, juce::Font::plain);

    font.setHeight (fontSize);

    if (bold)
        font.setBold (true);

    if (italic)
        font.setItalic (true);

    return font;
}

void MainController::setGlobalFont (const juce::String& fontName)
{
    // A named font gets height 14, an empty name the embedded one at 13. "Default" returns the
    // current global font, so it changes nothing.
    globalFont = fontName.isNotEmpty()
                     ? getFontFromString (fontName, 14.0f)
                     : EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular).withHeight (13.0f);
}

// ------------------------------------------------------------------------------ script files

ExternalScriptFile::Ptr MainController::getExternalScriptFile (const juce::File& file)
{
    // Returns the existing object for a file that was asked for before, so callers with the same
    // file share one instance.
    for (auto* f : externalScriptFiles)
        if (f->getFile() == file)
            return f;

    ExternalScriptFile::Ptr created (new ExternalScriptFile (file));
    externalScriptFiles.add (created);
    return created;
}

juce::String MainController::getEmbeddedFileContent (const juce::String& fileName) const
{
    // The placeholder is filled in before the search, so an entry is found under the current
    // device's name.
    const auto name = fileName.replace ("{DEVICE}", getDeviceTypeName (getCurrentDeviceType()));

    for (const auto& child : externalScriptData)
        if (child["FileName"].toString() == name)
            return child["Content"].toString();

    // An unknown name gives the same empty string as an entry with empty content.
    return {};
}
} // namespace ovra
