#pragma once

#include "settings/ZnSettingsPage.h"
#include "ui/FXClickButton.h"

#include <array>
#include <memory>

class ZnUpdateCheck;

/** The About page: the version and the credits, five link buttons and the
    web-site button that open the maker's pages, and the update notice.

    The addresses are settings of section "info" ("FacebookURL",
    "SoundCloudURL", "YouTubeURL", "TwitterURL", "ForumURL", "WebURL" and
    "AccountURL" for the notice), read at each click; an empty address or one
    that is not http or https opens nothing (ZnUrlOpener).

    The notice asks the update check given to the page: it reads
    "AlreadyUpdate" (and a click does nothing) until the check has answered
    that an update exists, then "NeedUpdate", and a click opens the account
    page. An answer that arrives after the page was built changes the notice
    then; it reaches the page through a safe pointer, so a page that is gone
    is left alone. Message thread only; the check is not owned and may be
    null (no update). */
class AboutPage : public ZnSettingsPage, public juce::Button::Listener
{
public:
    static constexpr const char* version = "3.5.0";

    /** The update notice: its text in a light blue, dimmed while hovered; no
        background or border; nothing when its text is empty. */
    class UpgradeButton : public juce::TextButton
    {
    public:
        UpgradeButton();
        void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
        static constexpr juce::uint32 colour = 0xff00b0ec;
        static constexpr juce::uint32 hoverColour = 0xbf00b0ec;
    };

    /** One link button: its settings key, tooltip key and bounds. */
    struct Link
    {
        const char* addressKey;
        const char* tooltipKey;
        juce::Rectangle<int> bounds;
    };
    /** Facebook, SoundCloud, YouTube, Twitter, forum, web site. */
    static const std::array<Link, 6> links;
    static constexpr const char* accountKey = "AccountURL";

    AboutPage (juce::Component* dragTarget, ZnUpdateCheck* updateCheck);
    ~AboutPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Shows the check's answer on the notice. */
    void showUpdateAnswer (bool needUpdate);
    bool showsUpdate() const noexcept { return updateAvailable; }

    /** The six link buttons in the order of links. */
    std::array<std::unique_ptr<FXClickButton>, 6> linkButtons;
    UpgradeButton upgradeButton;

private:
    /** The stored address of a key, or an empty text when it cannot be read. */
    static juce::String storedAddress (const char* key);

    bool updateAvailable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
