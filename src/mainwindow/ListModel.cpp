// The picture list: one row per record of Dizere::Pictures. A row names its picture by the index
// text in the tag of its first cell; a record names its row in Tag. Every reader of the current
// picture goes through GetCellTag.
//
// Rebuilding and sorting never yield to the event loop halfway: anything that runs between two
// events (the save run's next row, a timer, a click) finds every row with its tag.
#include "mainwindow/MW.h"

#include "app/MainMenuBar.h"
#include "app/SharedFunctions.h"
#include "mainwindow/Pictures.h"
#include "platform/Format.h"
#include "platform/HeldInput.h"
#include "platform/Listbox.h"
#include "platform/System.h"

#include <QAction>
#include <QKeyEvent>

#include <algorithm>

using platform::Listbox;

namespace {

constexpr int CheckColumn = 0;
constexpr int NameColumn = 1;
constexpr int MarkColumn = 3;

QString orientationMark(const Photographie& record) {
    return record.OriginalRwSh > 1.0 ? QStringLiteral("L") : QStringLiteral("P");
}

// After the rows have moved: each record learns its new row, each row shows its record's check
// and mark, and the picture currentIndex (-1: none) is selected again and made current.
void retagRows(MW& mw, int currentIndex) {
    Listbox* list = mw.ListPict;
    for (int r = 0; r < mw.NbrImages && r < list->ListCount(); ++r) {
        list->SetSelected(r, false);
        const int i = mw.GetCellTag(r, CheckColumn);
        if (i < 0 || i >= Dizere::Pictures.size()) continue;
        if (i == currentIndex) {
            list->SetSelected(r, true);
            mw.LastRow = r;
        }
        Photographie& record = Dizere::Pictures[i].ImageData;
        list->SetCellCheck(r, CheckColumn, record.Selected);
        record.Tag = r;
        list->SetCell(r, MarkColumn, orientationMark(record));
    }
}

// A new record at index, shown in row: checked, with no transform, no crop and no user-placed
// crop rectangle. The file is one a read has just opened: nothing more is asked of the disk.
void fillNewPicture(MW& mw, int row, int index, const platform::FolderItem& file,
                    const QSize& pictureSize) {
    Image& image = Dizere::Pictures[index];
    image.SrcImageFolder = file.NativePath();
    Photographie& record = image.ImageData;
    record.OriginalName = ZuvadBasic::SetStrTE(file.Name());
    record.NewName = record.OriginalName;
    record.Selected = true;
    record.OriginalRwSh = double(pictureSize.width()) / double(pictureSize.height());
    record.Width = pictureSize.width();
    record.Height = pictureSize.height();
    record.Tag = row;

    Listbox* list = mw.ListPict;
    list->SetCell(row, NameColumn, record.NewName);
    list->SetCellTag(row, CheckColumn, QString::number(index));
    list->SetCellType(row, CheckColumn, Listbox::TypeCheckBox);
    list->SetCellCheck(row, CheckColumn, record.Selected);

    mw.ResetWithMaxCanvasSize(row);
}

} // namespace

int MW::AddPictureToList(const platform::FolderItem& file, const QSize& pictureSize, int& index) {
    Dizere::Pictures.append(Image());
    NbrImages = int(Dizere::Pictures.size());
    index = NbrImages - 1;
    const int row = ListPict->AddRow(QStringLiteral(" "));
    fillNewPicture(*this, row, index, file, pictureSize);
    return row;
}

int MW::InsertPictureInList(int position, const platform::FolderItem& file,
                            const QSize& pictureSize) {
    position = std::clamp(position, 0, NbrImages);
    Dizere::Pictures.insert(position, Image());
    NbrImages = int(Dizere::Pictures.size());
    ListPict->InsertRow(position, {QStringLiteral(" ")});
    for (int r = position + 1; r < NbrImages; ++r) {
        Dizere::Pictures[r].ImageData.Tag = r;
        ListPict->SetCellTag(r, CheckColumn, QString::number(r));
    }
    fillNewPicture(*this, position, position, file, pictureSize);
    return position;
}

int MW::JoinPictureInList(const platform::FolderItem& file, const QSize& pictureSize) {
    const QString name = ZuvadBasic::SetStrTE(file.Name());
    const int rows = ListPict->ListCount();
    const int current =
        NbrImages > 0 && LastRow >= 0 && LastRow < rows ? GetCellTag(LastRow, CheckColumn) : -1;
    const int keep = LastRow - ListPict->ScrollPosition();
    // The record where a read puts it, so that every walk over the records follows the list.
    const int index =
        int(std::partition_point(Dizere::Pictures.cbegin(), Dizere::Pictures.cend(),
                                 [&name](const Image& p) {
                                     return Listbox::SortsBefore(p.ImageData.NewName, name);
                                 }) -
            Dizere::Pictures.cbegin());
    // The row where the list's sort puts it, whichever way the list is sorted now.
    const bool descending = ListPict->HeadingIndex() == NameColumn &&
                            ListPict->ColumnSortDirection(NameColumn) == Listbox::SortDescending;
    int row = 0;
    while (row < rows) {
        const QString shown = ListPict->Cell(row, NameColumn);
        if (!(descending ? Listbox::SortsBefore(name, shown) : Listbox::SortsBefore(shown, name)))
            break;
        ++row;
    }
    for (int r = 0; r < rows; ++r)
        if (const int i = GetCellTag(r, CheckColumn); i >= index)
            ListPict->SetCellTag(r, CheckColumn, QString::number(i + 1));
    // The canvas's sizes belong to the picture shown, not to the one that joins.
    const int shownWidth = w;
    const int shownHeight = h;
    Dizere::Pictures.insert(index, Image());
    NbrImages = int(Dizere::Pictures.size());
    // Checked as the read's pictures are, unless the user chose the batch since: a save or a
    // print would then take a picture the user did not pick.
    const bool checked = !ChecksChosen;
    if (WasSelectedPict.size() + 1 == size_t(NbrImages))
        WasSelectedPict.insert(WasSelectedPict.begin() + index, checked);
    ListPict->InsertRow(row, {QStringLiteral(" ")});
    fillNewPicture(*this, row, index, file, pictureSize);
    Dizere::Pictures[index].ImageData.Selected = checked;
    ListPict->SetCellCheck(row, CheckColumn, checked);
    w = shownWidth;
    h = shownHeight;
    RecordInsertedAt(index);
    retagRows(*this, current < 0 ? -1 : current >= index ? current + 1 : current);
    if (current >= 0) ListPict->SetScrollPosition(std::max(0, LastRow - keep));
    return row;
}

void MW::SortList() {
    BuildPictList();

    int currentIndex = -1;
    for (int r = 0; r < NbrImages; ++r) {
        if (ListPict->Selected(r)) {
            currentIndex = GetCellTag(r, CheckColumn);
            ListPict->SetSelected(r, false);
            break;
        }
    }

    ListPict->SetHeadingIndex(NameColumn);
    ListPict->SetColumnSortDirection(NameColumn, Listbox::SortAscending);
    ListPict->Sort();
    retagRows(*this, currentIndex);
}

void MW::BuildPictList() {
    ListPict->DeleteAllRows();
    for (int n = 0; n < NbrImages; ++n) {
        ListPict->AddRow(QStringLiteral(" "));
        ListPict->SetCellType(n, CheckColumn, Listbox::TypeCheckBox);
    }
    for (int i = 0; i < NbrImages && i < Dizere::Pictures.size(); ++i) {
        const Photographie& record = Dizere::Pictures[i].ImageData;
        const int r = record.Tag;
        ListPict->SetSelected(r, r == LastRow);
        ListPict->SetCellTag(r, CheckColumn, QString::number(i));
        ListPict->SetCell(r, NameColumn, ZuvadBasic::SetStrTE(record.NewName));
        ListPict->SetCellCheck(r, CheckColumn, record.Selected);
        ListPict->SetCell(r, MarkColumn, orientationMark(record));
    }
}

void MW::RestoreListPict() {
    if (NbrImages > 0 && ListPict->ListCount() == 0) BuildPictList();
}

int MW::GetCellTag(int row, int column) {
    RestoreListPict();
    // A row without a number in its tag, or no such row, reads as picture 0.
    return platform::ToInt32(platform::CDbl(ListPict->CellTag(row, column)));
}

int MW::SearchIndex(int pictureIndex) const {
    for (int r = 0; r < ListPict->ListCount(); ++r) {
        if (platform::CDbl(ListPict->CellTag(r, CheckColumn)) == double(pictureIndex)) return r;
        platform::Yield();
    }
    return 0;
}

bool MW::ListPict_SortColumn(int column) {
    if (column != NameColumn) return true;
    // The list's own sort would leave the records' rows and LastRow behind, so the sort is done
    // here, in the direction the list would take, and the list is told not to sort again.
    const int currentIndex = NbrImages > 0 ? GetCellTag(LastRow, CheckColumn) : -1;
    const bool reverse = ListPict->HeadingIndex() == NameColumn &&
                         ListPict->ColumnSortDirection(NameColumn) == Listbox::SortAscending;
    ListPict->SetHeadingIndex(NameColumn);
    ListPict->SetColumnSortDirection(NameColumn,
                                     reverse ? Listbox::SortDescending : Listbox::SortAscending);
    ListPict->Sort();
    retagRows(*this, currentIndex);
    return true;
}

namespace {

std::vector<int> RowsByRecord(MW& mw) {
    std::vector<int> rows;
    for (int r = 0; r < mw.ListPict->ListCount(); ++r)
        rows.push_back(mw.GetCellTag(r, CheckColumn));
    return rows;
}

QStringList RowsByFile(MW& mw) {
    QStringList files;
    for (const int record : RowsByRecord(mw))
        files << (record >= 0 && record < Dizere::Pictures.size()
                      ? Dizere::Pictures.at(record).SrcImageFolder
                      : QString());
    return files;
}

int CurrentRow(const MW& mw) {
    return mw.NbrImages > 0 ? mw.LastRow : -1;
}

// A quit aims at no row.
bool Quits(QWindow*, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const QAction* quit = FileQuit();
    return quit && !quit->shortcut().isEmpty() &&
           quit->shortcut() == QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination());
}

} // namespace

MW::RowsHeldInputAimedAt::RowsHeldInputAimedAt(MW& mw, Moved moved)
    : m_mw(mw), m_moved(moved), m_rows(RowsByRecord(mw)), m_files(RowsByFile(mw)),
      m_current(CurrentRow(mw)) {}

MW::RowsHeldInputAimedAt::~RowsHeldInputAimedAt() {
    if (!platform::HeldInputPending()) return;
    const bool moved = m_moved == Moved::Records
                           ? RowsByRecord(m_mw) != m_rows
                           : RowsByFile(m_mw) != m_files || CurrentRow(m_mw) != m_current;
    if (moved) platform::OrderChanged(m_mw.ListPict, Quits);
}
