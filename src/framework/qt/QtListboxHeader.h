// The headings of a list. A heading wider than its column is cut short with an ellipsis, as
// the platform's own lists do, instead of being clipped on both sides of a centred label; when
// the columns end short of the list's edge, the band goes on as an empty heading.
#pragma once

#include <QHeaderView>

namespace fw::qt {

class QtListboxHeader : public QHeaderView {
public:
    explicit QtListboxHeader(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace fw::qt
