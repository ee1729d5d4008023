// The About page: the update notice from an update check given to it (also
// when the answer comes after the page was built), and the link buttons,
// which hand only http and https addresses from the settings to the
// recorded opener (no browser starts in a test).
#include "settings/SettingsWindowFixture.h"

#include "plugin/LoopbackServer.h"
#include "plugin/ZnUpdateCheck.h"
#include "settings/ZnUrlOpener.h"

#include <future>

using namespace settings_test;

namespace
{
/** Records the addresses the page hands to the desktop. */
struct RecordedOpener
{
    ZnUrlOpener::ScopedOverride use { [this] (const juce::String& a) { opened.add (a); } };
    juce::StringArray opened;
};

struct AboutPageTest : SettingsWindowTest
{
    /** A page on a check of the loopback server's answer, shown on the desktop. */
    std::unique_ptr<AboutPage> makePage (ZnUpdateCheck& check)
    {
        auto page = std::make_unique<AboutPage> (nullptr, &check);
        editor_test::showOnDesktop (*page);
        return page;
    }
    static void waitFor (ZnUpdateCheck& check)
    {
        check.start();
        UiTest::pumpUntil ([&check] { return check.isDone(); }, 10000);
        UiTest::pumpMessages (30);
    }
};
} // namespace

TEST_F (AboutPageTest, TheNoticeFollowsTheAnswerAndOnlyAnUpdateOpensTheAccountPage)
{
    RecordedOpener opener;
    ZnProperty::setKey ("info", product(), "AccountURL", "https://example.org/account");
    struct Row { const char* answer; bool update; };
    for (const auto& row : { Row { "3.6.0", true }, Row { "3.5.0", false } })
    {
        SCOPED_TRACE (row.answer);
        LoopbackServer server (row.answer);
        ASSERT_TRUE (server.isListening());
        ZnUpdateCheck check ([&server] { return ZnUpdateCheck::Endpoints { server.address(), {} }; });
        waitFor (check);
        auto page = makePage (check);
        EXPECT_EQ (page->showsUpdate(), row.update);
        EXPECT_EQ (page->upgradeButton.getButtonText(), juce::translate (row.update ? "NeedUpdate" : "AlreadyUpdate"));
        opener.opened.clear();
        clickChild (*page, page->upgradeButton);
        EXPECT_EQ (opener.opened, row.update ? juce::StringArray ("https://example.org/account") : juce::StringArray());
    }
}

TEST_F (AboutPageTest, AnAnswerAfterThePageWasBuiltChangesTheNoticeThen)
{
    LoopbackServer server ("3.6.0");
    std::promise<void> release;
    auto released = release.get_future().share();
    ZnUpdateCheck check ([&server, released]
    {
        released.wait();
        return ZnUpdateCheck::Endpoints { server.address(), {} };
    });
    auto page = makePage (check);
    EXPECT_EQ (page->upgradeButton.getButtonText(), juce::translate ("AlreadyUpdate"));
    EXPECT_FALSE (page->showsUpdate());
    release.set_value();
    ASSERT_TRUE (UiTest::pumpUntil ([&page] { return page->showsUpdate(); }, 10000));
    EXPECT_EQ (page->upgradeButton.getButtonText(), juce::translate ("NeedUpdate"));
}

TEST_F (AboutPageTest, WithTheInstalledEmptyAddressesNoRequestIsMade)
{
    for (auto* key : { ZnUpdateCheck::addressKey, ZnUpdateCheck::mirrorKey })
        EXPECT_EQ (stored (key), "") << key;
    LoopbackServer server ("3.6.0");
    ZnUpdateCheck check (&ZnUpdateCheck::endpointsFromSettings);
    auto page = makePage (check);
    UiTest::pumpUntil ([&check] { return check.isDone(); }, 5000);
    UiTest::pumpMessages (30);
    EXPECT_FALSE (page->showsUpdate());
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (AboutPageTest, EachLinkOpensItsSettingsAddressAndNothingElse)
{
    RecordedOpener opener;
    ZnUpdateCheck noCheck ([] { return ZnUpdateCheck::Endpoints {}; });
    auto page = makePage (noCheck);
    for (size_t i = 0; i < AboutPage::links.size(); ++i)
    {
        const auto& link = AboutPage::links[i];
        SCOPED_TRACE (link.addressKey);
        EXPECT_EQ (page->linkButtons[i]->getBounds(), link.bounds);
        const auto address = "https://example.org/" + juce::String (link.addressKey);
        ZnProperty::setKey ("info", product(), link.addressKey, address);
        opener.opened.clear();
        clickChild (*page, *page->linkButtons[i]);
        EXPECT_EQ (opener.opened, juce::StringArray (address));
    }

    // Addresses that are not opened: the installed empty one, other schemes,
    // and texts a shell would read as commands.
    auto& forum = *page->linkButtons[4];
    for (const char* address : { "", "   ", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org",
                                 "https://", "https://example.org/a b", "https://example.org/\n;xterm" })
    {
        SCOPED_TRACE (address);
        ZnProperty::setKey ("info", product(), "ForumURL", address);
        opener.opened.clear();
        clickChild (*page, forum);
        EXPECT_TRUE (opener.opened.isEmpty()) << opener.opened.joinIntoString (" ");
    }
}
