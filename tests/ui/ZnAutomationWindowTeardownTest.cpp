// The assignment window never outlives the parameter list it edits: the
// list's owner closes it through a guard declared after the list. Run under
// AddressSanitizer, a window left over would read the freed list when it
// repaints or when its deferred deletion runs.
#include "WidgetTestSupport.h"

#include "parameters/ZnAutomationWindowGuard.h"

namespace
{
/** Owns a list as the processor does, with the guard declared after it. */
struct ListOwner
{
    ParameterListFixture fixture;
    ZnAutomationWindowGuard guard { fixture.list.get() };
};
} // namespace

TEST (ZnAutomationWindowTeardown, OwnerGoingClosesTheWindowOfItsList)
{
    SKIP_WITHOUT_DISPLAY();
    enum class Before { nothing, repaintPending, dismissedByButton, learnDismissed };
    for (const auto step : { Before::nothing, Before::repaintPending, Before::dismissedByButton, Before::learnDismissed })
    {
        SCOPED_TRACE ((int) step);
        auto owner = std::make_unique<ListOwner>();
        ZnAutomationWindowV1::open (owner->fixture.list.get(), M_Pan);
        auto* window = ZnAutomationWindowV1::getOpenWindow();
        ASSERT_NE (window, nullptr);
        UiTest::pumpMessages (30);

        if (step == Before::repaintPending)
            window->repaint();
        if (step == Before::dismissedByButton)
        {
            window->content.table->selectRow (11);
            window->content.buttonClicked (window->content.assignButton.get());   // deletion deferred
        }
        if (step == Before::learnDismissed)
            window->content.buttonClicked (window->content.learnButton.get());

        owner.reset();
        EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow(), nullptr);
        UiTest::pumpMessages (60);   // pending paints and deletions run after the list is gone

        // A new window opens as usual afterwards.
        ListOwner next;
        ZnAutomationWindowV1::open (next.fixture.list.get(), M_Master_Vol);
        EXPECT_NE (ZnAutomationWindowV1::getOpenWindow(), nullptr);
    }
    EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow(), nullptr);
}

TEST (ZnAutomationWindowTeardown, AnotherListGoingLeavesTheWindowOpen)
{
    SKIP_WITHOUT_DISPLAY();
    auto edited = std::make_unique<ListOwner>();
    auto other = std::make_unique<ListOwner>();
    ZnAutomationWindowV1::open (edited->fixture.list.get(), M_Pan);
    ASSERT_NE (ZnAutomationWindowV1::getOpenWindow(), nullptr);

    other.reset();
    UiTest::pumpMessages (30);
    ASSERT_NE (ZnAutomationWindowV1::getOpenWindow(), nullptr);
    EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow()->content.cellText (14, 2), "M-Pan");

    edited.reset();
    EXPECT_EQ (ZnAutomationWindowV1::getOpenWindow(), nullptr);
    UiTest::pumpMessages (30);
}
