#pragma once
// One version for the resource script and the code.
#define BRISEL_VERSION_MAJOR 1
#define BRISEL_VERSION_MINOR 0
#define BRISEL_VERSION_PATCH 0
#define BRISEL_VERSION_BUILD 0
#define BRISEL_VERSION_TEXT "1.0.0.0"
