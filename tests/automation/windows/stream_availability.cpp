#include "tests/automation/com_test.h"

namespace brisel {

// The Windows build is tested under Wine 8, which creates "Adodb.Stream" but cannot call any
// of its members: the component's type library is not registered there.
bool StreamMembersCallable() { return false; }

}  // namespace brisel
