#include "lines_view.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>
#include <memory>

using namespace vorlind;

namespace {

constexpr std::size_t kRows = 100;
constexpr std::size_t kPage = 10;
constexpr std::size_t kNone = LinesView::kNoRow;

// A view of kRows rows whose viewport holds exactly kPage of them.
std::unique_ptr<LinesView> pagedView() {
    auto view = std::make_unique<LinesView>(
        [](std::size_t row) { return QString("row %1").arg(row); }, nullptr);
    view->setRowCount(kRows);
    const int rowHeight = view->fontMetrics().height();
    view->resize(200, static_cast<int>(kPage) * rowHeight + 2 * view->frameWidth());
    // A hidden widget hears of its size only when shown.
    view->show();
    return view;
}

bool wholeInView(const LinesView& view, std::size_t row) {
    const QRect r = view.rowRect(row);
    return !r.isEmpty() && view.viewport()->rect().contains(r) &&
           r.height() == view.fontMetrics().height();
}

}  // namespace

Q_DECLARE_METATYPE(std::size_t)

class LinesViewTest : public QObject {
    Q_OBJECT

private slots:
    void keys_data() {
        QTest::addColumn<std::size_t>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<std::size_t>("to");
        QTest::newRow("down from no row") << kNone << int(Qt::Key_Down) << std::size_t{0};
        QTest::newRow("up from no row") << kNone << int(Qt::Key_Up) << std::size_t{0};
        QTest::newRow("down") << std::size_t{4} << int(Qt::Key_Down) << std::size_t{5};
        QTest::newRow("up") << std::size_t{4} << int(Qt::Key_Up) << std::size_t{3};
        QTest::newRow("up stops at the first")
            << std::size_t{0} << int(Qt::Key_Up) << std::size_t{0};
        QTest::newRow("down stops at the last") << kRows - 1 << int(Qt::Key_Down) << kRows - 1;
        QTest::newRow("page down") << std::size_t{4} << int(Qt::Key_PageDown) << 4 + kPage;
        QTest::newRow("page down stops at the last")
            << kRows - 3 << int(Qt::Key_PageDown) << kRows - 1;
        QTest::newRow("page up") << std::size_t{50} << int(Qt::Key_PageUp) << 50 - kPage;
        QTest::newRow("page up stops at the first")
            << std::size_t{3} << int(Qt::Key_PageUp) << std::size_t{0};
        QTest::newRow("home") << std::size_t{50} << int(Qt::Key_Home) << std::size_t{0};
        QTest::newRow("end") << std::size_t{5} << int(Qt::Key_End) << kRows - 1;
    }

    // Moves the highlight as a list box does, and keeps the highlighted row whole in view.
    void keys() {
        QFETCH(std::size_t, from);
        QFETCH(int, key);
        QFETCH(std::size_t, to);
        auto view = pagedView();
        if (from != kNone) view->setCurrentRow(from);
        QTest::keyClick(view.get(), Qt::Key(key));
        QCOMPARE(view->currentRow(), to);
        QVERIFY(wholeInView(*view, to));
    }

    void clickHighlightsTheRowUnderThePointer() {
        auto view = pagedView();
        view->scrollToRow(60);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->rowRect(55).center());
        QCOMPARE(view->currentRow(), 55u);
        // Below the last row there is no row to highlight.
        view->setRowCount(3);
        const int rowHeight = view->fontMetrics().height();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(10, 5 * rowHeight + 2));
        QCOMPARE(view->currentRow(), kNone);
    }

    // Scrolled to the end, the last row stands whole at the bottom, and the rows above it that
    // fit are in view too.
    void lastRowIsWholeAtTheBottom() {
        auto view = pagedView();
        view->scrollToRow(kRows - 1);
        QVERIFY(wholeInView(*view, kRows - 1));
        QVERIFY(wholeInView(*view, kRows - kPage));
        QVERIFY(view->rowRect(kRows - kPage - 1).isEmpty());
    }

    void fewerRowsDropAHighlightBeyondThem() {
        auto view = pagedView();
        view->setCurrentRow(40);
        view->setRowCount(41);
        QCOMPARE(view->currentRow(), 40u);
        view->setRowCount(40);
        QCOMPARE(view->currentRow(), kNone);
        QVERIFY(view->rowRect(40).isEmpty());
        view->setCurrentRow(40);
        QCOMPARE(view->currentRow(), kNone);
    }

    void screenReadersSeeTheRowsAsListItems() {
        auto view = pagedView();
        view->setCurrentRow(7);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), int(kRows));
        QVERIFY(!list->child(int(kRows)));
        QAccessibleInterface* row = list->child(7);
        QVERIFY(row);
        QCOMPARE(list->child(7), row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), QString("row 7"));
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), 7);
        QVERIFY(row->state().selected);
        QCOMPARE(list->focusChild(), row);
        QVERIFY(!list->child(8)->state().selected);
        // In view, a row has its place on screen; out of view, it has none.
        QCOMPARE(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
        QVERIFY(list->child(90)->state().invisible);
        QVERIFY(list->child(90)->rect().isEmpty());
        // A row the list no longer has is invalid, not stale text.
        view->setRowCount(5);
        QCOMPARE(list->childCount(), 5);
        QVERIFY(!row->isValid());
        QVERIFY(row->text(QAccessible::Name).isEmpty());
    }
};

QTEST_MAIN(LinesViewTest)
#include "lines_view_test.moc"
