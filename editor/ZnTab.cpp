#include "editor/ZnTab.h"

// Placeholder until the tab view is built.

ZnTab::ZnTab (ZnTabPlayer& p, juce::Viewport& v, ZnPluginController& c) : player (p), viewport (v), controller (c) {}
ZnTab::~ZnTab() = default;
bool ZnTab::showSelectedTrack() { return false; }
void ZnTab::followPlayer() {}
const ZnTabSong* ZnTab::getShownSong() const noexcept { return nullptr; }
const ZnTabTrack* ZnTab::getShownTrack() const noexcept { return nullptr; }
int ZnTab::getCurrentBeatX() const noexcept { return -1; }
void ZnTab::paint (juce::Graphics&) {}
void ZnTab::mouseDown (const juce::MouseEvent&) {}
