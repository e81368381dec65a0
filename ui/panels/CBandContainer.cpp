#include "CBandContainer.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zorvi {

CBandContainer::CBandContainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bandContainer"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
}

void CBandContainer::AppendBand(QWidget* child, bool newRow) {
    bands_.append({child, newRow});
    if (child->parentWidget() != this) child->setParent(this);
    Relayout();
    child->show();
}

void CBandContainer::RemoveBands(QWidget* child) {
    // The bands behind a deleted one move up, so the same index is looked at again.
    for (qsizetype i = 0; i < bands_.size();) {
        if (bands_[i].child == child)
            bands_.removeAt(i);
        else
            ++i;
    }
    child->hide();
    Relayout();
}

bool CBandContainer::HasBand(const QWidget* child) const {
    for (const Band& b : bands_)
        if (b.child == child) return true;
    return false;
}

QList<QList<QWidget*>> CBandContainer::Rows() const {
    QList<QList<QWidget*>> rows;
    for (const Band& b : bands_) {
        if (rows.isEmpty() || b.newRow) rows.append(QList<QWidget*>());
        rows.last().append(b.child);
    }
    return rows;
}

void CBandContainer::Relayout() {
    // The row layouts are rebuilt; the children stay where they are in the widget tree.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) delete inner;
        }
        delete item;
    }
    for (const QList<QWidget*>& children : Rows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        for (QWidget* child : children) row->addWidget(child);
        row->addStretch(1);
        rows_->addLayout(row);
    }
}

}  // namespace zorvi
