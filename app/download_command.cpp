#include "app/commands.h"
#include "app/main_window.h"

namespace brisel {

// The download itself arrives with the web request routine and the JSON object; until then
// the button is present and enabled and its click does nothing.
void DownloadCommand(MainWindow& /*window*/) {}

}  // namespace brisel
