/*
 * Builds the product's configuration from the build-time service address and key pins.
 */
#include "app/program_configuration.h"

#include "service_config.h"

namespace brisel {

ProgramConfiguration ProductConfiguration() {
  return {.serviceBaseUrl = BRISEL_SERVICE_BASE_URL, .serviceKeyPins = BRISEL_SERVICE_KEY_PIN};
}

}  // namespace brisel
