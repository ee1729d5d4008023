/*
 * Serves canned HTTP replies to code under test from a background thread and keeps what was asked
 * for the test to inspect. The constructor binds the listener and starts the thread, which takes
 * one connection at a time, reads the request up to its blank line, records its first line and
 * replies. The test thread shares only the request lines, under a mutex, and the stop flag, an
 * atomic.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

/** A small HTTP/1.1 server on 127.0.0.1 and a free port: answers the version
    request with a fixed status and body, optionally after a chain of
    redirects, and records every request line. */
class LoopbackServer
{
public:
    LoopbackServer (juce::String bodyToSend, int statusToSend = 200, int redirectsBeforeAnswer = 0)
        : body (std::move (bodyToSend)), status (statusToSend), redirects (redirectsBeforeAnswer)
    {
        listening = listener.createListener (0, "127.0.0.1");
        port = listener.getBoundPort();
        // Started in the body, once every member is built: the thread uses the lock and request
        // lines, which are declared after it.
        thread = std::thread ([this] { serve(); });
    }

    ~LoopbackServer()
    {
        // The join comes before the close so that the serving thread never polls a closed
        // listener.
        stop = true;
        thread.join();
        listener.close();
    }

    bool isListening() const { return listening && port > 0; }
    juce::String address() const { return "http://127.0.0.1:" + juce::String (port); }

    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return requestLines;
    }

private:
    void serve()
    {
        while (! stop)
        {
            // The 20 ms timeout lets an idle loop notice the stop flag soon.
            if (listener.waitUntilReady (true, 20) != 1)
                continue;
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client != nullptr)
                answer (*client);
        }
    }

    void answer (juce::StreamingSocket& client)
    {
        juce::String request;
        char buffer[1024];
        while (! request.contains ("\r\n\r\n") && request.length() < 16384)
        {
            if (client.waitUntilReady (true, 2000) != 1)
                return;
            // Not blocking for a full buffer matters here, as a request is usually shorter than
            // 1024 bytes and the client then waits for its answer.
            const auto got = client.read (buffer, (int) sizeof (buffer), false);
            if (got <= 0)
                return;
            request += juce::String::fromUTF8 (buffer, got);
        }
        const auto line = request.upToFirstOccurrenceOf ("\r\n", false, false);
        {
            const std::lock_guard<std::mutex> guard (lock);
            requestLines.add (line);
        }

        // Redirect hops are named /hop/<n>, n counting down to the answer.
        const auto target = line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        // With redirects at 2, a first request gets /hop/1, that gets /hop/0, and that gets the
        // body: three recorded lines.
        const auto hopsLeft = target.startsWith ("/hop/") ? target.fromLastOccurrenceOf ("/", false, false).getIntValue()
                                                          : redirects;
        juce::String response;
        if (hopsLeft > 0)
            response << "HTTP/1.1 302 Found\r\nLocation: /hop/" << (hopsLeft - 1)
                     << "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            response << "HTTP/1.1 " << status << (status == 200 ? " OK" : " Not Found")
                     << "\r\nContent-Type: text/plain\r\nContent-Length: " << (int) body.getNumBytesAsUTF8()
                     << "\r\nConnection: close\r\n\r\n" << body;
        client.write (response.toRawUTF8(), (int) response.getNumBytesAsUTF8());
        client.close();
    }

    juce::StreamingSocket listener;
    juce::String body;
    int status;
    int redirects;
    bool listening = false;
    int port = 0;
    std::atomic<bool> stop { false };
    std::thread thread;
    mutable std::mutex lock;
    juce::StringArray requestLines;
};
