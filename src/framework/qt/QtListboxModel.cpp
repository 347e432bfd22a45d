/*
 * Presents a Listbox to Qt's table view as a flat table. Counts, cell text, check state, bold font
 * and headings are read from the list each time Qt asks, and nothing is cached. CellsChanged and
 * HeadingsChanged clip their ranges to the list's current size before emitting Qt's change
 * signals.
 */
#include "framework/qt/QtListboxModel.h"

#include <QFont>

namespace fw::qt {

QtListboxModel::QtListboxModel(Listbox& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

// A table has no child rows, so any valid parent gives 0; columnCount below follows the same rule.
int QtListboxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.ListCount(); }

int QtListboxModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.ColumnCount(); }

QVariant QtListboxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(list_.Cell(row, column));
    case Qt::CheckStateRole:
        if (list_.EffectiveCellType(row, column) != Listbox::TypeCheckbox) return {};
        // Only check-box cells report a check state, so other cells give Qt no box to show or
        // announce.
        return list_.CellCheck(row, column) ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        if (list_.CellBold(row, column)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant QtListboxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(list_.Heading(section));
}

Qt::ItemFlags QtListboxModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The list handles clicks, checks, edits and drags itself; the view only shows.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (list_.EffectiveCellType(index.row(), index.column()) == Listbox::TypeCheckbox) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void QtListboxModel::CellsChanged(int firstRow, int lastRow) {
    // With no rows or no columns there is no valid index to name, so nothing is emitted.
    if (list_.ListCount() == 0 || list_.ColumnCount() == 0) return;
    // A negative first row means every row: with 10 rows, (-1, x) becomes rows 0 to 9.
    if (firstRow < 0) {
        firstRow = 0;
        lastRow = list_.ListCount() - 1;
    }
    // The last row is clamped to the list: with 10 rows, (8, 20) emits rows 8 to 9, while (12, 20)
    // becomes 12 to 9 and emits nothing.
    lastRow = std::min(lastRow, list_.ListCount() - 1);
    if (firstRow > lastRow) return;
    emit dataChanged(index(firstRow, 0), index(lastRow, list_.ColumnCount() - 1));
}

void QtListboxModel::HeadingsChanged() {
    if (list_.ColumnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, list_.ColumnCount() - 1);
}

}  // namespace fw::qt
