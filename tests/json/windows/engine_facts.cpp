/*
 * Windows answers to the engine questions the JSON tests ask, read from the running system.
 */
#include "tests/json/engine_facts.h"

#include <windows.h>

namespace brisel {

bool RunningOnWinesScriptEngine() {
  // Wine's ntdll exports wine_get_version and Windows' own does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool IndexMembersEnumerateFirst() { return false; }

}  // namespace brisel
