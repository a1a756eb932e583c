#pragma once
// Binding a system function by name, for functions that not every Windows has (or a DLL that the
// executable must not import): the program still starts where one is missing, and its caller
// falls back.
#include <windows.h>

namespace brisel::platform {

// Points `target` at the function `name` of `module`; null (and false) when it is missing.
template <class Fn>
bool BindSystemFunction(HMODULE module, const char* name, Fn& target) {
  target = module != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  return target != nullptr;
}

}  // namespace brisel::platform
