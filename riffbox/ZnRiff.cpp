/*
 * Empties a riff's note lists, finds the list for a lane and tracks the saved state. That state
 * lives both in a flag and as a trailing "*" on the name, so setSaveState changes the two
 * together.
 */
#include "riffbox/ZnRiff.h"

const juce::StringArray ZnRiff::typeNames_ { "Riff", "Fill", "ARP", "Strum" };

bool ZnRiff::clear()
{
    // Starts from the saved state, so clearing a riff without notes leaves it saved and returns
    // false.
    setSaveState (true);

    bool hadNotes = false;
    auto empty = [&hadNotes] (NoteList& list)
    {
        hadNotes = hadNotes || ! list.empty();
        list.clear();
    };

    for (auto& list : stringNotes)
        empty (list);
    empty (fxNotes);
    empty (strumNotes);
    empty (reservedNotes);

    if (! hadNotes)
        return false;

    setSaveState (false);
    return true;
}

void ZnRiff::setSaveState (bool isSaved)
{
    saved = isSaved;
    if (isSaved)
    {
        // Strips every trailing star: "Groove**" becomes "Groove".
        while (name.endsWithChar ('*'))
            name = name.dropLastCharacters (1);
    }
    else if (! name.endsWithChar ('*'))
    {
        name << "*";
    }
}

ZnRiff::NoteList* ZnRiff::listForLane (int lane) noexcept
{
    return const_cast<NoteList*> (std::as_const (*this).listForLane (lane));
}

const ZnRiff::NoteList* ZnRiff::listForLane (int lane) const noexcept
{
    if (lane >= 0 && lane < numStringLists)
        return &stringNotes[lane];
    if (lane == fxLane)
        return &fxNotes;
    if (lane == strumLane)
        return &strumNotes;
    // Callers must expect null; reservedNotes has no lane here, though clear and hasNoNotes
    // include it.
    return nullptr;
}

bool ZnRiff::hasNoNotes() const noexcept
{
    for (auto& list : stringNotes)
        if (! list.empty())
            return false;
    return fxNotes.empty() && reservedNotes.empty() && strumNotes.empty();
}
