/*
 * Draws a list of rows that it does not hold: it keeps only a count, a current row and a callback
 * that gives each row's text as it is painted, so callers append rows and then set the count. The
 * vertical scroll bar counts rows rather than pixels, its value being the top row, and painting,
 * hit-testing and scrolling all work from that top row and the row height.
 */
#include "lines_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>

#include "lines_view_accessible.h"

namespace vorlind {

namespace {

// Room left of the text, as a list box leaves it.
constexpr int kIndent = 2;

}  // namespace

LinesView::LinesView(RowText rowText, QWidget* parent)
    : QAbstractScrollArea(parent), rowText_(std::move(rowText)) {
    // The static local installs the accessibility factory once for the process; later views reuse
    // it.
    [[maybe_unused]] static const bool accessible =
        (QAccessible::installFactory(&linesViewAccessible), true);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Rows are never wrapped or scrolled sideways; text past the width is cut.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One scroll step is one row, since the bar's value is the top row's index.
    verticalScrollBar()->setSingleStep(1);
    updateScrollBar();
}

// Shrinking drops a current row past the new count: current 5 with setRowCount(3) becomes kNoRow,
// and a count of 0 always clears it.
void LinesView::setRowCount(std::size_t rows) {
    rows_ = rows;
    if (current_ != kNoRow && current_ >= rows_) current_ = kNoRow;
    updateScrollBar();
    viewport()->update();
}

// Out-of-range rows are ignored; only the old and new rows are repainted, screen readers are told
// only on a change, but the row is always scrolled into view.
void LinesView::setCurrentRow(std::size_t row) {
    if (row >= rows_) return;
    if (row != current_) {
        updateRow(current_);
        current_ = row;
        updateRow(current_);
        tellScreenReaders();
    }
    scrollToRow(row);
}

void LinesView::tellScreenReaders() {
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(clampToInt(current_));
    QAccessible::updateAccessibility(&selection);
    if (!hasFocus()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(selection.child());
    QAccessible::updateAccessibility(&focus);
}

// Scrolls as little as needed: a row above the top becomes the top row; one below the full rows
// becomes the last of them, so with 5 full rows, top 10 and row 17 the value becomes 13.
void LinesView::scrollToRow(std::size_t row) {
    if (row >= rows_) return;
    const std::size_t top = topRow();
    if (row < top)
        verticalScrollBar()->setValue(clampToInt(row));
    else if (row >= top + fullRows())
        verticalScrollBar()->setValue(clampToInt(row - fullRows() + 1));
}

// One partly visible row below the full ones counts: a viewport 50 high with rows 13 high shows 4
// rows. Hidden rows give an empty rectangle.
QRect LinesView::rowRect(std::size_t row) const {
    const std::size_t top = topRow();
    const int height = rowHeight();
    const auto shown = static_cast<std::size_t>(viewport()->height() / height) + 1;
    if (row >= rows_ || row < top || row - top >= shown) return {};
    const int y = static_cast<int>(row - top) * height;
    return QRect(0, y, viewport()->width(), height).intersected(viewport()->rect());
}

std::size_t LinesView::rowAt(QPoint at) const {
    if (!viewport()->rect().contains(at)) return kNoRow;
    const std::size_t row = topRow() + static_cast<std::size_t>(at.y() / rowHeight());
    return row < rows_ ? row : kNoRow;
}

// At least 1, so the divisions by row height elsewhere never divide by zero.
int LinesView::rowHeight() const {
    return std::max(1, fontMetrics().height());
}

std::size_t LinesView::topRow() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

// At least one, so a page step still moves in a viewport shorter than a row.
std::size_t LinesView::fullRows() const {
    return static_cast<std::size_t>(std::max(1, viewport()->height() / rowHeight()));
}

void LinesView::updateScrollBar() {
    const std::size_t page = fullRows();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(clampToInt(page));
    // The range ends where the last row sits at the bottom: 100 rows with a page of 8 give 0 to
    // 92.
    bar->setRange(0, clampToInt(rows_ > page ? rows_ - page : 0));
}

void LinesView::updateRow(std::size_t row) {
    if (const QRect r = rowRect(row); !r.isEmpty()) viewport()->update(r);
}

// Only rows meeting the dirty rectangle are drawn: with rows 13 high, top row 4 and dirty y from
// 20 to 45, first is 4 + 1 = 5 and last is 4 + 3 + 1 = 8, so rows 5 to 7.
void LinesView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Disabled is tested first, so a disabled list takes its disabled colours whether or not the
    // window is active.
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const QPalette& colours = palette();
    const int height = rowHeight();
    const int baseline = fontMetrics().ascent();
    const QRect dirty = event->rect();
    const std::size_t top = topRow();
    const auto first = top + static_cast<std::size_t>(std::max(0, dirty.top()) / height);
    const auto last = std::min(rows_, top + static_cast<std::size_t>(dirty.bottom() / height) + 1);
    for (std::size_t row = first; row < last; ++row) {
        const QRect r = rowRect(row);
        const bool current = row == current_;
        if (current) painter.fillRect(r, colours.color(group, QPalette::Highlight));
        painter.setPen(colours.color(group, current ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(r.left() + kIndent, r.top() + baseline, rowText_(row));
        if (current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = r;
            focus.backgroundColor = colours.color(group, QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

void LinesView::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects; a click below the last row changes nothing.
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    if (const std::size_t row = rowAt(event->position().toPoint()); row != kNoRow)
        setCurrentRow(row);
}

void LinesView::keyPressEvent(QKeyEvent* event) {
    // An empty list leaves every key to the base class.
    if (rows_ == 0) return QAbstractScrollArea::keyPressEvent(event);
    // With no current row, Up, Down and Home all go to row 0; PageUp from within a page of the top
    // stops at 0.
    const std::size_t at = current_ == kNoRow ? 0 : current_;
    const std::size_t page = fullRows();
    const std::size_t end = rows_ - 1;
    switch (event->key()) {
        case Qt::Key_Up:
            setCurrentRow(at > 0 ? at - 1 : 0);
            break;
        case Qt::Key_Down:
            setCurrentRow(current_ == kNoRow ? 0 : std::min(end, at + 1));
            break;
        case Qt::Key_PageUp:
            setCurrentRow(at > page ? at - page : 0);
            break;
        case Qt::Key_PageDown:
            setCurrentRow(std::min(end, at + page));
            break;
        case Qt::Key_Home:
            setCurrentRow(0);
            break;
        case Qt::Key_End:
            setCurrentRow(end);
            break;
        default:
            return QAbstractScrollArea::keyPressEvent(event);
    }
}

void LinesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The margin is set before the scroll bar is updated because the page size depends on the
    // viewport height it changes.
    keepBottomFrame();
    updateScrollBar();
}

void LinesView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    keepBottomFrame();
}

void LinesView::keepBottomFrame() {
    // At a fractional scale (1.5x) the viewport, its place rounded up to whole device pixels,
    // paints over the frame's bottom line; a margin of one pixel there keeps the line, and the
    // background below the rows (the list's own colour) fills the rest.
    const qreal ratio = devicePixelRatioF();
    setViewportMargins(0, 0, 0, ratio != std::floor(ratio) ? 1 : 0);
}

void LinesView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the row height, and with it the page and range.
    if (event->type() == QEvent::FontChange) updateScrollBar();
    // These change the colour group paintEvent picks.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange ||
        event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void LinesView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the current row to draw or remove its focus frame.
    updateRow(current_);
}

void LinesView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    updateRow(current_);
}

void LinesView::scrollContentsBy(int, int) {
    // Rows are painted from the top row, so the whole viewport is repainted rather than its pixels
    // shifted.
    viewport()->update();
}

}  // namespace vorlind
