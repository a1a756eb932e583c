#pragma once
// The ids of the executable's resources, for the resource script and the code.
#define BRISEL_ICON_ID 1
