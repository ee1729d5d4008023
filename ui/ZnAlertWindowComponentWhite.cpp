/*
 * Ties an otherwise empty component to the shared white look for as long as it lives.
 */
#include "ui/ZnAlertWindowComponentWhite.h"

#include "ui/ZnLookAndFeelV2.h"

ZnAlertWindowComponentWhite::ZnAlertWindowComponentWhite()
{
    setLookAndFeel (&ZnLookAndFeelWhite::getDefault());
}

ZnAlertWindowComponentWhite::~ZnAlertWindowComponentWhite()
{
    // Drops the reference; the component does not own the look.
    setLookAndFeel (nullptr);
}

ZnAlertWindowComponentWhite& ZnAlertWindowComponentWhite::getDefault()
{
    static ZnAlertWindowComponentWhite instance;
    return instance;
}
