#pragma once
// The three services of the window system that the program calls as plain operations.
#include "values/text.h"

namespace brisel {

// A task-modal box without owner: the text, the caption "信息：", one OK button, no icon.
// Returns when the user closes it.
void ShowMessage(TextView text);

// Lets the window system deliver the messages waiting for this thread, then returns.
void ProcessEvents();

// Hands the text to the shell's "open" verb, shown normally. False when the platform says that
// no browser could be started for it.
bool OpenUrl(TextView address);

}  // namespace brisel
