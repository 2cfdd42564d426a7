#pragma once

#include "vq_core/main/PlaybackSettings.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace ovra
{
class MainController;

namespace OvraSettings
{
class Data;
}

/** The end user's settings of one plug-in instance, kept in "GeneralSettings.xml" (root
    "GLOBAL_SETTINGS") in the application-data folder, and the owner of the framework's settings
    data. A base of the plug-in's processor (through its audio-device driver), so code that holds
    the main controller reaches it by a cross-cast.

    Settings files are outside data: both pass the bounded XML reader, every attribute is checked
    for its type and range, and whatever is refused falls back to its default with a console line
    that names the file and the attribute. The file is written through a temporary file, so a
    failed write keeps the old one.

    Message thread, except setGlobalScaleFactor with a posted notification (also the scripting
    thread) and the two atomics the audio and scripting threads read. The main controller reads
    the fixed tempo and the voice-limit divisor through PlaybackSettings. */
class GlobalSettingManager : public PlaybackSettings
{
public:
    /** The interface zooms that a stored or set scale factor may have. */
    static constexpr double minScaleFactor = 0.25;
    static constexpr double maxScaleFactor = 2.0;
    /** The MIDI channel word has 17 bits: bit 0 all channels, bits 1 to 16 the channels. */
    static constexpr int maxMidiChannelWord = 0x1ffff;

    /** Defaults, then "SCALE_FACTOR" (through single precision) and "OPEN_GL" from
        "DeviceSettings.xml" when it is there and passes. */
    GlobalSettingManager();

    /** Writes "GeneralSettings.xml", then lets the listeners and the settings data go. */
    ~GlobalSettingManager() override;

    std::atomic<double>& getFixedTempoSource() noexcept override { return globalBPM; }
    int getVoiceLimitDivisor() const noexcept override { return voiceAmountMultiplier; }

    /** Told when the interface scale factor changes (the editor and the interface panels), on the
        message thread. Held by weak reference. */
    class ScaleFactorListener
    {
    public:
        virtual ~ScaleFactorListener();
        virtual void scaleFactorChanged (float newScaleFactor) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ScaleFactorListener)
    };

    /** A listener already in the list is not added again. Message thread. */
    void addScaleFactorListener (ScaleFactorListener* l);
    /** Removes every entry of the listener; one removed during a delivery is not told. */
    void removeScaleFactorListener (ScaleFactorListener* l);

    /** Stores a new scale factor and tells the listeners: at once with sendNotificationSync
        (message thread only), otherwise (dontSendNotification too) through a posted call that
        does nothing once this object is gone. The stored value, and a value that is not finite,
        tell no one. */
    void setGlobalScaleFactor (double newScaleFactor, juce::NotificationType notification);

    /** The scale as the interface reads it. Any thread. */
    float getScaleFactor() const noexcept { return (float) scaleFactor.load(); }
    double getGlobalScaleFactor() const noexcept { return scaleFactor.load(); }

    /** The file of a setting file id in the application-data folder: "DeviceSettings.xml" for the
        audio and MIDI settings, "GeneralSettings.xml" for the general ones, "OtherSettings.xml" for
        the other settings, none (an empty file) for any other id. */
    static juce::File getGlobalSettingsFile (const juce::Identifier& settingFileId);
    static juce::File getGeneralSettingsFile();
    static juce::File getDeviceSettingsFile();

    /** Reads "GeneralSettings.xml" and applies it to mc: the disk mode to its sample manager and
        the MIDI channels to the root chain's filter, and the stored values of the settings data
        to the engine (OvraSettings::Data::applyStoredSettings); then checks the sample folder, whatever the
        file holds ("SAMPLES_FOUND" is written, not trusted). Without a file, or with one that is
        refused, the settings stay as they are; a refused file is kept as
        "GeneralSettings.refused.xml", since the end writes the settings again. Reports waiting
        from construction go to mc's console first. */
    void restoreGlobalSettings (MainController& mc);

    /** The element "GLOBAL_SETTINGS" with its six attributes from the fields. */
    std::unique_ptr<juce::XmlElement> createSettingsXml() const;

    /** Writes "GeneralSettings.xml" through a temporary file moved into place (the folder is
        made when missing). False, the old file kept and a log line written, on failure. */
    bool saveSettings() const;

    /** The framework's settings data; null until the processor hands it over. */
    OvraSettings::Data* getSettingsObject() const noexcept { return settingsData.get(); }
    void setSettingsObject (std::unique_ptr<OvraSettings::Data> newData);

    int diskMode = 0;
    bool samplesFound = false;
    /** The fixed tempo in bpm (32 ... 280), or -1 (any value not above 0) to follow the host.
        Written by the message or scripting thread, read by the audio thread. */
    std::atomic<double> globalBPM { -1.0 };
    /** The divisor of the voice limits: 1, 2, 4 or 8. */
    int voiceAmountMultiplier = 2;
    /** The root chain's MIDI channel filter as a 17-bit set (bit 0 all channels). */
    int midiChannels = 1;
    bool useOpenGL = false;

private:
    void applySettings (const juce::XmlElement& xml, const juce::String& fileName, MainController& mc);
    void tellListeners (float newScaleFactor);
    void report (MainController* mc, const juce::String& text);

    std::unique_ptr<OvraSettings::Data> settingsData;
    std::atomic<double> scaleFactor { 1.0 };
    juce::Array<juce::WeakReference<ScaleFactorListener>> scaleFactorListeners;
    /** Reports of the construction, which comes before the main controller and its console. */
    juce::StringArray pendingReports;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSettingManager)
};
} // namespace ovra
