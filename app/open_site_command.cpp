#include "app/commands.h"
#include "app/program_configuration.h"
#include "values/window_services.h"

namespace brisel {

// Silent when no browser starts: the site is only a convenience, and nothing of the user's is lost.
void OpenSiteCommand(const ProgramConfiguration& configuration) { (void)OpenUrl(configuration.serviceBaseUrl); }

}  // namespace brisel
