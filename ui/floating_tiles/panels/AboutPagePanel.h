#pragma once

#include "pools/SharedPool.h"
#include "ui/floating_tiles/FloatingTileContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** "AboutPagePanel": the product name, its version, the framework version, the build date, a
    notice and a web address as one block of styled text, optionally over the picture
    "{PROJECT_FOLDER}about.png" of the project's images, with the text then in a band at the
    bottom. Which lines appear is set by the panel's JSON; the text is built anew whenever the JSON
    is applied. No children, no interaction. Owned by its tile; message thread only. */
class AboutPagePanel : public FloatingTileContent,
                       public juce::Component
{
public:
    enum AboutPropertyId
    {
        ShowProductName = numPanelProperties,
        UseCustomImage,
        CopyrightNotice,
        ShowVersion,
        BuildDate,
        WebsiteURL,
        numAboutProperties
    };

    /** The framework's version as the page names it. */
    static constexpr const char* frameworkVersion = "2.0.0";

    /** The picture shown with "UseCustomImage". */
    static constexpr const char* imageReference = "{PROJECT_FOLDER}about.png";

    /** The height of the text band at the bottom while the picture is shown, and its margin. */
    static constexpr int bandHeight = 150;
    static constexpr int bandMargin = 10;

    explicit AboutPagePanel (FloatingTile* parent);
    ~AboutPagePanel() override;

    static juce::Identifier getPanelId() { return "AboutPagePanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** The panel keys, then "CopyrightNotice", "ShowVersion", "BuildDate", "WebsiteURL",
        "ShowProductName" and "UseCustomImage", each always, also at its default. */
    juce::var toDynamicObject() const override;

    /** Reads the panel keys and the six own ones, then builds the text (and loads the picture when
        "UseCustomImage" is on). */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numAboutProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    void paint (juce::Graphics& g) override;

    /** Where the text is drawn: the whole panel, or with "UseCustomImage" the bottom band of
        min(height, 150) less 10 pixels on every side. */
    juce::Rectangle<int> getTextArea() const;

    const juce::AttributedString& getText() const noexcept { return text; }

    /** The picture, as loaded last (empty without one). */
    const juce::Image* getImage() const noexcept { return image.getData(); }

    /** The day the library was built, as "22 Sep 2022". */
    static juce::String getBuildDate();

    /** A compiler date ("Sep 22 2022", "Sep  2 2022") as "22 Sep 2022" / "2 Sep 2022"; a text of
        another form comes back trimmed as it is. */
    static juce::String formatCompilerDate (const juce::String& compilerDate);

private:
    void rebuildText();

    ImagePool::Handle image;
    juce::AttributedString text;
    juce::String notice, website;
    bool showProductName = true, useCustomImage = false, showVersion = true, showBuildDate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPagePanel)
};
} // namespace ovra
