#pragma once
// Where the script engine that the suite runs on is known to differ from the Windows script
// control that the program is written for.

namespace brisel {

// Wine's JScript, which writes every number that is not a 32-bit integer through
// VariantChangeType (15 significant digits: 0.3 for 0.1 + 0.2, 1E+21, 1E-07) where the Windows
// script control and the Linux engine write ECMAScript's shortest text that reads back
// (0.30000000000000004, 1e+21, 1e-7).
[[nodiscard]] bool RunningOnWinesScriptEngine();

// The Linux engine (Duktape) enumerates the members whose names are array indexes ("2",
// "10") first, in ascending order, then the others in the order they were made; the Windows
// script control enumerates all of them in the order they were made.
[[nodiscard]] bool IndexMembersEnumerateFirst();

}  // namespace brisel
