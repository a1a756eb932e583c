#include "platform/linux/qt_application.h"

#include <QApplication>

namespace brisel::platform {

QApplication& EnsureApplication() {
  static int argc = 1;
  static char name[] = "brisel";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    return new QApplication(argc, argv);  // lives until the process ends
  }();
  return *app;
}

}  // namespace brisel::platform
