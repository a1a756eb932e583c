/*
 * Reports how the Linux build's engine behaves: not Wine's engine, and index members first.
 */
#include "tests/json/engine_facts.h"

namespace brisel {

bool RunningOnWinesScriptEngine() { return false; }
bool IndexMembersEnumerateFirst() { return true; }

}  // namespace brisel
