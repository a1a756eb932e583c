#pragma once
// The one QApplication of the process, made on first use by any window-system service.
class QApplication;

namespace brisel::platform {
QApplication& EnsureApplication();
}
