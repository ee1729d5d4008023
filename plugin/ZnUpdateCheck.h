#pragma once

#include "foundation/ZnVersion.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** Whether a newer version of the product is available, asked of the maker's
    version endpoint once per process and cached.

    The request is GET <address>/checkversion.php?zazeruzu=<product code> with
    a 1000 ms time-out and at most 5 redirects; when no stream opens there
    (no connection, time-out, too many redirects, or an HTTP status outside
    200..299) the same request goes to the mirror address. Any answer other
    than "", "Error" or exactly the product version (ownVersion; compared
    whole, case-sensitively, without trimming) means an update; a failed
    check means none.

    The addresses are the settings "UpdateURL" and "UpdateMirrorURL" (section
    "info"), empty by default: with an empty primary address no request is
    made at all. Only http and https addresses are used.

    The request never runs on the caller's thread: the first start spawns one
    worker thread, which the object joins when it is destroyed (at the latest
    when the plug-in's code unloads, for the process-wide check). The worker
    is bounded by the time-outs, so joining waits at most a few seconds.
*/
class ZnUpdateCheck
{
public:
    struct Endpoints
    {
        juce::String primary;
        juce::String mirror;
    };

    static constexpr int timeoutMs = 1000;
    static constexpr int maxRedirects = 5;
    static constexpr int maxAnswerBytes = 4096;
    static constexpr const char* ownVersion = ZnVersion::product;
    static constexpr const char* path = "checkversion.php";
    static constexpr const char* queryName = "zazeruzu";
    static constexpr const char* addressKey = "UpdateURL";
    static constexpr const char* mirrorKey = "UpdateMirrorURL";

    using Callback = std::function<void (bool needUpdate)>;

    /** The process-wide check. Message thread (any thread but the audio
        thread). Never blocks: the first call in the process starts the check
        in the background and returns false; later calls return the cached
        answer, which stays false while the check runs. */
    static bool checkNeedUpdate();

    /** Starts the process-wide check if it has not been started, and calls
        onDone with the answer on the message thread once it is known (at once
        through the message queue when it already is). Message thread. */
    static void checkNeedUpdateAsync (Callback onDone);

    /** The process-wide check object; its addresses are read from the
        settings on its worker thread when it starts. */
    static ZnUpdateCheck& shared();

    /** A check whose addresses come from source, called once on the worker
        thread when the check starts. */
    explicit ZnUpdateCheck (std::function<Endpoints()> source);
    ~ZnUpdateCheck();

    /** Starts the check unless it has been started; onDone (may be empty) is
        called with the answer on the worker thread when the check ends, or at
        once on the calling thread when the answer is already known. A call
        while the check runs adds no request; its onDone waits for the running
        check. Returns the answer known now (false while the check runs). Any
        thread but the audio thread. */
    bool start (Callback onDone = {});

    /** The cached answer: false until a check has ended with an update. */
    bool needUpdate() const noexcept { return needUpdate_.load(); }
    /** True once start() has been called. */
    bool hasChecked() const noexcept { return hasCheckedUpdate_.load(); }
    /** True once the answer is known. */
    bool isDone() const noexcept { return done_.load(); }

    /** The blocking request of one check: primary, then mirror; false when
        neither answers or the primary address is empty. */
    static bool query (const Endpoints& endpoints);
    /** The request address on an endpoint, or an empty URL when the address
        is empty or not http/https. */
    static juce::URL requestUrl (const juce::String& endpoint);
    /** The answer rule on a whole answer text. */
    static bool answerMeansUpdate (const juce::String& answer);
    /** The addresses in the settings; a missing key or file reads as empty. */
    static Endpoints endpointsFromSettings();

private:
    void run();

    std::function<Endpoints()> source_;
    std::vector<Callback> waiting_;   // guarded by startLock_
    std::atomic<bool> hasCheckedUpdate_ { false };
    std::atomic<bool> needUpdate_ { false };
    std::atomic<bool> done_ { false };
    std::mutex startLock_;
    std::thread worker_;

    JUCE_DECLARE_NON_COPYABLE (ZnUpdateCheck)
};
