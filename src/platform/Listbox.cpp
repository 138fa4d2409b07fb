/*
 * A single-selection list on QTableWidget whose cells are ListItems that keep a text, a tag, a
 * check mark and their own kind in item roles. A cell shows a box when its own kind is
 * TypeCheckBox, or when its own kind is TypeDefault and its column's is; the item view never flips
 * it, only a left click handled here does. Rows are sorted once, at Sort() or at a heading click
 * that SortColumn does not refuse. Mouse, key and timer handling runs in asGesture, which emits
 * Change once per outermost event when the first selected row differs afterwards.
 */
#include "platform/Listbox.h"

#include "platform/KeyString.h"
#include "platform/PathLine.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>

namespace platform {
namespace {

// Roles start at Qt::UserRole so they never collide with Qt's own; TagRole holds the text
// SetCellTag gives.
enum Role {
    TagRole = Qt::UserRole,
    CheckRole,       // the check mark, kept whatever the cell shows
    TypeRole,        // the cell's own kind
    ColumnCheckRole, // the column is a check-box column
};

// The base data() is called by name, bypassing ListItem's override. An own TypeCheckBox shows a
// box, an own TypeDefault defers to the column flag, and any other own kind shows none.
bool showsCheck(const QTableWidgetItem& item) {
    const int own = item.QTableWidgetItem::data(TypeRole).toInt();
    return own == Listbox::TypeCheckBox ||
           (own == Listbox::TypeDefault && item.QTableWidgetItem::data(ColumnCheckRole).toBool());
}

// A cell: the check box shows only in check-box cells, and the user never flips it through the
// item view (no ItemIsUserCheckable), so the list alone decides when a click flips it.
class ListItem : public QTableWidgetItem {
public:
    // The flags leave out editable and user-checkable.
    ListItem() : QTableWidgetItem(UserType) { setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled); }

    // QTableWidget clones the prototype when it makes an item itself, so such items are ListItems
    // too, with their roles.
    QTableWidgetItem* clone() const override { return new ListItem(*this); }

    // Shown on one line as a name is; read (Cell) and sorted as it was set.
    QVariant data(int role) const override {
        // A text never set stays invalid; EditRole is untouched, so Cell and sorting see the text
        // as it was set.
        if (role == Qt::DisplayRole) {
            const QVariant text = QTableWidgetItem::data(role);
            return text.isValid() ? QVariant(ShownName(text.toString())) : text;
        }
        if (role != Qt::CheckStateRole) return QTableWidgetItem::data(role);
        // With no value for CheckStateRole the delegate draws no box at all.
        if (!showsCheck(*this)) return {};
        // The state comes from CheckRole, so a mark set while no box shows reappears when the
        // cell's kind shows one.
        return int(QTableWidgetItem::data(CheckRole).toBool() ? Qt::Checked : Qt::Unchecked);
    }

    // sortItems compares items with operator<, so rows are ordered by SortsBefore on the set text
    // of the sort column.
    bool operator<(const QTableWidgetItem& other) const override {
        return Listbox::SortsBefore(data(Qt::EditRole).toString(),
                                    other.data(Qt::EditRole).toString());
    }
};

} // namespace

Listbox::Listbox(QWidget* parent) : QTableWidget(parent) {
    // The list owns the prototype from here on.
    setItemPrototype(new ListItem);
    // Read-only, one row at a time, scrolled by whole rows, with no horizontal scroll bar and no
    // Tab between cells.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    // Rows have no heading and a fixed height, the default one, which may go down to one pixel.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* heading = horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setMinimumSectionSize(1); // a 23-pixel check column stays 23 pixels
    heading->setStretchLastSection(false);
    // sortingEnabled stays at its default, off, so a heading click sorts only through
    // headingClicked.
    heading->setSectionsClickable(true);
    heading->setHighlightSections(false);
    connect(heading, &QHeaderView::sectionClicked, this, &Listbox::headingClicked);
    // The list starts with one column of 20-pixel rows.
    SetDefaultRowHeight(20);
    SetColumnCount(1);
}

// Columns

void Listbox::SetColumnCount(int count) {
    // A negative count gives no columns.
    count = std::max(0, count);
    const int before = columnCount();
    setColumnCount(count);
    // New columns get TypeDefault and SortAscending; a shrink drops the trailing entries.
    m_columnTypes.resize(count, TypeDefault);
    m_sortDirections.resize(count, SortAscending);
    // Only the new columns of existing rows need cells: two rows going from 1 to 3 columns get
    // cells at columns 1 and 2 of each row.
    for (int row = 0; row < rowCount(); ++row)
        for (int column = before; column < count; ++column)
            ensureItem(row, column);
    // A sort column that no longer exists is dropped.
    if (m_headingIndex >= count) m_headingIndex = -1;
    applyColumns();
    showSortIndicator();
}

void Listbox::SetColumnWidths(const QString& widths) {
    m_columnWidths = widths;
    applyColumns();
}

void Listbox::SetInitialValue(const QString& value) {
    m_initialValue = value;
    applyColumns();
}

void Listbox::applyColumns() {
    // One width per column, comma-separated: "120,0,23" shows column 0 at 120 pixels, hides column
    // 1 and gives column 2 23 pixels; a missing, negative or non-numeric entry leaves its column
    // as it was.
    const QStringList widths = m_columnWidths.split(',');
    // Headings come from the first line of the initial value, split on tabs: "Name\tSize\r\nrest"
    // gives "Name" and "Size", and a column past the last tab gets an empty heading.
    const QString headingLine = m_initialValue.section(QRegularExpression("[\r\n]"), 0, 0);
    const QStringList headings = headingLine.split('\t');
    for (int column = 0; column < columnCount(); ++column) {
        bool ok = false;
        const int width = widths.value(column).trimmed().toInt(&ok);
        if (ok && width >= 0) {
            setColumnHidden(column, width == 0);
            if (width > 0) setColumnWidth(column, width);
        }
        // setHorizontalHeaderItem deletes the heading item it replaces.
        setHorizontalHeaderItem(column, new QTableWidgetItem(headings.value(column)));
    }
}

int Listbox::ColumnType(int column) const {
    // A column out of range reads as TypeDefault.
    return m_columnTypes.value(column, TypeDefault);
}

void Listbox::SetColumnType(int column, int type) {
    // Existing cells get the column flag that showsCheck reads; cells made later take it in
    // ensureItem.
    if (column < 0 || column >= columnCount()) return;
    m_columnTypes[column] = type;
    for (int row = 0; row < rowCount(); ++row)
        ensureItem(row, column)->setData(ColumnCheckRole, type == TypeCheckBox);
}

int Listbox::DefaultRowHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void Listbox::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
}

// Rows

int Listbox::AddRow(const QString& text) {
    return AddRow(QStringList{text});
}

int Listbox::AddRow(const QStringList& cells) {
    return InsertRow(rowCount(), cells);
}

int Listbox::InsertRow(int row, const QStringList& cells) {
    // A row past the end goes at the end and a negative one at the top; missing strings leave
    // cells empty and extra ones are dropped.
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    for (int column = 0; column < columnCount(); ++column)
        ensureItem(row, column)->setText(cells.value(column));
    return row;
}

void Listbox::RemoveRow(int row) {
    if (row >= 0 && row < rowCount()) removeRow(row);
}

void Listbox::DeleteAllRows() {
    setRowCount(0);
}

// Selection

int Listbox::ListIndex() const {
    // The top of the topmost selection range, or -1 with nothing selected; under single selection
    // that is the selected row.
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (first < 0 || range.top() < first) first = range.top();
    return first;
}

void Listbox::SetListIndex(int row) {
    // Any row out of range, -1 included, clears the selection.
    if (row < 0 || row >= rowCount())
        clearSelection();
    else
        SetSelected(row, true);
}

bool Listbox::Selected(int row) const {
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void Listbox::SetSelected(int row, bool selected) {
    if (row < 0 || row >= rowCount()) return;
    // Column 0 is enough, since the Rows flag takes the whole row.
    const QModelIndex index = model()->index(row, 0);
    if (!selected) {
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return;
    }
    // Selecting by code leaves the scroll position alone.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    setAutoScroll(scrolls);
}

int Listbox::ScrollPosition() const {
    // With ScrollPerItem the scroll bar's value is the index of the top row.
    return verticalScrollBar()->value();
}

void Listbox::SetScrollPosition(int row) {
    updateGeometries(); // the scroll range must know the rows just added
    verticalScrollBar()->setValue(row);
}

// Cells

QTableWidgetItem* Listbox::cellItem(int row, int column) const {
    // nullptr for a cell outside the table or one never made.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return item(row, column);
}

QTableWidgetItem* Listbox::ensureItem(int row, int column) {
    // A missing in-range cell is made with its column's check flag, so the setters below work on
    // any in-range cell; out of range, they do nothing.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    if (QTableWidgetItem* existing = item(row, column)) return existing;
    auto* created = new ListItem;
    created->setData(ColumnCheckRole, ColumnType(column) == TypeCheckBox);
    setItem(row, column, created);
    return created;
}

QString Listbox::Cell(int row, int column) const {
    const QTableWidgetItem* cell = cellItem(row, column);
    // EditRole gives the text as set, not its display form.
    return cell ? cell->data(Qt::EditRole).toString() : QString();
}

void Listbox::SetCell(int row, int column, const QString& text) {
    if (QTableWidgetItem* cell = ensureItem(row, column)) cell->setText(text);
}

QString Listbox::CellTag(int row, int column) const {
    const QTableWidgetItem* cell = cellItem(row, column);
    return cell ? cell->data(TagRole).toString() : QString();
}

void Listbox::SetCellTag(int row, int column, const QString& tag) {
    if (QTableWidgetItem* cell = ensureItem(row, column)) cell->setData(TagRole, tag);
}

bool Listbox::CellCheck(int row, int column) const {
    const QTableWidgetItem* cell = cellItem(row, column);
    // The mark is read even where no box shows.
    return cell && cell->data(CheckRole).toBool();
}

void Listbox::SetCellCheck(int row, int column, bool checked) {
    if (QTableWidgetItem* cell = ensureItem(row, column)) cell->setData(CheckRole, checked);
}

int Listbox::CellType(int row, int column) const {
    const QTableWidgetItem* cell = cellItem(row, column);
    return cell ? cell->data(TypeRole).toInt() : TypeDefault;
}

void Listbox::SetCellType(int row, int column, int type) {
    if (QTableWidgetItem* cell = ensureItem(row, column)) cell->setData(TypeRole, type);
}

// Sorting

bool Listbox::SortsBefore(const QString& a, const QString& b) {
    // Case is folded first and counts only to break ties: "apple" sorts before "Banana", and of
    // "a" and "A", "A" comes first.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

void Listbox::SetHeadingIndex(int column) {
    // A column out of range means no sort column.
    m_headingIndex = column >= 0 && column < columnCount() ? column : -1;
    showSortIndicator();
}

int Listbox::ColumnSortDirection(int column) const {
    return m_sortDirections.value(column, SortNone);
}

void Listbox::SetColumnSortDirection(int column, int direction) {
    if (column < 0 || column >= columnCount()) return;
    // Any direction is clamped to -1..1, so 5 is stored as 1.
    m_sortDirections[column] = std::clamp(direction, -1, 1);
    showSortIndicator();
}

void Listbox::Sort() {
    // Sorting needs a sort column whose direction is not SortNone.
    if (m_headingIndex < 0) return;
    const int direction = ColumnSortDirection(m_headingIndex);
    if (direction == SortNone) return;
    sortItems(m_headingIndex,
              direction == SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void Listbox::headingClicked(int column) {
    // A handler sets refused to keep the order and the sort column. Clicking the current sort
    // column sets it descending when it was ascending and ascending otherwise; clicking another
    // column keeps that column's stored direction, and if that is SortNone the column becomes the
    // sort column but nothing is reordered.
    bool refused = false;
    emit SortColumn(column, refused);
    if (!refused && column >= 0 && column < columnCount()) {
        if (column == m_headingIndex)
            m_sortDirections[column] =
                ColumnSortDirection(column) == SortAscending ? SortDescending : SortAscending;
        m_headingIndex = column;
        Sort();
    }
    showSortIndicator();
}

// The heading flips its own indicator at a click; it must show the list's sort, refused or not.
void Listbox::showSortIndicator() {
    QHeaderView* heading = horizontalHeader();
    const int direction = ColumnSortDirection(m_headingIndex);
    heading->setSortIndicatorShown(m_headingIndex >= 0 && direction != SortNone);
    // With no sort column the indicator is only hidden.
    if (m_headingIndex >= 0)
        heading->setSortIndicator(m_headingIndex, direction == SortDescending ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder);
}

// User events

template <class Handling> void Listbox::asGesture(Handling handling) {
    // A nested event, as a double click calling mousePressEvent, shares the depth count, so the
    // row is taken at the outermost start and Change fires at most once, at the outermost end,
    // only when the first selected row differs: a click on the row already selected emits nothing.
    if (m_gestureDepth++ == 0) m_rowBeforeGesture = ListIndex();
    handling();
    if (--m_gestureDepth == 0 && ListIndex() != m_rowBeforeGesture) emit Change();
}

void Listbox::mousePressEvent(QMouseEvent* event) {
    asGesture([&] {
        const QPoint pos = event->position().toPoint();
        const QModelIndex index = indexAt(pos);
        // A contextual click is a click like any other: its row becomes the one the menu acts
        // on. It only never flips a check mark.
        const bool left = event->button() == Qt::LeftButton;
        const bool click = left || event->button() == Qt::RightButton;
        if (!click || !index.isValid()) {
            QTableWidget::mousePressEvent(event);
            return;
        }
        const int row = index.row();
        const int column = index.column();
        const QRect cell = visualRect(index);
        bool result = false;
        // m_contextual is true only while CellClick runs, so its handlers can tell a right press
        // from a left one.
        m_contextual = !left;
        // The position is relative to the cell's top-left corner: a press at (105, 48) in a cell
        // at (100, 40) gives 5 and 8.
        emit CellClick(row, column, pos.x() - cell.x(), pos.y() - cell.y(), result);
        m_contextual = false;
        // A handler that sets result takes the press over: no selection change and no flip.
        if (result) {
            event->accept();
            return;
        }
        QTableWidget::mousePressEvent(event);
        // The handler may have rebuilt the rows; the flip goes to the cell now at that place.
        if (const QTableWidgetItem* clicked = cellItem(row, column);
            left && clicked && showsCheck(*clicked))
            SetCellCheck(row, column, !CellCheck(row, column));
    });
}

// Each click of a double click is a click of its own.
void Listbox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on a check box thus flips its mark twice, leaving it as it was.
    mousePressEvent(event);
}

void Listbox::mouseMoveEvent(QMouseEvent* event) {
    asGesture([&] { QTableWidget::mouseMoveEvent(event); });
}

void Listbox::mouseReleaseEvent(QMouseEvent* event) {
    asGesture([&] { QTableWidget::mouseReleaseEvent(event); });
}

void Listbox::keyPressEvent(QKeyEvent* event) {
    asGesture([&] {
        // A key with neither a character nor a code skips KeyDown and goes straight to the table.
        const QString key = KeyString(*event);
        if (!key.isEmpty()) {
            bool result = false;
            emit KeyDown(key, result);
            if (result) {
                event->accept();
                return;
            }
        }
        QTableWidget::keyPressEvent(event);
    });
}

// A list of rows, not a sheet: Home and End go to the first and last row, not across columns.
QModelIndex Listbox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableWidget::moveCursor(action, modifiers);
}

// The view's timers scroll it while a drag goes on past its edge.
void Listbox::timerEvent(QTimerEvent* event) {
    // A drag that scrolls the selection onto another row thus emits Change as well.
    asGesture([&] { QTableWidget::timerEvent(event); });
}

// Typed letters never jump to a matching row; KeyDown handlers get them instead.
void Listbox::keyboardSearch(const QString&) {}

void Listbox::contextMenuEvent(QContextMenuEvent* event) {
    // A mouse request comes through the viewport, a keyboard one to the list itself.
    const QPoint pos = event->reason() == QContextMenuEvent::Mouse
                           ? viewport()->mapTo(this, event->pos())
                           : event->pos();
    // The menu lives only for this call, and the position sent is in the list's own coordinates.
    QMenu base(this);
    bool show = false;
    emit ConstructContextualMenu(&base, pos.x(), pos.y(), show);
    // A handler must set show and add at least one action for the menu to appear; exec waits until
    // the user picks or dismisses, and a dismissed menu emits nothing.
    if (show && !base.isEmpty()) {
        if (QAction* hit = base.exec(event->globalPos())) {
            bool handled = false;
            emit ContextualMenuAction(hit, handled);
        }
    }
    // The event is accepted whether or not a menu showed, so it never reaches the parent.
    event->accept();
}

} // namespace platform
