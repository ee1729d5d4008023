#include "HostEditorSession.h"

#include "HostEditorWindow.h"

#include <algorithm>

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream stream (temp.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

HostEditorSession::HostEditorSession (HostXDisplay& displayIn, HostEditorWindow& windowIn, juce::File folderIn,
                                      std::span<const HostEditorStep> stepsIn,
                                      std::function<std::unique_ptr<juce::AudioProcessorEditor>()> makeEditorIn,
                                      std::function<juce::int64()> soundingStretchIn, HostEditorWaits waitsIn)
    : display (displayIn), window (windowIn), makeEditor (std::move (makeEditorIn)),
      soundingStretch (std::move (soundingStretchIn)), waits (waitsIn), folder (std::move (folderIn)), steps (stepsIn)
{
}

HostEditorSession::~HostEditorSession() { stopTimer(); }

bool HostEditorSession::run (juce::String& error)
{
    phase = Phase::showing;
    phaseStart = nowMs();
    startTimer (50);
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopTimer();
    error = failure;
    return failure.isEmpty();
}

double HostEditorSession::elapsedMs (double since) const { return nowMs() - since; }

void HostEditorSession::timerCallback()
{
    switch (phase)
    {
        case Phase::showing:
            // The plug-in's window sits in the host's embedding window.
            if (window.windowId() != 0 && display.showsWindowAtDepth (window.windowId(), 2))
            {
                // The pointer starts where the server put it, likely over
                // the editor: away with it before any picture.
                display.parkPointer();
                beginStep (0);
            }
            else if (elapsedMs (phaseStart) > waits.limitMs)
            {
                fail ("the editor's window did not show within " + juce::String (waits.limitMs / 1000.0) + " s");
            }
            break;
        case Phase::seeking:
            beginStep (current);
            break;
        case Phase::awaiting:
            awaitClick();
            break;
        case Phase::waiting:
            endStep();
            break;
        case Phase::settling:
            settle();
            break;
        case Phase::done:
            break;
    }
}

void HostEditorSession::beginStep (size_t index)
{
    current = index;
    if (current >= steps.size())
    {
        finish();
        return;
    }
    const auto& step = steps[current];
    const bool seekingAgain = phase == Phase::seeking;
    if (step.newEditor && ! seekingAgain && (makeEditor == nullptr || ! window.replaceEditor (makeEditor)))
    {
        fail ("step " + juce::String ((int) current + 1) + ": the plug-in made no new editor");
        return;
    }
    if (step.keys != nullptr)
    {
        // The click before gave the editor the focus, once the plug-in has
        // handled it: until then the keys would go nowhere.
        if (! display.holdsFocus (window.windowId()))
        {
            if (seekAgain (seekingAgain))
                return;
            fail ("step " + juce::String ((int) current + 1) + ": the editor does not hold the keyboard focus");
            return;
        }
        if (! display.typeKeys (juce::String (juce::CharPointer_UTF8 (step.keys))))
        {
            fail ("step " + juce::String ((int) current + 1) + ": cannot type \"" + juce::String (step.keys) + "\"");
            return;
        }
        if (step.opens != nullptr)
            beginAwaiting();
        else
            beginWait();
        return;
    }
    if (step.x >= 0)
    {
        const juce::String title (juce::CharPointer_UTF8 (step.window));
        const auto target = clickTarget (step);
        if (target == 0 && step.ifShown)
        {
            beginStep (current + 1);
            return;
        }
        if (target == 0 && ! title.isEmpty() && seekAgain (seekingAgain))
            return;
        if (step.changes && target != 0)
        {
            const auto bounds = display.screenBounds (target);
            clickArea = juce::Rectangle<int> (bounds.getX() + step.x - changeRadius, bounds.getY() + step.y - changeRadius,
                                              2 * changeRadius, 2 * changeRadius)
                            .getIntersection (display.screenArea());
            beforeClick = display.grabScreenArea (clickArea);
        }
        if (target == 0 || ! display.click (target, step.x, step.y))
        {
            fail ("step " + juce::String ((int) current + 1) + ": no window \"" + title + "\" to click in");
            return;
        }
        if (step.focuses || step.changes || step.opens != nullptr || step.closes != nullptr)
            beginAwaiting();
        else
            beginWait();
        return;
    }
    endStep();
}

juce::String HostEditorSession::awaitedEffect() const
{
    const auto& step = steps[current];
    if (step.focuses && ! display.holdsFocus (window.windowId()))
        return "the editor does not take the keyboard focus";
    if (step.opens != nullptr)
        if (const juce::String title (juce::CharPointer_UTF8 (step.opens)); findWindow (title) == 0)
            return "no window \"" + title + "\" opened";
    if (step.closes != nullptr)
        if (const juce::String title (juce::CharPointer_UTF8 (step.closes)); findWindow (title) != 0)
            return "the window \"" + title + "\" did not close";
    if (step.changes && beforeClick.isValid())
        if (const auto now = display.grabScreenArea (clickArea);
            now.isValid() && HostShot::sameImage (beforeClick, now))
            return "nothing changed where the click went";
    return {};
}

void HostEditorSession::awaitClick()
{
    const auto missing = awaitedEffect();
    if (missing.isEmpty())
    {
        beginWait();
        return;
    }
    const auto& step = steps[current];
    if (elapsedMs (phaseStart) >= waits.limitMs)
    {
        fail ("step " + juce::String ((int) current + 1) + ": " + missing);
        return;
    }
    if (elapsedMs (lastClick) < repeatMs)
        return;
    // The focus has not come: a click that gives it changes nothing else and
    // is made again, and so are keys that need it (only while the editor
    // holds the focus). Every other click waits for its effect: made again
    // after an effect that is merely slow to show, it would undo it.
    if (step.keys != nullptr)
    {
        // The editor's window may hold the focus while the view the keys
        // are meant for does not (the click that gave it was lost): the
        // focusing click before is made again first, then the keys.
        for (size_t before = current; before-- > 0;)
        {
            const auto& focusing = steps[before];
            if (! focusing.focuses || focusing.x < 0)
                continue;
            if (const auto target = clickTarget (focusing); target != 0)
                display.click (target, focusing.x, focusing.y);
            break;
        }
        if (display.holdsFocus (window.windowId()))
            display.typeKeys (juce::String (juce::CharPointer_UTF8 (step.keys)));
        lastClick = nowMs();
        return;
    }
    if (! step.focuses)
        return;
    if (const auto target = clickTarget (step); target == 0 || ! display.click (target, step.x, step.y))
    {
        fail ("step " + juce::String ((int) current + 1) + ": no window \"" + juce::String (juce::CharPointer_UTF8 (step.window))
              + "\" to click in");
        return;
    }
    lastClick = nowMs();
}

void HostEditorSession::beginAwaiting()
{
    phase = Phase::awaiting;
    phaseStart = lastClick = nowMs();
    startTimer (windowPollMs);
}

void HostEditorSession::beginWait()
{
    phase = Phase::waiting;
    startTimer (std::max (1, steps[current].waitMs));
}

void HostEditorSession::endStep()
{
    if (steps[current].grab != nullptr || steps[current].settles)
        beginSettle();
    else
        beginStep (current + 1);
}

HostXDisplay::WindowId HostEditorSession::findWindow (const juce::String& title) const
{
    HostXDisplay::WindowId found = 0;
    for (const auto& w : display.processWindows())
        if (w.id != window.windowId() && w.title == title)
            found = w.id;
    return found;
}

HostXDisplay::WindowId HostEditorSession::clickTarget (const HostEditorStep& step) const
{
    const juce::String title (juce::CharPointer_UTF8 (step.window));
    return title.isEmpty() ? window.windowId() : findWindow (title);
}

bool HostEditorSession::seekAgain (bool seekingAgain)
{
    if (! seekingAgain)
        phaseStart = nowMs();
    if (elapsedMs (phaseStart) >= waits.limitMs)
        return false;
    phase = Phase::seeking;
    startTimer (windowPollMs);
    return true;
}

bool HostEditorSession::needsSound() const
{
    return soundingStretch != nullptr && steps[current].grab != nullptr;
}

void HostEditorSession::beginSettle()
{
    phase = Phase::settling;
    phaseStart = nowMs();
    awaitingWindow = false;
    liveFrameSeen = false;
    liveFrames = 0;
    everLit = false;
    liveAreaShown = false;
    previous = grabAll (steps[current].drawsLive());
    previousEnd = needsSound() ? soundingNow() : 0;
    // A grab that ends in a stretch of sound is soon followed by one more,
    // while the stretch may still last.
    startTimer (previousEnd != 0 ? soundGrabMs : settleIntervalMs);
}

void HostEditorSession::settle()
{
    const auto& step = steps[current];
    if (step.grab == nullptr)
    {
        // Nothing to write: the step only waits for its animation to end.
        auto shots = grabAll (false);
        if (HostShot::same (previous, shots) || (soundingStretch != nullptr && elapsedMs (phaseStart) >= settleTimeoutMs))
            beginStep (current + 1);
        else if (elapsedMs (phaseStart) >= waits.limitMs)
            fail (stepName() + ": within " + juce::String (waits.limitMs / 1000.0) + " s, " + unsettledPicture());
        else
            previous = std::move (shots);
        return;
    }
    if (needsSound() && soundingNow() == 0)
    {
        // A rest: nothing is grabbed until the output sounds again (a note
        // of a line with rests may sound for a few hundred milliseconds).
        if (elapsedMs (phaseStart) >= waits.limitMs)
            fail (stepName() + ": within " + juce::String (waits.limitMs / 1000.0) + " s, "
                  + missingState (false, false, false));
        else
            startTimer (soundPollMs);
        return;
    }
    const auto stretchBefore = needsSound() ? soundingNow() : 0;
    auto shots = grabAll (step.drawsLive());
    const auto stretchAfter = needsSound() ? soundingNow() : 0;
    judgeGrab (std::move (shots), stretchBefore, stretchAfter);
}

void HostEditorSession::judgeGrab (std::vector<Shot> shots, juce::int64 stretchBefore, juce::int64 stretchAfter)
{
    const auto& step = steps[current];
    const auto waited = elapsedMs (phaseStart);
    const auto* only = step.onlyWindow;
    const bool shown = only == nullptr
                       || std::any_of (shots.begin() + (shots.empty() ? 0 : 1), shots.end(), [only] (const Shot& s) {
                              return s.window == juce::String (juce::CharPointer_UTF8 (only));
                          });
    const auto keep = [this, &shots, stretchAfter] (int nextMs)
    {
        previous = std::move (shots);
        previousEnd = stretchAfter;
        startTimer (nextMs);
    };
    if (! shown)
    {
        // A window the step opened may take longer to map than a picture
        // takes to settle; its picture settles from when it shows.
        if (waited < waits.limitMs)
        {
            awaitingWindow = true;
            keep (settleIntervalMs);
            return;
        }
        fail ("step " + juce::String ((int) current + 1) + ": no window \"" + juce::String (juce::CharPointer_UTF8 (only))
              + "\" opened");
        return;
    }
    if (awaitingWindow)
    {
        awaitingWindow = false;
        phaseStart = nowMs();
        keep (settleIntervalMs);
        return;
    }
    const bool settled = drawn (shots) && HostShot::same (previous, shots);
    // Without notes playing every picture comes to rest once the page or
    // window the step shows is drawn, however long a loaded machine takes:
    // it is written only then. With notes, the views drawn from the audio
    // (meters, spectra) never rest: a picture is written once settled or
    // settleTimeoutMs after the step's effect came (the window it opened
    // shown, the change its click made), with what the sound asks below.
    const bool rested = settled || (soundingStretch != nullptr && waited >= settleTimeoutMs && drawn (shots));
    // With notes playing, a picture in a rest would show its meters and
    // spectra dark: a grab counts once it began and ended inside one
    // stretch of sound. What moves with the sound (meters, OpenGL frames)
    // counts as moved while it sounded once its own area differs from the
    // grab before and that grab ended inside the same stretch.
    const bool sound = needsSound();
    const bool lit = ! sound || (stretchBefore != 0 && stretchBefore == stretchAfter);
    const bool litSince = lit && (! sound || previousEnd == stretchBefore);
    everLit = everLit || (sound && lit);
    // A view drawn with OpenGL from the audio shows it once its renderer
    // has drawn frames of it, which on a loaded machine may come seconds
    // apart: a spectrum, a history or an echo fan builds up over several
    // frames of sounding audio. A grab counts once the view's area has
    // shown a new frame between two grabs of one stretch of sound at
    // liveFramesNeeded grabs of the step, this one among them.
    bool live = true, liveNow = false;
    if (step.drawsLive() && sound && waits.openGL)
    {
        if (const auto i = stepWindowShot (shots); i >= 0)
            liveAreaShown = liveAreaShown || ! liveParts (shots[(size_t) i]).empty();
        liveNow = litSince && newLiveFrame (previous, shots);
        if (liveNow)
            ++liveFrames;
        liveFrameSeen = liveFrames >= liveFramesNeeded;
        live = liveFrameSeen && liveNow;
    }
    const juce::String stepWindow (juce::CharPointer_UTF8 (step.window));
    const bool metersMove = ! step.showsMeters() || ! sound
                            || (litSince && HostShot::areaDiffers (previous, shots, stepWindow, step.meterArea));
    if (! rested || ! lit || ! live || ! metersMove)
    {
        if (waited >= waits.limitMs)
        {
            fail (stepName() + ": within " + juce::String (waits.limitMs / 1000.0) + " s, "
                  + missingState (lit, liveNow, metersMove));
            return;
        }
        // The first grab that ends in a stretch of sound is soon followed
        // by one more, while the stretch may still last.
        keep (sound && stretchAfter != 0 && stretchAfter != previousEnd ? soundGrabMs : settleIntervalMs);
        return;
    }
    if (write (shots, settled, (int) std::lround (waited), sound, liveFrameSeen))
        beginStep (current + 1);
}

juce::String HostEditorSession::missingState (bool lit, bool liveNow, bool metersMove) const
{
    const auto& step = steps[current];
    const auto where = [] (HostStepArea a)
    {
        return "(" + juce::String (a.x) + ", " + juce::String (a.y) + ", " + juce::String (a.width) + " x "
               + juce::String (a.height) + ")";
    };
    if (needsSound())
    {
        if (! everLit)
            return "the output did not sound through a whole grab";
        if (step.drawsLive() && waits.openGL && ! liveFrameSeen)
        {
            if (! liveAreaShown)
                return "no OpenGL window showed the view at " + where (step.liveArea)
                       + " (an editor that draws without OpenGL needs --opengl off)";
            return juce::String (liveFrames) + " of " + juce::String (liveFramesNeeded)
                   + " grabs showed a new OpenGL frame of the view at " + where (step.liveArea)
                   + " while the output sounded";
        }
        if (! lit)
            return "the output no longer sounded through a whole grab";
        if (step.drawsLive() && waits.openGL && ! liveNow)
            return "the OpenGL view no longer showed new frames while the output sounded";
        if (! metersMove)
            return "the meters at " + where (step.meterArea) + " did not move while the output sounded";
    }
    return unsettledPicture();
}

juce::String HostEditorSession::unsettledPicture() const
{
    const auto* only = steps[current].onlyWindow;
    return (only != nullptr ? "the window \"" + juce::String (juce::CharPointer_UTF8 (only)) + "\"" : juce::String ("the picture"))
           + " did not come to rest drawn (two grabs " + juce::String (settleIntervalMs)
           + " ms apart still differed, or the window showed a single colour)";
}

std::vector<HostEditorSession::Shot> HostEditorSession::grabAll (bool withOpenGL) const
{
    // A window partly off the screen is grabbed, and reported, as far as
    // the screen shows it.
    std::vector<Shot> shots;
    auto shoot = [this, &shots, withOpenGL] (HostXDisplay::WindowId id, const juce::String& name, juce::Rectangle<int> bounds)
    {
        const auto shown = bounds.getIntersection (display.screenArea());
        Shot shot { name, shown, display.grabScreenArea (shown), {}, bounds.getPosition() };
        if (withOpenGL)
            for (const auto& area : display.openGLAreas (id))
                if (const auto inShot = area.getIntersection (shown); ! inShot.isEmpty())
                    shot.openGLAreas.push_back (inShot - shown.getPosition());
        shots.push_back (std::move (shot));
    };
    shoot (window.windowId(), "editor", display.screenBounds (window.windowId()));
    for (const auto& w : display.processWindows())
        if (w.id != window.windowId())
            shoot (w.id, w.title, w.bounds);
    return shots;
}

int HostEditorSession::stepWindowShot (const std::vector<Shot>& shots) const
{
    return HostShot::find (shots, juce::String (juce::CharPointer_UTF8 (steps[current].window)));
}

std::vector<juce::Rectangle<int>> HostEditorSession::liveParts (const Shot& shot) const
{
    const auto inImage = shot.inImage (steps[current].liveArea);
    std::vector<juce::Rectangle<int>> parts;
    for (const auto& area : shot.openGLAreas)
        if (const auto part = inImage.getIntersection (area); ! part.isEmpty())
            parts.push_back (part);
    return parts;
}

bool HostEditorSession::newLiveFrame (const std::vector<Shot>& a, const std::vector<Shot>& b) const
{
    const auto [before, now] = HostShot::inBoth (a, b, juce::String (juce::CharPointer_UTF8 (steps[current].window)));
    if (now == nullptr)
        return false;
    for (const auto& part : liveParts (*now))
        if (HostShot::differsIn (before->image, now->image, part))
            return true;
    return false;
}

bool HostEditorSession::drawn (const std::vector<Shot>& shots)
{
    if (shots.empty() || isSingleColour (shots.front().image))
        return false;
    return std::none_of (shots.begin() + 1, shots.end(),
                         [] (const Shot& s) { return s.image.isValid() && isSingleColour (s.image); });
}

bool HostEditorSession::isSingleColour (const juce::Image& image)
{
    if (! image.isValid())
        return true;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto first = data.getPixelColour (0, 0);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour (x, y) != first)
                return false;
    return true;
}

bool HostEditorSession::write (const std::vector<Shot>& shots, bool settled, int settleMs, bool soundingGrab,
                               bool liveFrame)
{
    const juce::String stem (juce::CharPointer_UTF8 (steps[current].grab));
    const auto* only = steps[current].onlyWindow;
    int others = 0;
    for (size_t i = 0; i < shots.size(); ++i)
    {
        if (! shots[i].image.isValid())
            continue;   // off the screen
        if (only != nullptr && (i == 0 || shots[i].window != juce::String (juce::CharPointer_UTF8 (only))))
            continue;
        const auto name = i == 0 || only != nullptr ? stem : stem + "-window" + juce::String (++others);
        const auto file = folder.getChildFile (name + ".png");
        if (! writePng (shots[i].image, file))
        {
            fail ("cannot write " + file.getFullPathName());
            return false;
        }
        pictures.push_back ({ name, file, shots[i].window, shots[i].bounds, settled, settleMs, soundingGrab, liveFrame });
    }
    return true;
}

juce::String HostEditorSession::stepName() const
{
    const auto* grab = steps[current].grab;
    return "step " + juce::String ((int) current + 1) + (grab != nullptr ? " (" + juce::String (grab) + ")" : juce::String());
}

void HostEditorSession::fail (const juce::String& reason)
{
    failure = reason;
    finish();
}

void HostEditorSession::finish()
{
    phase = Phase::done;
    stopTimer();
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
