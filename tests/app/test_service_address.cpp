// The program's test build: the same program with the scripted service's address built in, in
// place of app/service.cpp's (the linker then takes no object of the library for it).
#include "app/service.h"

namespace brisel {

Text ServiceBaseUrl() { return BRISEL_TEST_SERVICE_BASE_URL; }

}  // namespace brisel
