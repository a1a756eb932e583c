/*
 * StreamMembersCallable always returns true, with no check of any component.
 */
#include "tests/automation/com_test.h"

namespace brisel {

bool StreamMembersCallable() { return true; }

}  // namespace brisel
