/*
 * Asks a web endpoint once whether its version text differs from this build's own, and keeps the
 * answer for later callers. A call to start() either queues its callback and spawns the single
 * worker, or, once the answer is known, replies at once on the calling thread. The worker reads
 * the addresses, runs the blocking query, then publishes the answer and takes the queued callbacks
 * under startLock_, so a callback is neither lost nor called twice. The asynchronous form wraps
 * its callback to hop from the worker to the message thread.
 */
#include "plugin/ZnUpdateCheck.h"

#include "foundation/LocalAppInfo.h"
#include "foundation/ZnProperty.h"

#include <juce_events/juce_events.h>

namespace
{
    /** Opens the request on url and reads at most maxAnswerBytes of its body
        into answer. False when no stream opens: no connection, time-out, too
        many redirects or an HTTP status outside 200..299 (an error page is
        not a version text). Blocks for up to the time-out per address hop. */
    bool fetchAnswer (const juce::URL& url, juce::String& answer)
    {
        // requestUrl answers an unusable address with an empty URL, so an unset mirror ends here
        // as an ordinary failed fetch.
        if (url.isEmpty())
            return false;

        juce::WebInputStream stream (url, false);
        stream.withConnectionTimeout (ZnUpdateCheck::timeoutMs);
        stream.withNumRedirectsToFollow (ZnUpdateCheck::maxRedirects);
        if (! stream.connect (nullptr) || stream.isError())
            return false;

        const auto status = stream.getStatusCode();
        if (status < 200 || status > 299)
            return false;

        juce::MemoryBlock body;
        char buffer[512];
        // The cap holds exactly because each read asks only for the room left: with 4000 bytes
        // held, the next read asks for 96, not 512.
        while (! stream.isExhausted() && body.getSize() < (size_t) ZnUpdateCheck::maxAnswerBytes)
        {
            const auto room = (int) juce::jmin ((size_t) sizeof (buffer),
                                                (size_t) ZnUpdateCheck::maxAnswerBytes - body.getSize());
            const auto got = stream.read (buffer, room);
            if (got <= 0)
                break;
            body.append (buffer, (size_t) got);
        }
        answer = body.toString();
        return true;
    }

    juce::String settingText (const char* key)
    {
        const auto text = ZnProperty::readKey ("info", LocalAppInfo::getInstance().getAppName(), key).toString();
        if (text == ZnProperty::fileNotFound || text == ZnProperty::keyNotFound)
            return {};
        return text.trim();
    }
}

ZnUpdateCheck::ZnUpdateCheck (std::function<Endpoints()> source)
    : source_ (std::move (source))
{
}

ZnUpdateCheck::~ZnUpdateCheck()
{
    // Destroying a joinable std::thread terminates the process, and the worker still uses the
    // members until run() returns.
    if (worker_.joinable())
        worker_.join();
}

ZnUpdateCheck& ZnUpdateCheck::shared()
{
    static ZnUpdateCheck check ([] { return endpointsFromSettings(); });
    return check;
}

bool ZnUpdateCheck::checkNeedUpdate()
{
    return shared().start();
}

void ZnUpdateCheck::checkNeedUpdateAsync (Callback onDone)
{
    // The wrapper below is never empty, so start() could not detect an empty onDone inside it;
    // calling that later would throw.
    if (! onDone)
    {
        shared().start();
        return;
    }
    shared().start ([onDone = std::move (onDone)] (bool answer)
    {
        juce::MessageManager::callAsync ([onDone, answer] { onDone (answer); });
    });
}

bool ZnUpdateCheck::start (Callback onDone)
{
    {
        const std::lock_guard<std::mutex> guard (startLock_);
        if (! done_.load())
        {
            // Queued under the lock that run() takes to set done_, so this callback is in the list
            // before run() swaps it out.
            if (onDone)
                waiting_.push_back (std::move (onDone));
            if (! hasCheckedUpdate_.exchange (true))
                worker_ = std::thread ([this] { run(); });
            return false;
        }
    }
    const auto answer = needUpdate_.load();
    if (onDone)
        onDone (answer);
    return answer;
}

void ZnUpdateCheck::run()
{
    const auto endpoints = source_ ? source_() : Endpoints {};
    const auto answer = query (endpoints);

    std::vector<Callback> callbacks;
    {
        const std::lock_guard<std::mutex> guard (startLock_);
        needUpdate_.store (answer);
        done_.store (true);
        callbacks.swap (waiting_);
    }
    // Called after the lock is released, so a callback may call start() again without deadlock.
    for (auto& callback : callbacks)
        callback (answer);
}

bool ZnUpdateCheck::query (const Endpoints& endpoints)
{
    const auto primary = requestUrl (endpoints.primary);
    if (primary.isEmpty())
        return false;

    juce::String answer;
    // The mirror is asked only when the primary fetch fails. A primary that answers "Error" or an
    // empty body with status 200 has answered, and means no update.
    if (! fetchAnswer (primary, answer) && ! fetchAnswer (requestUrl (endpoints.mirror), answer))
        return false;
    return answerMeansUpdate (answer);
}

juce::URL ZnUpdateCheck::requestUrl (const juce::String& endpoint)
{
    const auto address = endpoint.trim();
    if (! address.startsWithIgnoreCase ("http://") && ! address.startsWithIgnoreCase ("https://"))
        return {};
    return juce::URL (address)
        .getChildURL (path)
        .withParameter (queryName, juce::String (LocalAppInfo::getInstance().getAppName()));
}

bool ZnUpdateCheck::answerMeansUpdate (const juce::String& answer)
{
    return answer.isNotEmpty() && answer != "Error" && answer != ownVersion;
}

ZnUpdateCheck::Endpoints ZnUpdateCheck::endpointsFromSettings()
{
    return { settingText (addressKey), settingText (mirrorKey) };
}
