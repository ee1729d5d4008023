/*
 * Shows the loaded song as labels above a scrolling tablature view and takes in dropped tab files.
 * songLoaded fills the labels that belong to the whole song, while trackSelected updates the view
 * and the capo, which belongs to the track. trackSelected also compares song generations and calls
 * songLoaded when the labels are behind, so a late install is picked up there. A successful drop
 * only stores the path and sends a change message; the listener does the refresh.
 */
#include "editor/ZnTabViewer.h"

#include "foundation/XRDParametersEnum.h"
#include "foundation/ZnDialogService.h"
#include "parameters/LocalParameters.h"
#include "ui/ZnLookAndFeelV1.h"

ZnTabViewer::ZnTabViewer (ZnTabPlayer& p, ZnPluginController& c, XRDParameterList& list)
    : title ({}, {}, nullptr, 0), author ({}, {}, nullptr, 0), tempo ({}, {}, nullptr, 0), capo ({}, {}, nullptr, 0),
      player (p), parameters (list)
{
    for (auto* label : { &title, &author, &tempo, &capo })
    {
        addAndMakeVisible (*label);
        label->setColour (juce::Label::textColourId, juce::Colours::black);
    }
    title.setFont (juce::Font ("Helvetica", 20.0f, juce::Font::plain));
    author.setJustificationType (juce::Justification::right);
    tempo.setJustificationType (juce::Justification::left);
    capo.setJustificationType (juce::Justification::left);

    addAndMakeVisible (viewport);
    viewport.setLookAndFeel (&ZnLookAndFeelV1::getDefault());
    viewport.getHorizontalScrollBar().setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    // This runs resized before the view exists, so resized must not touch the view. The viewport
    // gets 1050 x 150 here, before the view is built on it.
    setSize (1050, 171);

    view = std::make_unique<ZnTab> (p, viewport, c);
    // The false leaves ownership with the unique_ptr; otherwise the viewport would delete the view
    // as well.
    viewport.setViewedComponent (view.get(), false);
    if (player.getSong() != nullptr)
    {
        songLoaded();
        trackSelected();
    }
}

ZnTabViewer::~ZnTabViewer()
{
    // The viewport lets go of the view before it is deleted, and the view goes while the viewport
    // it was given still exists.
    viewport.setViewedComponent (nullptr, false);
    view.reset();
    viewport.setLookAndFeel (nullptr);
}

void ZnTabViewer::resized()
{
    title.setBounds (325, 0, 400, 20);
    author.setBounds (787, 0, 150, 20);
    tempo.setBounds (947, 0, 100, 20);
    capo.setBounds (3, 0, 100, 20);
    viewport.setBounds (0, 21, getWidth(), getHeight() - 21);
}

void ZnTabViewer::songLoaded()
{
    // A reference of its own: the song stays whole while the labels read it.
    // The count first: a song installed meanwhile is labelled at the next
    // trackSelected.
    const auto generation = player.getSongGeneration();
    const auto song = player.shareSong();
    // Without a song the labels and the recorded generation stay as they were.
    if (song == nullptr)
        return;
    labelledGeneration = generation;
    title.setText (ZnTabPainter::shownText (song->title), juce::dontSendNotification);
    const auto tabAuthor = ZnTabPainter::shownText (song->tabAuthor);
    author.setText (tabAuthor.isEmpty() ? juce::String() : "Tab by " + tabAuthor, juce::dontSendNotification);
    tempo.setText ("Tempo = " + juce::String (song->tempo), juce::dontSendNotification);
}

void ZnTabViewer::trackSelected()
{
    // A load handed over while blocks run lands at the next block start,
    // possibly after the labels were set: they catch up here.
    if (player.getSongGeneration() != labelledGeneration)
        songLoaded();
    // The view goes first because the capo is read from the track it shows. If it shows none,
    // getShownTrack is not used and the old capo text stays.
    if (! view->showSelectedTrack())
        return;
    const int capoFret = view->getShownTrack()->capo;
    capo.setText (capoFret == 0 ? juce::String() : "Capo = " + juce::String (capoFret), juce::dontSendNotification);
}

bool ZnTabViewer::isTabPath (const juce::String& path)
{
    for (const char* extension : { ".gpx", ".gp5", ".gp4", ".gp3" })
        if (path.contains (extension))
            return true;
    return false;
}

bool ZnTabViewer::tabPlays() const
{
    return parameters.getParameter (T_Play_Toggle) > 0.5f;
}

bool ZnTabViewer::isInterestedInFileDrag (const juce::StringArray& files)
{
    // filesDropped asks this again, since play can start while the file is still being dragged.
    return ! files.isEmpty() && ! tabPlays() && isTabPath (files[0]);
}

void ZnTabViewer::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first file counts.
    if (! isInterestedInFileDrag (files))
        return;
    if (! player.load (files[0]))
    {
        ZnDialogService::MessageBox box;
        box.title = loadFailedTitle;
        box.message = loadFailedText;
        ZnDialogService::get().showMessageBox (box, {});
        return;
    }
    // Stored only after the load succeeded, so a failed drop keeps the earlier path. The change
    // message is delivered asynchronously, after this method has returned.
    parameters.setTabPath (files[0]);
    sendChangeMessage();
}
