// Applying a changed setting to the running engine: OvraSettings::Data::settingWasChanged.

#include "settings/OvraSettingsData.h"

#include "devtools/DebugLogger.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/files/FileHandlerBase.h"
#include "nodegraph/export/NodeExport.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "settings/AudioProcessorDriver.h"
#include "settings/OvraSettings.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/GlobalSettingGetters.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>

namespace ovra::OvraSettings
{
namespace
{
namespace K = GlobalSettingGetters::Keys;

/** The settings windows write switches as their option texts; a stored value is converted the
    same way by getSetting. */
juce::var asSwitchValue (const juce::var& v)
{
    if (v.isString() && v.toString() == "Yes")
        return true;

    if (v.isString() && v.toString() == "No")
        return false;

    return v;
}

bool readSwitch (const juce::var& v)
{
    return static_cast<bool> (asSwitchValue (v));
}

/** A number that a device setting can take: finite and inside [lower, upper]. */
bool readNumber (const juce::var& v, double lower, double upper, double& result)
{
    result = static_cast<double> (v);
    return std::isfinite (result) && result >= lower && result <= upper;
}

/** A text that names one folder below another: not empty, no separators, not "." or "..". */
bool isSingleFolderName (const juce::String& name)
{
    return name.isNotEmpty() && name.trim() == name && ! name.containsAnyOf ("/\\") && name != "." && name != "..";
}

const juce::String driverErrorTitle ("Error initialising driver");
const juce::String driverErrorText ("The audio driver could not be opened. The default settings will be loaded.");

/** The include file below the framework's sources; an empty File when the path is no folder. */
juce::File customNodeIncludeFile (const juce::String& frameworkPath)
{
    if (! juce::File::isAbsolutePath (frameworkPath) || ! juce::File (frameworkPath).isDirectory())
        return {};

    return juce::File (frameworkPath).getChildFile ("vq_modules/nodes/CustomNodeInclude.cpp");
}

} // namespace

void Data::settingWasChanged (const juce::Identifier& key, const juce::var& newValue)
{
    if (mc == nullptr)
        return;

    auto report = [this] (const juce::String& text) { mc->getConsoleHandler().writeToConsole (text); };

    // The changed key answers with its new value even when the caller has not stored it yet.
    const GlobalSettingReader read = [this, &key, &newValue] (const juce::Identifier& id)
    {
        return asSwitchValue (id == key ? newValue : getSetting (id));
    };

    auto* driver = dynamic_cast<AudioProcessorDriver*> (mc);
    auto* dm = getDeviceManager();

    // After a driver or device change: a manager left without a device goes back to the default
    // one, and the windows are told either way.
    auto checkDeviceOpened = [this, driver, dm]
    {
        if (dm->getCurrentAudioDevice() == nullptr)
        {
            showMessageWindow (driverErrorTitle, driverErrorText, 3);
            driver->resetToDefault();
        }

        sendChangeMessage();
    };

    if (key == K::EnableCallstack)
    {
        const bool enabled = GlobalSettingGetters::isCallstackEnabled (read);
        juce::Array<JavascriptProcessor*> processors;

        {
            LockHelpers::SafeLock sl (mc, LockHelpers::IteratorLock);
            Processor::Iterator<JavascriptProcessor> it (mc->getTreeRoot());

            while (auto* jp = it.getNextProcessor())
                processors.add (jp);
        }

        for (auto* jp : processors)
            jp->setCallStackEnabled (enabled);
    }
    else if (key == K::CodeFontSize)
    {
        mc->getCodeFontSizeBroadcaster().sendChangeMessage();
    }
    else if (key == K::EnableAutosave || key == K::AutosaveInterval)
    {
        auto& saver = mc->getAutoSaver();

        if (GlobalSettingGetters::isAutoSaving (read))
            saver.startTimer (GlobalSettingGetters::getIntervalInMinutes (read) * 60000);
        else
            saver.stopTimer();
    }
    else if (key == SettingKeys::AudioThreadGuardEnabled)
    {
        mc->setAudioThreadGuardEnabled (readSwitch (newValue));
    }
    else if (key == SettingKeys::EnableDebugMode)
    {
        if (readSwitch (newValue))
            getDebugLogger (*mc).startLogging();
        else
            getDebugLogger (*mc).stopLogging();
    }
    else if (dm == nullptr || driver == nullptr)
    {
        // Inside a host the device is the host's: the device keys have nothing to act on.
    }
    else if (key == SettingKeys::Samplerate)
    {
        double rate = 0.0;

        if (readNumber (newValue, 1.0, 1.0e6, rate))
            driver->setCurrentSampleRate (rate);
        else
            report ("Samplerate: " + newValue.toString() + " is no sample rate; the device keeps its rate.");
    }
    else if (key == SettingKeys::BufferSize)
    {
        double size = 0.0;

        if (readNumber (newValue, 1.0, 1 << 20, size))
            driver->setCurrentBlockSize ((int) size);
        else
            report ("BufferSize: " + newValue.toString() + " is no buffer size; the device keeps its size.");
    }
    else if (key == SettingKeys::Driver)
    {
        if (newValue.toString().isNotEmpty())
        {
            driver->setAudioDeviceType (newValue.toString());
            checkDeviceOpened();
        }
    }
    else if (key == SettingKeys::Output)
    {
        const auto name = newValue.toString();
        const int pair = name.isNotEmpty() ? getChannelPairs (dm->getCurrentAudioDevice()).indexOf (name) : -1;

        if (pair >= 0)
        {
            auto setup = dm->getAudioDeviceSetup();
            setup.useDefaultOutputChannels = false;
            setup.outputChannels.clear();
            setup.outputChannels.setRange (2 * pair, 2, true);
            dm->setAudioDeviceSetup (setup, true);
        }
    }
    else if (key == SettingKeys::Device)
    {
        if (newValue.toString().isNotEmpty())
        {
            driver->setAudioDevice (newValue.toString());
            checkDeviceOpened();
        }
    }
    else if (key == SettingKeys::MidiInput)
    {
        const auto bits = juce::BigInteger ((juce::int64) newValue);
        const auto devices = juce::MidiInput::getAvailableDevices();

        for (int i = 0; i < devices.size(); ++i)
            if (devices[i].name.isNotEmpty())
                dm->setMidiInputDeviceEnabled (devices[i].identifier, bits[i]);
    }

    if (key == SettingKeys::CustomNodePath)
    {
        const auto frameworkPath = getSetting (SettingKeys::OvraPath).toString();
        const auto target = customNodeIncludeFile (frameworkPath);

        // Without the framework's sources there is no project factory to include the nodes into,
        // and an include written anywhere else could only fail or land in a wrong place.
        if (target == juce::File())
        {
            report ("CustomNodePath: the framework path \"" + frameworkPath
                    + "\" is no existing folder, so no custom-node include was written.");
            return;
        }

        // The node graph's global node folder: taken only when it names an existing folder,
        // whose include file the framework's build then includes.
        const auto path = newValue.toString();
        vennet::NodeExport::setGlobalFolder (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory() ? path : juce::String());
        const auto text = vennet::NodeExport::createIncludeFile (vennet::NodeExport::getGlobalFolder());
        const auto result = writeTextWithCrLf (target, text);

        if (result.failed())
            report ("CustomNodePath: " + target.getFullPathName() + " was not written (" + result.getErrorMessage() + ").");
    }
    else if (key == SettingKeys::LinkExpansionsToProject)
    {
        const auto company = getSetting (SettingKeys::Company).toString();
        const auto name = getSetting (SettingKeys::Name).toString();

        if (! isSingleFolderName (company) || ! isSingleFolderName (name))
        {
            report ("LinkExpansionsToProject: the company \"" + company + "\" and the project name \"" + name
                    + "\" must each be one folder name; the expansion link was neither written nor removed.");
            return;
        }

        const auto roaming = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
        const auto folder = roaming.getChildFile (company).getChildFile (name).getChildFile ("Expansions");

        if (readSwitch (newValue))
        {
            if (! folder.createDirectory())
            {
                report ("LinkExpansionsToProject: " + folder.getFullPathName() + " could not be made.");
                return;
            }

            FileHandlerBase::createLinkFileInFolder (folder, mc->getExpansionHandler().getExpansionFolder());
        }
        else if (folder.isDirectory())
        {
            FileHandlerBase::createLinkFileInFolder (folder, {});
        }
    }
    else if (key == SettingKeys::MidiChannels)
    {
        const int index = getChannelNames().indexOf (newValue.toString());

        if (auto* root = mc->getMainSynthChain())
            root->setActiveChannels (index >= 0 ? 1 << index : 0);
    }
}

void Data::applyStoredSettings()
{
    for (const auto& fileId : getLoadedFileIds())
        for (const auto& key : getKeysOfFile (fileId))
            settingWasChanged (key, getSetting (key));
}
} // namespace ovra::OvraSettings
