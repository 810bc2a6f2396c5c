#pragma once

#include <QLocale>

class QCoreApplication;

namespace ovidat::ui {

// Loads Qt's own translations (file dialogs, standard buttons, context menus of edits) for
// the locale from the Qt installation's translation folder and installs them in the
// application. The translators live as long as the application. True when Qt's base
// translation for the locale was found.
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale = QLocale::system());

}  // namespace ovidat::ui
