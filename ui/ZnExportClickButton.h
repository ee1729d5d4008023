#pragma once

#include "ui/ZnClickButton.h"
#include "riffbox/ZnFileExporter.h"

/** The drag-to-host button: the first drag event of a press asks the
    exporter for one MIDI file and starts an external drag of it; further
    drag events of the same press do nothing. Reports no click. The exporter
    is not owned and must outlive the button. Message thread only. */
class ZnExportClickButton : public ZnClickButton, public juce::DragAndDropContainer
{
public:
    ZnExportClickButton (ZnFileExporter* exporter, const char* data, int size, juce::String text);
    ~ZnExportClickButton() override = default;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    ZnFileExporter* exporter;
    bool dragStarted = false;

protected:
    /** Hands the file to the system's drag and drop (a seam for tests). */
    virtual void startExternalDrag (const juce::String& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZnExportClickButton)
};
