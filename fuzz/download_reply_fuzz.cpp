// The download command's reading of the service's reply, on arbitrary replies. Whatever the
// reply holds, the command either shows a message or hands the browser an absolute http or
// https address with a host and without a character that could break out of it.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/download_command.h"
#include "fuzz/fuzz_check.h"
#include "platform/ascii.h"
#include "values/text.h"

namespace {

// An address fit for the browser: the scheme, a host, and no control character, blank, quote
// or other character that may not stand unescaped in an address.
bool FitForBrowser(std::string_view address) {
  // The scheme's letter case does not count.
  using brisel::platform::EqualsIgnoringAsciiCase;
  const std::string_view scheme = address.substr(0, address.find("://"));
  if (!EqualsIgnoringAsciiCase<char>(scheme, "http") && !EqualsIgnoringAsciiCase<char>(scheme, "https")) return false;
  const std::string_view rest = address.substr(scheme.size() + 3);
  if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
  // By GBK character: the second byte of a double-byte character ("\xF8{") is no ASCII character.
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto b = static_cast<unsigned char>(address[i]);
    if (b >= 0x81 && b <= 0xFE && i + 1 < address.size()) {
      ++i;
      continue;
    }
    if (b <= 0x20 || b == 0x7F || std::string_view("\"<>\\^`{|}").find(address[i]) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brisel;
  using namespace brisel::fuzz;
  const Text reply(std::string_view(reinterpret_cast<const char*>(data), size));
  const Text address = WebAddressFromJson(reply);
  FUZZ_CHECK(address.IsEmpty() || FitForBrowser(address.View()), Shown(reply.View()) + " gave " + Shown(address.View()));

  // Read parses each reply into a fresh engine, so one run serves every input.
  static DownloadRun run;
  const DownloadOutcome outcome = run.Read(reply);
  if (outcome.kind == DownloadOutcome::kOpenAddress) {
    FUZZ_CHECK(FitForBrowser(outcome.text.View()), Shown(reply.View()) + " opens " + Shown(outcome.text.View()));
  } else {
    FUZZ_CHECK(outcome.kind == DownloadOutcome::kShowMessage, Shown(reply.View()));
  }
  return 0;
}
