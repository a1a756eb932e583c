#pragma once
// Which texts are web addresses that the browser may be handed: the shell would open or run
// anything else on the user's machine, and a host that the browser and this check read
// differently could send the user elsewhere.
#include <string_view>

namespace brisel {

// An absolute http:// or https:// address (the scheme in either letter case) with a host: a
// name, an IPv4 address or a bracketed IPv6 address, with an optional port up to 65535; no
// userinfo, and none of the characters that never stand in such an address: controls, blanks,
// invisible formatting characters, and those that may not stand unescaped in an address
// (" < > \ ^ ` { | }).
[[nodiscard]] bool IsWebAddress(std::u16string_view address);

}  // namespace brisel
