#include "parameters/LocalParameters.h"

// The tab player's parameters. Until the tab player exists the values are
// only stored.

void XRDParameterList::doSetTabParameter (int, float)
{
}
