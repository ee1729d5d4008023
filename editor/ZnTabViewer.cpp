#include "editor/ZnTabViewer.h"

// Placeholder until the tab viewer is built.

ZnTabViewer::ZnTabViewer (ZnTabPlayer& p, ZnPluginController& c, XRDParameterList& list)
    : title ({}, {}, nullptr, 0), author ({}, {}, nullptr, 0), tempo ({}, {}, nullptr, 0), capo ({}, {}, nullptr, 0),
      view (std::make_unique<ZnTab> (p, viewport, c)), player (p), parameters (list)
{
    setSize (1050, 171);
}

ZnTabViewer::~ZnTabViewer()
{
    view.reset();
}

void ZnTabViewer::songLoaded() {}
void ZnTabViewer::trackSelected() {}
void ZnTabViewer::resized() {}
bool ZnTabViewer::isInterestedInFileDrag (const juce::StringArray&) { return false; }
void ZnTabViewer::filesDropped (const juce::StringArray&, int, int) {}
