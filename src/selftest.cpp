/*
 * Defines _selftest, which returns 1 whatever library and settings it is given.
 */
#include "app.h"
#include "selftest.h"

namespace versalume {

int _selftest(Library&, Settings&)
{
    return 1;
}

} // namespace versalume
