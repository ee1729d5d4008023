/*
 * Checks the service through which message boxes, popup menus and file choosers are requested and
 * answered by callback. Callers go through ZnDialogService::get(), and a ScopedOverride replaces
 * what it returns until the scope ends. The scripted fake records each request and takes its
 * replies from prepared lists, by default from the message loop, so a test has to pump before it
 * looks at results. The remaining cases cover the framework's own service and the silent one,
 * which dismisses each question with 0 or an empty file.
 */
#include "ui/ScriptedDialogService.h"
#include "ui/UiTestSupport.h"
#include "ui/WithoutUiServices.h"
#include "ui/ZnAlertWindowComponentWhite.h"
#include "ui/ZnJuceDialogService.h"
#include "foundation/ZnSilentDialogService.h"

#include <gtest/gtest.h>

#include <set>

TEST (ZnDialogService, ScriptedAnswersArriveAsynchronouslyAndAreRecorded)
{
    // The fake is declared before the override, so the override is undone while the fake still
    // exists.
    ScriptedDialogService fake;
    ZnDialogService::ScopedOverride use (fake);
    ASSERT_EQ (&ZnDialogService::get(), &fake);

    // Three answers serve four questions, because the file request draws on the files list
    // instead. The last question finds the answers used up and gets 0, which gives 1, 0, 3, 0.
    fake.answers = { 1, 0, 3 };
    fake.files = { juce::File ("/tmp/riff.mid") };
    std::vector<int> results;
    juce::File chosen;

    ZnDialogService::get().askWhiteOkCancel ("Warning", "EditUnsavedWarning", [&] (int r) { results.push_back (r); });
    ZnDialogService::get().showWhiteMessage ("Olvar Sound", "PresetSave", [&] (int r) { results.push_back (r); });
    juce::PopupMenu menu;
    menu.addItem (1, "New");
    menu.addItem (3, "Save");
    ZnDialogService::get().showPopupMenu (menu, {}, [&] (int r) { results.push_back (r); });
    ZnDialogService::FileRequest req;
    req.title = "Import MIDI";
    req.patterns = "*.mid;*.midi";
    ZnDialogService::get().chooseFile (req, [&] (const juce::File& f) { chosen = f; });
    ZnDialogService::get().showWhiteMessage ("Olvar Sound", "unscripted", [&] (int r) { results.push_back (r); });

    EXPECT_TRUE (results.empty());   // nothing answers before the loop runs
    // The file callback adds nothing to results, so the wait needs both conditions. The callbacks
    // write to locals by reference and have to run before this test returns.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return results.size() == 4 && chosen != juce::File(); }));
    EXPECT_EQ (results, (std::vector<int> { 1, 0, 3, 0 }));
    EXPECT_EQ (chosen, juce::File ("/tmp/riff.mid"));

    ASSERT_EQ (fake.requests.size(), 5u);
    EXPECT_EQ (fake.requests[0].kind, "message");
    EXPECT_EQ (fake.requests[0].box.title, "Warning");
    EXPECT_EQ (fake.requests[0].box.numButtons(), 2);
    // The associated component is what gives a white box its look. The last test in this file
    // expects nullptr here once that look is not registered.
    EXPECT_EQ (fake.requests[0].box.associatedComponent, &ZnAlertWindowComponentWhite::getDefault());
    EXPECT_EQ (fake.requests[1].box.numButtons(), 1);
    EXPECT_EQ (fake.requests[2].menuItems, juce::StringArray ({ "New", "Save" }));
    EXPECT_EQ (fake.requests[3].file.patterns, "*.mid;*.midi");
    EXPECT_FALSE (fake.requests[3].file.save);
}

TEST (ZnDialogService, OverridesNestAndRestore)
{
    auto& framework = ZnDialogService::get();
    EXPECT_NE (dynamic_cast<ZnJuceDialogService*> (&framework), nullptr);
    // Both fakes live outside the override scopes, so neither is destroyed while it is still the
    // current service.
    ScriptedDialogService a, b;
    {
        ZnDialogService::ScopedOverride useA (a);
        {
            ZnDialogService::ScopedOverride useB (b);
            EXPECT_EQ (&ZnDialogService::get(), &b);
        }
        EXPECT_EQ (&ZnDialogService::get(), &a);
    }
    EXPECT_EQ (&ZnDialogService::get(), &framework);
}

TEST (ZnDialogService, SynchronousDeliveryForSimpleTests)
{
    ScriptedDialogService fake;
    fake.deliverSynchronously = true;
    fake.answers = { 1 };
    // Starts at -1, which is not the scripted answer. A 1 right after the call, with no pumping,
    // shows that the callback ran inside it.
    int r = -1;
    fake.showMessageBox ({}, [&r] (int x) { r = x; });
    EXPECT_EQ (r, 1);
    fake.showMessageBox ({}, {});   // a box without a callback is fine
    EXPECT_EQ (fake.requests.size(), 2u);
}

TEST (ZnDialogService, WithNothingRegisteredEveryQuestionIsDismissedAndNothingShows)
{
    // While this object lives, get() falls back to the silent service.
    WithoutUiServices bare;
    auto& service = ZnDialogService::get();
    EXPECT_NE (dynamic_cast<ZnSilentDialogService*> (&service), nullptr);

    // What an earlier test left on the desktop may close meanwhile; no
    // window may be added.
    auto shown = []
    {
        // Components are compared one by one, not counted: if one old window closed while a new
        // one opened, the count would stay the same.
        std::set<juce::Component*> all;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            all.insert (juce::Desktop::getInstance().getComponent (i));
        return all;
    };
    const auto shownBefore = shown();
    std::vector<int> results;
    int filesAnswered = 0;
    // Starts with a real path, so the empty file at the end can only have come from the callback.
    juce::File chosen ("/tmp/untouched");
    service.askWhiteOkCancel ("Warning", "EditUnsavedWarning", [&] (int r) { results.push_back (r); });
    ZnDialogService::MessageBox box;
    box.message = "box";
    service.showMessageBox (box, [&] (int r) { results.push_back (r); });
    juce::PopupMenu menu;
    menu.addItem (1, "New");
    service.showPopupMenu (menu, {}, [&] (int r) { results.push_back (r); });
    service.chooseFile ({}, [&] (const juce::File& f) { chosen = f; ++filesAnswered; });
    service.showWhiteMessage ("Olvar Sound", "no callback");

    EXPECT_TRUE (results.empty()) << "answers come from the message loop, never inside the call";
    // Five requests were made but the last has no callback, so three numbers and one file are all
    // there is to wait for.
    ASSERT_TRUE (UiTest::pumpUntil ([&] { return results.size() == 3 && filesAnswered == 1; }));
    EXPECT_EQ (results, (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ (chosen, juce::File());
    for (auto* c : shown())
        EXPECT_TRUE (shownBefore.count (c) != 0) << "a window was shown: " << c->getName();

    // Without the white look the white boxes keep the default look.
    ScriptedDialogService fake;
    // The fake is called directly, without an override, and answers at once, so nothing is left
    // waiting in the message loop when the test ends.
    fake.deliverSynchronously = true;
    fake.showWhiteMessage ("Olvar Sound", "PresetSave");
    ASSERT_EQ (fake.requests.size(), 1u);
    EXPECT_EQ (fake.requests[0].box.associatedComponent, nullptr);
}
