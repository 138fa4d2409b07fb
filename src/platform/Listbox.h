// A list of rows in columns, as the framework's list box offers it: columns set by a width text
// ("23,307,0,23", 0 hides a column) and a tab-separated heading line, cells with a text, a text tag
// and a check mark, check-box cells, single selection, sorting by a column's text.
//
// Rows, columns and cells are counted from 0. A read outside the list gives an empty text (false,
// -1); a write outside it is ignored. A sort moves whole rows: texts, tags, check marks and cell
// types travel with them. The sort compares texts without regard to letter case, then with it.
// A cell shows its text on one line as a name is shown (ShownName: a line feed or a tab as its
// mark, a right-to-left piece in its own order); Cell gives and the sort compares it as set.
//
// Events that give the framework an answer carry a last argument `bool& result`, false when the
// event is raised; a handler sets it (connect directly, see Canvas.h). Only the user raises them:
// code that writes cells, checks, selection or order raises none.
//   CellClick: a left- or right-button press on a cell; x, y are relative to the cell. It comes
//     before the list's own handling, so a handler reads the cell's check mark as it was at the
//     click; IsContextualClick() tells a right-button press. With false the list then selects
//     the row and, for a left-button press in a check-box cell, flips the check mark (a press
//     anywhere in the cell); with true it does neither. A contextual click never flips a mark.
//   KeyDown: before the list's own key handling (arrows, page keys, Home and End move the
//     selection; Home and End go to the first and last row); true keeps the key from the list.
//   SortColumn: a click on a heading; true refuses the sort. Otherwise the list sorts by that
//     column, reversing the direction when it was already the sorted column.
//   ConstructContextualMenu: a contextual click; x, y relative to the list. The handler fills base
//     and answers true to show it. ContextualMenuAction then carries the chosen item; its answer
//     only says the item was dealt with.
#pragma once

#include <QTableWidget>

class QMenu;

namespace platform {

class Listbox : public QTableWidget {
    Q_OBJECT
public:
    enum CellKind { TypeDefault = 0, TypeNormal = 1, TypeCheckBox = 2 };
    enum Direction { SortDescending = -1, SortNone = 0, SortAscending = 1 };

    explicit Listbox(QWidget* parent = nullptr);

    // Columns.
    int ColumnCount() const { return columnCount(); }
    void SetColumnCount(int count);
    QString ColumnWidths() const { return m_columnWidths; }
    void SetColumnWidths(const QString& widths);
    // Only the first line counts: the headings, separated by tabs.
    QString InitialValue() const { return m_initialValue; }
    void SetInitialValue(const QString& value);
    // TypeDefault or TypeNormal for text columns, TypeCheckBox for a column of check boxes.
    int ColumnType(int column) const;
    void SetColumnType(int column, int type);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

    // Rows. AddRow appends and returns the new row; InsertRow puts it before the given row (at
    // the end past the last), the rows from there moving down by one.
    int AddRow(const QString& text = QString());
    int AddRow(const QStringList& cells);
    int InsertRow(int row, const QStringList& cells);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const { return rowCount(); }
    int LastIndex() const { return rowCount() - 1; }

    // Selection: the selected row, -1 when none. Selecting a row also makes it the row from which
    // the arrow keys go on.
    int ListIndex() const;
    void SetListIndex(int row);
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    // The first visible row.
    // True while the CellClick of a right-button press is raised.
    bool IsContextualClick() const { return m_contextual; }
    int ScrollPosition() const;
    void SetScrollPosition(int row);

    // Cells.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QString CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QString& tag);
    // The check mark is kept for every cell; only check-box cells show it.
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);
    // TypeDefault follows the column's type.
    int CellType(int row, int column) const;
    void SetCellType(int row, int column, int type);

    // Sorting: the sorted column (-1 none) and each column's direction (ascending at first).
    int HeadingIndex() const { return m_headingIndex; }
    void SetHeadingIndex(int column);
    int ColumnSortDirection(int column) const;
    void SetColumnSortDirection(int column, int direction);
    // Sorts the rows by the heading column in its direction; no heading column, no sort.
    void Sort();
    // True when text a comes before text b in an ascending sort.
    static bool SortsBefore(const QString& a, const QString& b);

signals:
    void CellClick(int row, int column, int x, int y, bool& result);
    void KeyDown(const QString& key, bool& result);
    void SortColumn(int column, bool& result);
    void ConstructContextualMenu(QMenu* base, int x, int y, bool& result);
    void ContextualMenuAction(QAction* hitItem, bool& result);
    void Change();

public:
    // Typing letters does not jump to a matching row.
    void keyboardSearch(const QString& search) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTableWidgetItem* cellItem(int row, int column) const;
    QTableWidgetItem* ensureItem(int row, int column);
    void applyColumns();
    void headingClicked(int column);
    void showSortIndicator();
    // Runs one user event; the outermost raises Change when the selected row is not the same.
    template <class Handling> void asGesture(Handling handling);

    QString m_columnWidths;
    QString m_initialValue;
    QList<int> m_columnTypes;
    QList<int> m_sortDirections;
    int m_headingIndex = -1;
    bool m_contextual = false;
    int m_gestureDepth = 0;
    int m_rowBeforeGesture = -1;
};

} // namespace platform
