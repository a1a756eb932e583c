/*
 * Thin forwarders to the window system: each text argument is converted to UTF-16 by ToUtf16String
 * before its platform call, and nothing else is kept.
 */
#include "values/window_services.h"

#include "platform/window_system.h"
#include "values/code_page_conversions.h"
#include "values/texts.h"

namespace brisel {

void ShowMessage(TextView text) {
  // Message and caption take the same conversion, so an empty text reaches the box as an empty
  // string.
  platform::ShowMessageBox(ToUtf16String(text), ToUtf16String(kMessageBoxTitle), platform::BoxIcon::kNone);
}

void ProcessEvents() { platform::ProcessPendingMessages(); }

bool OpenUrl(TextView address) { return platform::ShellOpen(ToUtf16String(address)); }

}  // namespace brisel
