// The help command: the help document of the interface language, from the Resources folder or,
// when it cannot be opened there, from the maker's web site.
#include "app/App.h"

#include "app/Boxes.h"
#include "app/ZuvadBasic.h"
#include "platform/Modal.h"
#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

void App::DoHelp() {
    const QString path = platform::ResourcesFolderPath() + "Documentation Mac" + QDir::separator() +
                         ZuvadBasic::HelpFileName;
    const bool opened = QFileInfo(path).isFile() && platform::OpenUrl(QUrl::fromLocalFile(path));
    if (opened) return;
    ZuvadBasic::WarningBox(ZuvadBasic::UnableToOpenFile + ZuvadBasic::HelpFileName + "." + "\n" +
                           ZuvadBasic::LookFileOnTheWeb);
    platform::OpenUrl(QUrl(ZuvadBasic::URLHelpFileName));
}
