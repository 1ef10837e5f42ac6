/*
 * Exposes a LinesView to Qt's accessibility framework as a list whose items are its rows. The
 * factory at the end builds a ListAccessible for each LinesView it is asked about. The list makes
 * a RowAccessible for a row the first time that row is asked for, registers it with Qt's
 * accessibility cache and keeps its id by row index, so asking again gives the same interface.
 * Each row reads its text, rectangle and highlight from the view at the moment it is asked, so
 * nothing here needs telling when rows are added or the view scrolls.
 */
#include "lines_view_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <unordered_map>

#include "lines_view.h"

namespace vorlind {

namespace {

// One row, known by its place: a row that a cleared log no longer has is invalid until the log
// grows past it again.
class RowAccessible final : public QAccessibleInterface {
public:
    RowAccessible(LinesView* view, std::size_t row) : view_(view), row_(row) {}

    std::size_t row() const { return row_; }
    const LinesView* view() const { return view_; }

    // Valid only while the view lives (the QPointer turns null once it is destroyed) and the index
    // is below the current count: with 5 rows, row 5 is invalid until a sixth arrives.
    bool isValid() const override { return view_ && row_ < view_->rowCount(); }
    // A row is no QObject, so there is none to return.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        // The parent is the interface Qt produces for the view itself.
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        // Only the Name text carries the row's text; every other text kind, and any text of an
        // invalid row, is empty.
        return t == QAccessible::Name && isValid() ? view_->rowText(row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = view_->rowRect(row_);
        // A row scrolled out of view stays an empty rectangle rather than being mapped to some
        // point on screen.
        if (r.isEmpty()) return {};
        // Accessibility rectangles are in screen coordinates, so the viewport-relative corner is
        // mapped to global.
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = view_->currentRow() == row_;
        s.selectable = true;
        s.selected = current;
        // Focus is claimed only for the highlighted row, and only while the view itself holds
        // keyboard focus.
        s.focused = current && view_->hasFocus();
        s.invisible = view_->rowRect(row_).isEmpty();
        // A row outside the viewport is reported both invisible and offscreen.
        s.offscreen = s.invisible;
        s.disabled = !view_->isEnabled();
        return s;
    }

private:
    // QPointer lets a row that Qt's cache still holds notice that its view is gone.
    QPointer<LinesView> view_;
    std::size_t row_;
};

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(LinesView* view) : QAccessibleWidget(view, QAccessible::List) {}

    // A list that a sibling in front of it covers whole (the log, under the description until
    // a run) is not showing, whatever Qt knows of it.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (coveredWhole()) s.invisible = true;
        return s;
    }
    // The accessibility cache owns the rows' interfaces; they go with the list's.
    ~ListAccessible() override {
        for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    }

    // Row counts beyond int's range are reported as the largest int.
    int childCount() const override { return clampToInt(view()->rowCount()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || static_cast<std::size_t>(index) >= view()->rowCount()) return nullptr;
        const auto row = static_cast<std::size_t>(index);
        // Each row gets one interface for the list's lifetime: one made earlier is fetched from
        // the cache by its id.
        if (const auto found = rows_.find(row); found != rows_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* made = new RowAccessible(view(), row);
        // Registering hands ownership to Qt's cache; the id kept here is what the destructor
        // deletes by.
        rows_.emplace(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        // Only a row of this very view that is still valid counts as a child; anything else gives
        // -1.
        return row && row->view() == view() && row->isValid() ? clampToInt(row->row()) : -1;
    }
    QAccessibleInterface* focusChild() const override {
        const std::size_t current = view()->currentRow();
        // With no highlighted row there is no focused child.
        return current == LinesView::kNoRow ? nullptr : child(clampToInt(current));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Screen coordinates are turned into viewport ones before the view is asked which row lies
        // there.
        const std::size_t row = view()->rowAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row == LinesView::kNoRow ? nullptr : child(clampToInt(row));
    }

private:
    LinesView* view() const { return static_cast<LinesView*>(widget()); }

    bool coveredWhole() const {
        const QWidget* parent = view()->parentWidget();
        if (!parent) return false;
        const auto siblings = parent->children();
        bool inFront = false;  // children are kept from back to front
        for (const QObject* o : siblings) {
            if (o == view()) {
                inFront = true;
                continue;
            }
            const auto* w = qobject_cast<const QWidget*>(o);
            // Only siblings after the view, in front of it, count, and only visible ones whose
            // geometry contains the view's whole rectangle: a sibling at (0,0) sized 400×300
            // covers a view at (0,20) sized 400×280.
            if (inFront && w && w->isVisible() && w->geometry().contains(view()->geometry()))
                return true;
        }
        return false;
    }

    // Mutable because the const child() must record each row it makes.
    mutable std::unordered_map<std::size_t, QAccessible::Id> rows_;
};

}  // namespace

QAccessibleInterface* linesViewAccessible(const QString&, QObject* object) {
    // Any other object yields nullptr, so Qt tries its other factories.
    auto* view = dynamic_cast<LinesView*>(object);
    return view ? new ListAccessible(view) : nullptr;
}

}  // namespace vorlind
