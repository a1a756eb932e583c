#include "platform/linux/qt_application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace brisel::platform {

QApplication& EnsureApplication() {
  static int argc = 1;
  static char name[] = "brisel";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    auto* made = new QApplication(argc, argv);  // lives until the process ends
    // Qt's own texts (a box's buttons, the edit box's menu) in the language of the system's
    // locale, as the Windows build gets them from Windows.
    auto* translator = new QTranslator(made);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(translator);
    }
    return made;
  }();
  return *app;
}

}  // namespace brisel::platform
