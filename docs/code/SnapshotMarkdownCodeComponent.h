#pragma once

#include "docs/code/MarkdownCodeComponentBase.h"

namespace ovra
{
/** A code block shown as a picture: a floating-tile block's JSON names a tile type, and the
    parser's image providers render the tile for the link "/images/floating-tile_" + type + ".png"
    (the link carries the JSON in its aux text). The picture is fetched at most once. Message thread
    only. */
class SnapshotMarkdownCodeComponent : public MarkdownCodeComponentBase
{
public:
    static constexpr int minimumHeight = 50;
    static constexpr float snapshotWidth = 800.0f;

    /** Uses the parser's style font size; the editor and its parts are made here. */
    SnapshotMarkdownCodeComponent (int syntax, const juce::String& code, MarkdownParser* parser);

    void paint (juce::Graphics& g) override;

    /** Hides the editor: only the picture is shown. */
    void resized() override;

    /** The picture's link, for a floating-tile block that names its type. */
    void addImageLinks (juce::Array<MarkdownLink>& links) override;

    /** A floating-tile block with a type: the paragraph with its picture under the picture's own
        link; otherwise the listing. */
    juce::String generateHtml() const override;

    /** The picture's height, at least minimumHeight. The first call of a floating-tile block asks
        the providers, later ones reuse what it found. */
    int getPreferredHeight() override;

    const MarkdownLink& getImageLink() const noexcept { return imageLink; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    static float styleFontSize (MarkdownParser* p);
    bool hasPicture() const noexcept;

    MarkdownLink imageLink;
    juce::Image image;
    bool fetched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotMarkdownCodeComponent)
};
} // namespace ovra
