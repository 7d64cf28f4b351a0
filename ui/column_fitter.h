#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QTableView;

// Sizes a list's columns to their content, heading and widest value, all
// in view: the room left over goes to the stretched column; where there is
// too little, the stretched column gives up room first, down to a few words,
// then the squeezed columns (their delegates keep the end of an elided
// time) down to their headings, then the headings down to their columns'
// widest values, and last the squeezed columns down to a few characters.
// The widest values are told as rows come, so that a live list's new row
// costs its own width alone.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView *table, int stretched, QList<int> squeezed);

    // The list was emptied: only the headings' widths count.
    void restart();
    // A cell's text, shown in column.
    void consider(int column, const QString &text);
    // The columns sized again, after rows came or the list was resized.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *table_;
    QObject *viewport_;
    int stretched_;
    QList<int> squeezed_;
    QList<int> widest_;          // by column, the widest value's width
    QHash<QString, int> widths_; // by a text's shape: its digits as '0'

    int padding_ = 0; // a cell's margins beyond its text
};
