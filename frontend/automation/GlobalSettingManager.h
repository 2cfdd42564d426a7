#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ovra
{
class MainController;

/** The user's plug-in-wide settings, kept in "GeneralSettings.xml" (root "GLOBAL_SETTINGS") in the
    application-data folder. A base of the plug-in's processor: restoreGlobalSettings applies the
    stored file at start (and runs the sample check), the destructor writes the file. The main
    controller points its tempo source at the fixed tempo when it is prepared, and setHostBpm
    writes it. Message thread. */
class GlobalSettingManager
{
public:
    /** Defaults, then "SCALE_FACTOR" and "OPEN_GL" from "DeviceSettings.xml" when that parses. */
    GlobalSettingManager();

    /** Writes "GeneralSettings.xml" (a failed write leaves the old file and is logged). */
    virtual ~GlobalSettingManager();

    /** Told when the interface scale factor of the settings changes (the open editors). Held by
        weak reference. Message thread. */
    class ScaleFactorListener
    {
    public:
        virtual ~ScaleFactorListener();
        virtual void setGlobalScaleFactor (float newScaleFactor) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ScaleFactorListener)
    };

    /** Each listener once. Message thread. */
    void addScaleFactorListener (ScaleFactorListener* l);
    void removeScaleFactorListener (ScaleFactorListener* l);

    /** Stores a new interface scale factor and, when it differs from the stored one, tells every
        listener at once. Message thread. */
    void setScaleFactor (float newScaleFactor);
    float getScaleFactor() const noexcept { return scaleFactor; }

    static juce::File getGeneralSettingsFile();
    static juce::File getDeviceSettingsFile();

    /** Reads "GeneralSettings.xml" into these settings. A stored true "SAMPLES_FOUND" marks the
        samples found without a check; otherwise (also on a first start, without a file) the
        file handler of mc checks the sample folder. */
    void restoreGlobalSettings (MainController& mc);

    /** The settings as the file stores them. */
    std::unique_ptr<juce::XmlElement> createSettingsXml() const;

    /** Writes the settings through a temporary file moved into place; false on failure. */
    bool saveSettingsAsXml() const;

    /** The fixed tempo in bpm (32 ... 280), or -1 (any value not above 0) to follow the host. */
    double globalBPM = -1.0;
    int diskMode = 0;
    bool samplesFound = false;
    int voiceAmountMultiplier = 2;
    /** The root chain's MIDI channel filter as a 17-bit set (bit 0 all channels). */
    int midiChannels = 1;
    bool useOpenGL = false;
    float scaleFactor = 1.0f;

private:
    juce::Array<juce::WeakReference<ScaleFactorListener>> scaleFactorListeners;
};
} // namespace ovra
