#pragma once

class QCoreApplication;

// Qt's own texts in French: standard buttons, file dialogs, context menus, the command-line help
// of the tools. They come from Qt's translations (Debian's qt6-translations-l10n), in Qt's
// translations folder. Returns false when they cannot be loaded; Qt's texts then stay English.
bool installQtFrench(QCoreApplication& application);
