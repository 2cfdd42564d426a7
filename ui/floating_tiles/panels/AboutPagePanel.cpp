/*
 * Shows product, version and build information as one styled text, optionally over an image.
 * Restoring the panel's properties stores them in members and calls rebuildText, which bakes
 * fonts, colours and strings into the text; paint then only draws the result. A later change to a
 * property or colour therefore shows in the text only after another rebuild.
 */
#include "ui/floating_tiles/panels/AboutPagePanel.h"

#include "expansions/ExpansionHandler.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
AboutPagePanel::AboutPagePanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0xff000000u));
    setDefaultPanelColour (textColour, juce::Colour (0xffffffffu));
    setDefaultPanelColour (itemColour1, juce::Colour (0xffffffffu));

    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);
}

AboutPagePanel::~AboutPagePanel() = default;

juce::Identifier AboutPagePanel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ShowProductName: return "ShowProductName";
        case UseCustomImage: return "UseCustomImage";
        case CopyrightNotice: return "CopyrightNotice";
        case ShowVersion: return "ShowVersion";
        case BuildDate: return "BuildDate";
        case WebsiteURL: return "WebsiteURL";
        // Other indexes below numPanelProperties belong to the base class; anything beyond gets a
        // null identifier. The cases must stay in step with getDefaultProperty.
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var AboutPagePanel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ShowProductName: return true;
        case UseCustomImage: return false;
        case CopyrightNotice: return juce::String();
        case ShowVersion: return true;
        case BuildDate: return true;
        case WebsiteURL: return juce::String();
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultProperty (index) : juce::var();
    }
}

juce::var AboutPagePanel::toDynamicObject() const
{
    // Starts from the base's object so that its properties are kept beside this panel's own.
    auto object = FloatingTileContent::toDynamicObject();

    // No default is handed over: every key is written, also at its default.
    storePropertyInObject (object, CopyrightNotice, notice);
    storePropertyInObject (object, ShowVersion, showVersion);
    storePropertyInObject (object, BuildDate, showBuildDate);
    storePropertyInObject (object, WebsiteURL, website);
    storePropertyInObject (object, ShowProductName, showProductName);
    storePropertyInObject (object, UseCustomImage, useCustomImage);
    return object;
}

void AboutPagePanel::fromDynamicObject (const juce::var& object)
{
    // The base reads its part first, because rebuildText at the end takes font and colours from
    // the panel.
    FloatingTileContent::fromDynamicObject (object);

    showProductName = (bool) getPropertyWithDefault (object, ShowProductName);
    useCustomImage = (bool) getPropertyWithDefault (object, UseCustomImage);
    notice = getPropertyWithDefault (object, CopyrightNotice).toString();
    showVersion = (bool) getPropertyWithDefault (object, ShowVersion);
    showBuildDate = (bool) getPropertyWithDefault (object, BuildDate);
    website = getPropertyWithDefault (object, WebsiteURL).toString();

    rebuildText();
}

void AboutPagePanel::rebuildText()
{
    // Removes characters and their attributes, so a repeated rebuild does not append a second
    // copy. Justification, wrapping and line spacing from the constructor remain.
    text.clear();

    if (useCustomImage)
    {
        // Without a main controller the previous image stays in place.
        if (auto* mc = getMainController())
        {
            const PoolReference ref (mc, imageReference, PoolFileHandler::Images);
            image = mc->getExpansionHandler().loadImageReference (ref, 0);
        }
    }

    const auto font = getFont();
    const auto textCol = getPanelColour (textColour);

    // The heading alone uses itemColour1 and a height of 18; withHeight returns a copy, so the
    // other lines keep the panel's font.
    if (showProductName)
        text.append (MainController::getProjectName() + "\r\n\r\n", font.withHeight (18.0f), getPanelColour (itemColour1));

    if (showVersion)
    {
        text.append ("Version: ", font, textCol);
        text.append (MainController::getProjectVersion() + "\r\n\r\n", font, textCol);
    }

    // Added whatever the flags say, so the text is never empty after a rebuild.
    text.append ("\r\nBuilt with Ovra Version ", font, textCol);
    text.append (juce::String (frameworkVersion) + "\r\n", font, textCol);

    if (showBuildDate)
    {
        text.append ("Build Time: ", font, textCol);
        text.append (getBuildDate() + "\r\n\r\n", font, textCol);
    }

    if (notice.isNotEmpty())
        text.append (notice + "\r\n\r\n", font, textCol);

    if (website.isNotEmpty())
        text.append (website + "\r\n", font, textCol);

    repaint();
}

juce::Rectangle<int> AboutPagePanel::getTextArea() const
{
    if (! useCustomImage)
        return getLocalBounds();

    // With an image, the text is confined to a band at the bottom. On a panel lower than
    // bandHeight the band shrinks to the panel's height, and the limits below keep width and
    // height from going negative.
    const int band = juce::jmin (getHeight(), bandHeight);
    return { bandMargin, getHeight() - band + bandMargin, juce::jmax (0, getWidth() - 2 * bandMargin),
             juce::jmax (0, band - 2 * bandMargin) };
}

void AboutPagePanel::paint (juce::Graphics& g)
{
    g.fillAll (getPanelColour (bgColour));

    if (useCustomImage)
        if (const auto* picture = image.getData(); picture != nullptr && picture->isValid())
            g.drawImageWithin (*picture, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);

    text.draw (g, getTextArea().toFloat());
}

juce::String AboutPagePanel::getBuildDate()
{
    // The preprocessor fills this in when this source file is compiled, so a build that does not
    // recompile the file keeps the earlier date.
    return formatCompilerDate (__DATE__);
}

juce::String AboutPagePanel::formatCompilerDate (const juce::String& compilerDate)
{
    // The compiler writes "Mmm dd yyyy", the day padded with a blank.
    const auto parts = juce::StringArray::fromTokens (compilerDate, " ", "");
    juce::StringArray words;

    // Two blanks before a one-digit day produce an empty token, which is dropped here to leave
    // exactly three words.
    for (const auto& p : parts)
        if (p.isNotEmpty())
            words.add (p);

    // Text of any other shape is returned trimmed but otherwise unchanged.
    if (words.size() != 3 || words[0].length() != 3 || ! words[1].containsOnly ("0123456789")
        || ! words[2].containsOnly ("0123456789"))
        return compilerDate.trim();

    // Going through an integer drops a leading zero, so a day of "05" becomes "5".
    return juce::String (words[1].getIntValue()) + " " + words[0] + " " + words[2];
}
} // namespace ovra
