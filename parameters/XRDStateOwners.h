#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** One owner at a time for what several threads of an instance share.

    A host may prepare, restore, save and automate on threads of its own
    (on Linux, with the editor closed, even its UI thread is not the message
    thread), while the editor works on the message thread, the deferred
    changes drain there, the loading thread loads and the audio thread
    renders. Every piece of state more than one of them touches has one
    exclusion; a thread that needs several takes them in this order, never
    the other way round:

      1. document    the state as a unit: a save (one consistent riff and set
                     of paths), a restore, a global, effect or riff file
                     loaded from the editor, and the paths the state carries
                     (tuning file, tab file, riff folder). XRDStateOwners.
      2. instrument  the loaded databases: their names, the complement count
                     and the names this instance holds (a database switch,
                     the unload, the instrument folder's change). The
                     processor's instrumentLock. Its holder publishes the
                     main database's name (ZnInstrument::setDbName); a view
                     reads that copy (getDbName) without taking the owner,
                     so it never waits for a switch or restore in progress.
      3. pool        the voice pool: its rebuild (Max Voices, a load's end,
                     a switch's new names) and every walk over its voices
                     outside a block. ZnInstrument::poolLock.
      4. rack        the effects rack: its redesigns, re-rating, tempo,
                     preset and response loads, the editor's band work. The
                     deferred changes' lock (runEffectsWorkExclusive).
      5. riff        the edited riff with its history.
                     ZnRiffReplacement::lock() (one for the process).

    Each is recursive, so that a unit may call what takes it again. The
    real-time audio thread never waits for any of them. It only tries the
    riff's, to read the riff's timing as riff play starts or re-times (when
    the try fails, it keeps the timing last published). A Hold Pedal change
    reaches the sounding voices on the thread rendering a block, which owns
    them as the render does; another thread walks them only holding the
    clock gate and the pool.
    An offline block takes the rack alone (the work its changes left). The render gate is closed only
    by a thread that holds neither the rack nor the riff, so a closure never
    waits for a block that waits for the closer. Suspensions of audio nest.
    The loading thread takes only the pool: a thread holding the document
    or the instrument may wait for a load to end, and hands the load what it
    needs before the load starts. Nothing waits for the message thread while
    it holds any of them. */
class XRDStateOwners
{
public:
    /** The document's exclusion. Any thread but the audio thread; a holder
        may wait for a load, for the pool, the rack and the riff. */
    std::recursive_mutex& document() noexcept { return document_; }

    /** The paths the state carries. Reading one never waits for a unit in
        progress (views read them on timers); setting one is part of the
        document (it waits for a save or restore in progress). Any thread but
        the audio thread. */
    enum class Path { tuning, tab, riffFolder };
    juce::String get (Path which) const;
    void set (Path which, const juce::String& value);

private:
    std::recursive_mutex document_;
    mutable std::mutex pathsLock_;
    juce::String paths_[3];
};
