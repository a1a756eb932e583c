#include "app/commands.h"
#include "app/program_configuration.h"
#include "values/window_services.h"

namespace brisel {

void OpenSiteCommand(const ProgramConfiguration& configuration) { OpenUrl(configuration.serviceBaseUrl); }

}  // namespace brisel
