// The picture list's contextual menu: the commands on the current picture and on the batch, then
// three lines about the current picture. Built anew at every opening; a choice reaches its
// command by its text.
#include "mainwindow/MW.h"

#include "app/ZuvadResize.h"
#include "dates/ZuvadDate.h"
#include "mainwindow/Pictures.h"
#include "platform/AskAside.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "platform/PathLine.h"
#include "render/Tools.h"

#include <QAction>
#include <QMenu>

namespace {

enum class Shown { Always, SeveralChecked, SomeChanged };

struct MenuCommand {
    const QString* text;
    Shown shown;
    void (*run)(MW&);
};

// In menu order.
const MenuCommand commands[] = {
    {&ZuvadResize::StrCrop, Shown::Always, [](MW&) { Tools::instance().DoBBCatch(); }},
    {&ZuvadResize::StrChangeDates, Shown::Always, [](MW& mw) { mw.ChangesDates(); }},
    {&ZuvadResize::StrSupress, Shown::Always, [](MW& mw) { mw.DeleteThisRow(); }},
    {&ZuvadResize::StrRename, Shown::Always, [](MW& mw) { mw.RenameThisRow(); }},
    {&ZuvadResize::StrRenameAll, Shown::SeveralChecked,
     [](MW& mw) {
         mw.ListPict->SetSelected(mw.LastRow, false);
         mw.RenameAllRows();
     }},
    {&ZuvadResize::StrSelectByName, Shown::Always, [](MW& mw) { mw.SelectByNames(); }},
    {&ZuvadResize::StrSelectModified, Shown::SomeChanged, [](MW& mw) { mw.GetListModified(true); }},
    {&ZuvadResize::StrPrevious, Shown::SeveralChecked, [](MW& mw) { mw.GetPreviousPicture(); }},
    {&ZuvadResize::StrNext, Shown::SeveralChecked, [](MW& mw) { mw.GetNextPicture(); }},
};

// The order in which a chosen text is looked up; the first equal text wins.
const MenuCommand* const dispatchOrder[] = {
    &commands[0], &commands[2], &commands[3], &commands[4], &commands[5],
    &commands[6], &commands[8], &commands[7], &commands[1],
};

// A menu reads "&" as a shortcut mark; a file name shows it as it is.
QString AsMenuText(const QString& text) {
    QString shown = text;
    return shown.replace(u'&', QStringLiteral("&&"));
}

QString CreationDateLine(const QString& path) {
    // Asked aside: on a busy share the file's status waits behind its reads.
    const platform::FolderItem file(path);
    const platform::FolderItem looked =
        platform::AskAside<platform::FolderItem>(file.Name(), [file] { return file.LookedAt(); })
            .value_or(platform::FolderItem());
    const QDateTime created = looked.Exists() ? looked.CreationDate() : QDateTime();
    // A file moved or deleted behind the list has no date to tell.
    if (!created.isValid()) return ZuvadResize::StrCreationDate + "?";
    return ZuvadResize::StrCreationDate + ZuvadDate::GetLongDate(created.date()) +
           ZuvadResize::StrAt + ZuvadDate::LongTime(created);
}

QString SizeLine(const Photographie& record) {
    return ZuvadResize::StrSize + QString::number(record.Width) + "x" +
           QString::number(record.Height) + " (pixels)";
}

} // namespace

bool MW::ListPict_ConstructContextualMenu(QMenu* base, int /*x*/, int /*y*/) {
    if (NbrImages < 1) return true;
    const int checked = NumberOfSelected();
    const bool changed = IfSerieChanged();
    for (const MenuCommand& command : commands) {
        const bool shown = command.shown == Shown::Always ||
                           (command.shown == Shown::SeveralChecked && checked > 1) ||
                           (command.shown == Shown::SomeChanged && changed);
        if (shown) base->addAction(*command.text);
    }

    base->addSeparator();
    const int idx = GetCellTag(LastRow, 0);
    if (idx >= 0 && idx < Dizere::Pictures.size()) {
        // Copied first: the date's question lets the event loop run.
        const Image image = Dizere::Pictures.at(idx);
        base->addAction(AsMenuText(CreationDateLine(image.SrcImageFolder)));
        base->addAction(AsMenuText(SizeLine(image.ImageData)));
    }
    base->addSeparator();
    base->addAction(AsMenuText(platform::ShownName(ListPict->Cell(LastRow, 1))));
    return true;
}

bool MW::ListPict_ContextualMenuAction(QAction* hitItem) {
    if (!hitItem) return true;
    const QString chosen = hitItem->text();
    for (const MenuCommand* command : dispatchOrder) {
        if (QString::compare(chosen, *command->text, Qt::CaseInsensitive) == 0) {
            command->run(*this);
            break;
        }
    }
    return true;
}
