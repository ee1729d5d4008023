// Pop-up button (items, owner's menu, chosen id through the dialog service)
// and the drag-to-host button (one export per press).
#include "ScriptedDialogService.h"
#include "WidgetTestSupport.h"

#include "ui/ZnExportClickButton.h"
#include "ui/ZnPopUpClickButtonV1.h"

using namespace WidgetTest;

TEST (ZnPopUpClickButton, ItemsChoiceAndDismissal)
{
    ScriptedDialogService dialogs;
    // Answers arrive inside clicked(), which lets the checks follow the call without pumping
    // messages.
    dialogs.deliverSynchronously = true;
    // Declared after the service it points to, so the override ends before that service is
    // destroyed.
    ZnDialogService::ScopedOverride use (dialogs);
    WidgetRecorder owner;

    // With no texts given, the count alone makes the items "1" to "3". The id stays at -1 until a
    // menu has been answered, which keeps it apart from 0 for a dismissal.
    ZnPopUpClickButtonV1 numbered (&owner, nullptr, 0, nullptr, 3);
    EXPECT_EQ (numbered.chosenItemId, -1);
    // One answer is used per click: 2 picks the second item, then 0 stands for closing the menu.
    // The owner hears of both.
    dialogs.answers = { 2, 0 };
    numbered.clicked();
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].menuItems, juce::StringArray ({ "1", "2", "3" }));
    EXPECT_EQ (numbered.chosenItemId, 2);
    EXPECT_EQ (owner.clicks, 1);
    numbered.clicked();
    EXPECT_EQ (numbered.chosenItemId, 0);   // dismissed
    EXPECT_EQ (owner.clicks, 2);

    const juce::String texts[] { "Open", "Save" };
    juce::PopupMenu own;
    own.addItem (7, "Copy");
    ZnPopUpClickButtonV1 withMenu (&owner, nullptr, 0, texts, 2);
    // A menu set by the owner takes the place of the texts, so "Open" and "Save" are not offered.
    // The button holds only a pointer, and the menu is declared first so that it outlives the
    // button.
    withMenu.menu = &own;
    dialogs.answers = { 7 };
    withMenu.clicked();
    EXPECT_EQ (dialogs.requests.back().menuItems, juce::StringArray ({ "Copy" }));
    EXPECT_EQ (withMenu.chosenItemId, 7);

    // A count of -1 adds no items but the dialog service is still asked: the last request would
    // otherwise still show "Copy".
    ZnPopUpClickButtonV1 empty (&owner, nullptr, 0, nullptr, -1);
    empty.clicked();
    EXPECT_TRUE (dialogs.requests.back().menuItems.isEmpty());
}

namespace
{
struct CountingExporter : ZnFileExporter
{
    // Counts each call, including those that return an empty path, so an attempted export can be
    // told from a started drag.
    juce::String generateFile() override { ++files; return path; }
    juce::String path = "/tmp/riff.mid";
    int files = 0;
};

struct RecordingExportButton : ZnExportClickButton
{
    using ZnExportClickButton::ZnExportClickButton;
    // Stands in for the system drag and records the path it would have carried.
    void startExternalDrag (const juce::String& p) override { drags.add (p); }
    juce::StringArray drags;
};
} // namespace

TEST (ZnExportClickButton, OneFileAndOneDragPerPress)
{
    CountingExporter exporter;
    RecordingExportButton button (&exporter, nullptr, 0, "Drag");
    button.setSize (40, 20);
    button.mouseUp (press (button, left));   // a press without a drag
    EXPECT_EQ (exporter.files, 0);

    // The counter hides the press() helper inside this loop, so the events are built with
    // mouseEvent(). Four drag events in a round must give one export, and the mouseUp() at its end
    // makes the next round count as a new press.
    for (int press = 0; press < 2; ++press)
    {
        for (float x : { 10.0f, 30.0f, 5.0f, 25.0f })
            button.mouseDrag (UiTest::mouseEvent (button, { x, 5 }, left, { 5, 5 }));
        button.mouseUp (UiTest::mouseEvent (button, { 25, 5 }, left, { 5, 5 }));
    }
    EXPECT_EQ (exporter.files, 2);
    EXPECT_EQ (button.drags, juce::StringArray ({ "/tmp/riff.mid", "/tmp/riff.mid" }));

    // An empty path means the exporter wrote no file: the call is counted as the third, but the
    // drag list stays at two.
    exporter.path = {};
    button.mouseDrag (UiTest::mouseEvent (button, { 10, 5 }, left, { 5, 5 }));
    EXPECT_EQ (exporter.files, 3);
    EXPECT_EQ (button.drags.size(), 2);   // nothing written: no drag
}
