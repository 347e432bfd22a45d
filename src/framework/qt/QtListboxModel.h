// The Qt item model over a Listbox: rows and columns, texts, check states and headings, for the
// table view that shows the list. Painting goes through the list's own PaintCell, so the model
// serves mostly the view's geometry and accessibility; the list's changes arrive bracketed and are
// passed on as Qt's begin/end notifications.
#pragma once

#include <QAbstractTableModel>

#include "framework/ui/Listbox.h"

namespace fw::qt {

class QtListboxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QtListboxModel(Listbox& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void RowsAboutToBeInserted(int first, int count) { beginInsertRows(QModelIndex(), first, first + count - 1); }
    void RowsInserted() { endInsertRows(); }
    void RowsAboutToBeRemoved(int first, int count) { beginRemoveRows(QModelIndex(), first, first + count - 1); }
    void RowsRemoved() { endRemoveRows(); }
    void AboutToReset() { beginResetModel(); }
    void ResetDone() { endResetModel(); }
    void CellsChanged(int firstRow, int lastRow);
    void HeadingsChanged();

private:
    Listbox& list_;
};

}  // namespace fw::qt
