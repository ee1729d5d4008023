/*
 * Makes a file at the first drag event of a press, hands its path to the system's drag and drop
 * and rearms at the release, with dragStarted carrying the state between the mouse callbacks.
 */
#include "ui/ZnExportClickButton.h"

ZnExportClickButton::ZnExportClickButton (ZnFileExporter* exporterIn, const char* data, int size, juce::String text)
    : ZnClickButton (nullptr, data, size, text), exporter (exporterIn)
{
}

void ZnExportClickButton::mouseDrag (const juce::MouseEvent&)
{
    if (dragStarted)
        return;
    // Set before the file is made, so an export that returns an empty path is not retried until
    // the next press.
    dragStarted = true;
    const auto path = exporter != nullptr ? exporter->generateFile() : juce::String();
    if (path.isNotEmpty())
        startExternalDrag (path);
}

void ZnExportClickButton::mouseUp (const juce::MouseEvent& e)
{
    dragStarted = false;
    // The framework's release ends the pressed look; with no listener it
    // reports nothing.
    ZnClickButton::mouseUp (e);
}

void ZnExportClickButton::startExternalDrag (const juce::String& path)
{
    // The false argument means the drop target may copy the file but not move it.
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ path }, false, nullptr, nullptr);
}
