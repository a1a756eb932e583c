#include "app/commands.h"
#include "app/service.h"
#include "values/window_services.h"

namespace brisel {

void OpenSiteCommand() { OpenUrl(ServiceBaseUrl()); }

}  // namespace brisel
