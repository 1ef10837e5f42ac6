#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>

namespace vorlind {

// Qt counts rows and scroll positions in int; a list longer than that counts as far as int
// reaches.
inline int clampToInt(std::size_t n) {
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

// A list box of text rows of one height, scrolled a whole row at a time, as the list boxes of
// the classic Windows controls are. It paints the rows in view straight from its owner and keeps
// no copy of them and no layout, so showing new rows costs the same at the 100,000th row as at
// the tenth. An item view lays out every row again after each insert, which during a run costs
// more than the files it shows.
class LinesView : public QAbstractScrollArea {
public:
    using RowText = std::function<QString(std::size_t row)>;
    static constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

    LinesView(RowText rowText, QWidget* parent);

    // The owner's rows changed in number. Rows from 0 to this count must stay readable through
    // the RowText until the next call.
    void setRowCount(std::size_t rows);
    std::size_t rowCount() const { return rows_; }
    QString rowText(std::size_t row) const { return rowText_(row); }

    std::size_t currentRow() const { return current_; }
    // Highlights a row and scrolls it into view.
    void setCurrentRow(std::size_t row);
    void scrollToRow(std::size_t row);
    // Where a row stands in the viewport; empty while it is scrolled out of view.
    QRect rowRect(std::size_t row) const;
    // The row at a point of the viewport, or kNoRow.
    std::size_t rowAt(QPoint at) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void keepBottomFrame();
    int rowHeight() const;
    std::size_t topRow() const;
    // Rows that fit whole in the viewport, at least one.
    std::size_t fullRows() const;
    void updateScrollBar();
    void updateRow(std::size_t row);
    // Tells screen readers that the highlight moved.
    void tellScreenReaders();

    RowText rowText_;
    std::size_t rows_ = 0;
    std::size_t current_ = kNoRow;
};

}  // namespace vorlind
