/*
 * Runs the update check against small HTTP servers on loopback and compares both the verdict and
 * the requests that arrived. A check asks the primary address, turns to the mirror when that gives
 * no answer, and hands one bool to the callback; failures end as "no update". One object makes a
 * single request and serves later callers from its result. The last tests use the installed
 * settings and the process-wide object, whose callback arrives on the message thread.
 */
#include "plugin/ZnUpdateCheck.h"
#include "TestSupport.h"
#include "ui/UiTestSupport.h"
#include "plugin/LoopbackServer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
/** An address on loopback where nothing listens. */
juce::String deadAddress()
{
    // Port 0 lets the system pick a free port; closing the socket after reading its number leaves
    // an address that refuses connections.
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const auto port = probe.getBoundPort();
    probe.close();
    return "http://127.0.0.1:" + juce::String (port);
}

/** Runs one check to its end on a fresh object; -1 when it did not end. */
int runCheck (const ZnUpdateCheck::Endpoints& endpoints)
{
    ZnUpdateCheck check ([endpoints] { return endpoints; });
    juce::WaitableEvent finished;
    std::atomic<int> answer { -1 };
    // The answer is stored before the signal, so the waiting thread finds it set once wait()
    // returns.
    check.start ([&] (bool needUpdate) { answer = needUpdate ? 1 : 0; finished.signal(); });
    if (! finished.wait (10000))
        return -1;
    return answer.load();
}
} // namespace

TEST (ZnUpdateCheck, AnswerRuleOnTheLoopbackServer)
{
    struct Case { const char* body; bool expected; };
    // The body is compared as it stands: "3.5.0", "Error" and an empty body mean no update, and
    // the other texts here mean there is one. A trailing newline or a small "e" is enough to
    // change the verdict.
    const Case cases[] = {
        { "3.5.0", false },
        { "Error", false },
        { "", false },
        { "3.6.0", true },
        { "3.5.0\n", true },
        { "error", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.body).replace ("\n", "\\n").toStdString());
        LoopbackServer server (c.body);
        ASSERT_TRUE (server.isListening());
        EXPECT_EQ (runCheck ({ server.address(), {} }), c.expected ? 1 : 0);
        const auto requests = server.requests();
        // A single request also shows that an answer is neither asked for twice nor retried.
        ASSERT_EQ (requests.size(), 1);
        EXPECT_EQ (requests[0], "GET /checkversion.php?zazeruzu=QEL HTTP/1.1");
    }
}

TEST (ZnUpdateCheck, MirrorIsAskedWhenThePrimaryGivesNoAnswer)
{
    LoopbackServer mirror ("3.6.0");
    ASSERT_TRUE (mirror.isListening());

    // Nothing listening on the primary.
    EXPECT_EQ (runCheck ({ deadAddress(), mirror.address() }), 1);
    EXPECT_EQ (mirror.requests().size(), 1);

    // An error page is no version text: the mirror's answer counts.
    LoopbackServer missing ("3.6.0", 404);
    LoopbackServer upToDate ("3.5.0");
    EXPECT_EQ (runCheck ({ missing.address(), upToDate.address() }), 0);
    EXPECT_EQ (missing.requests().size(), 1);
    EXPECT_EQ (upToDate.requests().size(), 1);

    // Both dead: no update.
    EXPECT_EQ (runCheck ({ deadAddress(), deadAddress() }), 0);
}

TEST (ZnUpdateCheck, PrimaryThatAnswersKeepsTheMirrorUnasked)
{
    // "Error" means no update but still counts as an answer. Had the mirror been asked, its 3.6.0
    // would have turned the result into 1.
    LoopbackServer primary ("Error");
    LoopbackServer mirror ("3.6.0");
    EXPECT_EQ (runCheck ({ primary.address(), mirror.address() }), 0);
    EXPECT_EQ (mirror.requests().size(), 0);
}

TEST (ZnUpdateCheck, FollowsAtMostFiveRedirects)
{
    struct Case { int redirects; int expected; };
    // After five redirects the body 3.6.0 is reached and gives 1; a sixth is not followed, which
    // leaves no answer and so 0.
    for (const auto c : { Case { 5, 1 }, Case { 6, 0 } })
    {
        SCOPED_TRACE (c.redirects);
        LoopbackServer server ("3.6.0", 200, c.redirects);
        EXPECT_EQ (runCheck ({ server.address(), {} }), c.expected);
    }
}

TEST (ZnUpdateCheck, SecondCallIsAnsweredFromTheCache)
{
    LoopbackServer server ("3.6.0");
    ZnUpdateCheck check ([address = server.address()] { return ZnUpdateCheck::Endpoints { address, {} }; });
    EXPECT_FALSE (check.hasChecked());

    juce::WaitableEvent first;
    // False means that the result is still to come. hasChecked() turns true with the start,
    // isDone() only with the result.
    EXPECT_FALSE (check.start ([&] (bool) { first.signal(); }));   // never waits for the network
    EXPECT_TRUE (check.hasChecked());
    ASSERT_TRUE (first.wait (10000));
    EXPECT_TRUE (check.isDone());
    EXPECT_TRUE (check.needUpdate());

    bool second = false;
    // The callback runs before start() returns, so a plain bool is enough here.
    EXPECT_TRUE (check.start ([&] (bool needUpdate) { second = needUpdate; }));   // answered at once
    EXPECT_TRUE (second);
    EXPECT_EQ (server.requests().size(), 1);
}

TEST (ZnUpdateCheck, CallsDuringTheCheckShareTheOneRequest)
{
    LoopbackServer server ("3.6.0");
    ZnUpdateCheck check ([address = server.address()] { return ZnUpdateCheck::Endpoints { address, {} }; });
    std::atomic<int> answers { 0 };
    juce::WaitableEvent both;
    // Signals on the second positive answer, so the wait succeeds only if both callers were told
    // of the update.
    const auto onDone = [&] (bool needUpdate) { if (needUpdate && ++answers == 2) both.signal(); };
    check.start (onDone);
    check.start (onDone);
    ASSERT_TRUE (both.wait (10000));
    EXPECT_EQ (server.requests().size(), 1);
}

TEST (ZnUpdateCheck, NoRequestWithoutAnHttpAddress)
{
    LoopbackServer server ("3.6.0");
    ScopedTempDir dir;
    const auto local = dir.get().getChildFile ("checkversion.php");
    // The file holds a newer version, so reading it through the file address would show up as an
    // update.
    ASSERT_TRUE (local.replaceWithText ("3.6.0"));

    const ZnUpdateCheck::Endpoints cases[] = {
        { {}, {} },
        { {}, server.address() },                        // the mirror is a fallback only
        { "   ", server.address() },
        { "file://" + dir.path(), server.address() },     // a local file is never read
        { "ftp://127.0.0.1", {} },
    };
    // The server would answer 3.6.0, so a result of 0 and an empty request list together prove
    // that it was not contacted.
    for (const auto& endpoints : cases)
    {
        SCOPED_TRACE (endpoints.primary.toStdString());
        EXPECT_EQ (runCheck (endpoints), 0);
    }
    EXPECT_EQ (server.requests().size(), 0);
}

TEST (ZnUpdateCheck, InstalledSettingsHoldEmptyAddresses)
{
    // The process data root is laid out by the installation script.
    const auto endpoints = ZnUpdateCheck::endpointsFromSettings();
    EXPECT_TRUE (endpoints.primary.isEmpty());
    EXPECT_TRUE (endpoints.mirror.isEmpty());
    // Finding the key in the file shows that the empty addresses are not simply the result of a
    // missing settings file.
    const auto settings = TestDataRoot::processRoot().getChildFile ("Olvar Sound/QEL/Configs/var.edivuzovud.QEL.info.plist");
    EXPECT_TRUE (settings.loadFileAsString().contains ("<key>UpdateURL</key>"));
}

TEST (ZnUpdateCheck, ProcessWideCheckAnswersOnTheMessageThread)
{
    // With the installed (empty) address the check ends without a request.
    std::atomic<int> answer { -1 };
    const auto messageThread = juce::Thread::getCurrentThreadId();
    std::atomic<bool> onMessageThread { false };
    ZnUpdateCheck::checkNeedUpdateAsync ([&] (bool needUpdate)
    {
        // Stored before the answer, because the pump below stops as soon as the answer is set.
        onMessageThread = juce::Thread::getCurrentThreadId() == messageThread;
        answer = needUpdate ? 1 : 0;
    });
    // The callback is delivered through the message loop, so this thread must pump it rather than
    // block.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return answer.load() >= 0; }, 10000));
    EXPECT_EQ (answer.load(), 0);
    EXPECT_TRUE (onMessageThread.load());
    EXPECT_TRUE (ZnUpdateCheck::shared().hasChecked());
    EXPECT_FALSE (ZnUpdateCheck::checkNeedUpdate());
}
