#include "platform/linux/automation/compiled_code.h"

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "platform/linux/automation/duktape_strings.h"

namespace brisel::platform {

namespace {

// Texts larger than this are compiled every time.
constexpr std::size_t kLargestKeptText = 64 * 1024;
// How many texts keep their bytecode, and how many texts seen once are remembered.
constexpr std::size_t kKeptTexts = 4;
constexpr std::size_t kRememberedTexts = 16;

struct KeptProgram {
  std::u16string text;
  std::string bytecode;
};

// One per process; the script control runs on the window system's thread only.
struct CompiledCodeCache {
  std::deque<KeptProgram> kept;  // most recently used first
  std::array<std::size_t, kRememberedTexts> seenOnce{};
  std::size_t nextSeen = 0;

  const KeptProgram* Find(std::u16string_view code) {
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      // Compared as bytes: the texts run to kilobytes and are compared on every new engine.
      if (it->text.size() != code.size() ||
          std::memcmp(it->text.data(), code.data(), code.size() * sizeof(char16_t)) != 0) {
        continue;
      }
      if (it != kept.begin()) {
        KeptProgram program = std::move(*it);
        kept.erase(it);
        kept.push_front(std::move(program));
      }
      return &kept.front();
    }
    return nullptr;
  }

  // True the second time a text is offered: then it is worth keeping.
  bool SeenBefore(std::u16string_view code) {
    const std::size_t hash = std::hash<std::u16string_view>{}(code);
    for (const std::size_t seen : seenOnce) {
      if (seen == hash) return true;
    }
    seenOnce[nextSeen] = hash;
    nextSeen = (nextSeen + 1) % seenOnce.size();
    return false;
  }

  void Keep(std::u16string_view code, std::string bytecode) {
    kept.push_front({std::u16string(code), std::move(bytecode)});
    if (kept.size() > kKeptTexts) kept.pop_back();
  }
};

CompiledCodeCache& Cache() {
  static CompiledCodeCache cache;
  return cache;
}

}  // namespace

bool PushCompiledProgram(duk_context* context, std::u16string_view code) {
  CompiledCodeCache& cache = Cache();
  const bool worthKeeping = code.size() <= kLargestKeptText;
  if (worthKeeping) {
    if (const KeptProgram* program = cache.Find(code)) {
      void* buffer = duk_push_fixed_buffer(context, program->bytecode.size());
      std::memcpy(buffer, program->bytecode.data(), program->bytecode.size());
      duk_load_function(context);
      return true;
    }
  }
  PushUtf16(context, code);
  duk_push_string(context, "code");
  if (duk_pcompile(context, 0) != 0) {
    duk_pop(context);
    return false;
  }
  if (worthKeeping && cache.SeenBefore(code)) {
    duk_dup_top(context);
    duk_dump_function(context);
    duk_size_t size = 0;
    const auto* bytes = static_cast<const char*>(duk_get_buffer(context, -1, &size));
    cache.Keep(code, std::string(bytes, size));
    duk_pop(context);
  }
  return true;
}

}  // namespace brisel::platform
