#include "form1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <thread>

#include "cas_bytes.h"
#include "fakes.h"
#include "header.h"
#include "lines_view.h"
#include "qt_program.h"
#include "start.h"
#include "temp_dir.h"
#include "undo.h"

using namespace vorlind;

namespace {

// A window over a fresh working directory, whose program end is recorded instead of taken.
struct Rig {
    explicit Rig(const std::vector<std::pair<std::string, test::Bytes>>& files = {}) {
        for (const auto& [name, bytes] : files) test::writeFile(name, bytes);
        form = std::make_unique<Form1>(program, fileSystem);
    }

    template <class W = QWidget>
    W* find(const char* name) const {
        return form->findChild<W*>(name);
    }

    QStringList log() const {
        QStringList lines;
        const auto* view = find<LinesView>("List1");
        for (std::size_t i = 0; i < view->rowCount(); ++i) lines << view->rowText(i);
        return lines;
    }

    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    test::TempDir dir;
    test::FaultyFileSystem fileSystem;
    std::vector<int> statuses;
    QtProgram program{[this](int status) { statuses.push_back(status); }};
    std::unique_ptr<Form1> form;
};

// Pixels of the log's text colour that the screen shows in an area of the window.
int greenOnScreen(const Rig& rig, const QRect& area) {
    const QImage shot = rig.form->screen()->grabWindow(rig.form->winId()).toImage();
    int green = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y) == QColor(61, 235, 160)) ++green;
    return green;
}

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void window() {
        Rig rig;
        QCOMPARE(rig.form->windowTitle(), QString("Vorlind 1.0"));
        QCOMPARE(rig.form->size(), QSize(381, 262));
        QCOMPARE(rig.form->minimumSize(), rig.form->maximumSize());
        const auto flags = rig.form->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!rig.form->windowIcon().isNull());
        QCOMPARE(QImage(":/vorlind/vorlind.png").size(), QSize(32, 32));
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        // Twips divided by 15, as at 96 dots per inch.
        QTest::newRow("Command3") << "Command3" << QRect(8, 16, 201, 73) << true << 8.25 << true;
        QTest::newRow("File1") << "File1" << QRect(216, 16, 153, 240) << false << -1.0 << false;
        QTest::newRow("List1") << "List1" << QRect(8, 96, 201, 148) << true << 9.75 << true;
        QTest::newRow("Text1") << "Text1" << QRect(8, 96, 201, 153) << true << 8.25 << true;
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        QFETCH(double, points);
        QFETCH(bool, bold);
        Rig rig;
        const QWidget* w = rig.find(name.toUtf8().constData());
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(w->isEnabled(), enabled);
        if (points > 0) {
            QCOMPARE(w->font().pointSizeF(), points);
            QCOMPARE(w->font().bold(), bold);
            // Every Hungarian letter is in the font, so no accent falls back to a box.
            const QFontMetrics metrics(w->font());
            for (const QChar c : QString("őűŐŰáéíóöúü")) QVERIFY(metrics.inFont(c));
        }
    }

    void colours_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("List1") << "List1";
        QTest::newRow("Text1") << "Text1";
    }

    void colours() {
        QFETCH(QString, name);
        Rig rig;
        const QWidget* w = rig.find(name.toUtf8().constData());
        QCOMPARE(w->palette().color(QPalette::Base), QColor(0, 0, 0));
        QCOMPARE(w->palette().color(QPalette::Text), QColor(61, 235, 160));
    }

    void buttonShowsItsColourAndWrappedCaption() {
        Rig rig;
        auto* button = rig.find<QPushButton>("Command3");
        QCOMPARE(button->text(), QString("     ÖSSZES CAS JAVÍTÁSA     (ebben a könyvtárban)"));
        QCOMPARE(button->text().size(), 50);
        const QImage image = button->grab().toImage();
        QCOMPARE(image.pixelColor(4, image.height() / 2), QColor(217, 96, 96));
        // Wrapped: the caption's text stands on more than one row of the button.
        const int textWidth = QFontMetrics(button->font()).horizontalAdvance(button->text());
        QVERIFY(textWidth > button->width());
    }

    void description() {
        Rig rig;
        const auto* text = rig.find<QPlainTextEdit>("Text1");
        QCOMPARE(text->toPlainText(),
                 QString("Kijavítja a CAS fájlok fejlécében a hibás méret és blokk adatokat. \n"
                         "Emuban cas-ként betöltve ez nem okoz gondot, de wav-ba konvertálva , "
                         "betöltés közben system error 231-et okoz!\n"));
        QVERIFY(!text->isReadOnly());
    }

    void descriptionCoversTheLog() {
        Rig rig;
        rig.showActive();
        const QWidget* list = rig.find("List1");
        const QWidget* text = rig.find("Text1");
        QVERIFY(text->isVisible());
        for (const QPoint corner : {list->geometry().topLeft(), list->geometry().bottomRight()}) {
            const QWidget* top = rig.form->childAt(corner);
            QVERIFY(top == text || text->isAncestorOf(top));
        }
    }

    void tabOrderStartsOnTheButtonAndSkipsTheFileList() {
        Rig rig;
        rig.showActive();
        QCOMPARE(QApplication::focusWidget(), rig.find("Command3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rig.find("List1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget* text = rig.find("Text1");
        QVERIFY(QApplication::focusWidget() == text ||
                text->isAncestorOf(QApplication::focusWidget()));
    }

    // Three presses of Tab from the start come back to the button, Shift+Tab goes the other way,
    // and the description never takes a Tab as text.
    void tabGoesRoundTheWindowAndTypesNothing() {
        Rig rig;
        rig.showActive();
        const auto* text = rig.find<QPlainTextEdit>("Text1");
        const QString before = text->toPlainText();
        const auto focusName = [] { return QApplication::focusWidget()->objectName(); };
        QStringList forward;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << focusName();
        }
        QCOMPARE(forward, QStringList({"List1", "Text1", "Command3"}));
        QStringList back;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back << focusName();
        }
        QCOMPARE(back, QStringList({"Text1", "List1", "Command3"}));
        QCOMPARE(text->toPlainText(), before);
    }

    void listsAndDescriptionHaveHungarianNamesForScreenReaders_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("File1") << "File1"
                               << "CAS fájlok";
        QTest::newRow("List1") << "List1"
                               << "Javított fájlok";
        QTest::newRow("Text1") << "Text1"
                               << "Leírás";
    }

    void listsAndDescriptionHaveHungarianNamesForScreenReaders() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        Rig rig;
        QCOMPARE(rig.find(control.toUtf8().constData())->accessibleName(), name);
    }

    // Where MS Sans Serif is missing, a family of its widths rather than the wider DejaVu Sans.
    void fontNearestMsSansSerif() {
        if (!QFontDatabase::families().contains("Liberation Sans"))
            QSKIP("Liberation Sans is not installed");
        QCOMPARE(Rig().find("Command3")->font().family(), QString("Liberation Sans"));
    }

    void toolkitTextsInHungarian() {
        useHungarianToolkitTexts();
        const QString undo = QCoreApplication::translate("QWidgetTextControl", "&Undo");
        if (undo == "&Undo") QSKIP("Qt's Hungarian translation is not installed");
        QCOMPARE(undo, QString("&Visszavonás"));
    }

    void fileListHoldsTheCasFilesWhenTheWindowOpened() {
        Rig rig({{"b.cas", test::soundCas(300)},
                 {"A.CAS", test::soundCas(300)},
                 {"notes.txt", test::soundCas(300)}});
        test::writeFile("later.cas", test::soundCas(300));
        const auto* view = rig.find<LinesView>("File1");
        QCOMPARE(view->rowCount(), 2u);
        QCOMPARE(view->rowText(0), QString("A.CAS"));
        QCOMPARE(view->rowText(1), QString("b.cas"));
    }

    void run_data() {
        QTest::addColumn<QString>("press");
        QTest::newRow("click") << "click";
        QTest::newRow("space") << "space";
        QTest::newRow("enter") << "enter";
        QTest::newRow("return") << "return";
    }

    void run() {
        QFETCH(QString, press);
        Rig rig({{"a.cas", test::brokenCas(1000)},
                 {"b.cas", test::soundCas(2000)},
                 {"c.cas", test::brokenCas(144)}});
        rig.showActive();
        auto* button = rig.find<QPushButton>("Command3");
        if (press == "click") QTest::mouseClick(button, Qt::LeftButton);
        if (press == "space") QTest::keyClick(button, Qt::Key_Space);
        if (press == "enter") QTest::keyClick(button, Qt::Key_Enter);
        if (press == "return") QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(rig.log(),
                 QStringList({"a.cas", "c.cas", "*************************", " 2  Hiba javítva."}));
        QCOMPARE(rig.find<LinesView>("List1")->currentRow(), 3u);
        QVERIFY(!rig.find("Text1")->isVisible());
        QCOMPARE(test::readFile("a.cas"), test::soundCas(1000));
        QCOMPARE(test::readFile("c.cas"), test::soundCas(144));
        QVERIFY(rig.statuses.empty());
    }

    // What the screen shows of the log when each file's check starts, when each file takes longer
    // than a frame: the line of the file before is already there, without the event loop having
    // run.
    void eachLogLineIsOnScreenBeforeTheNextFileOfASlowRun() {
        Rig rig({{"a.cas", test::brokenCas(1000)},
                 {"b.cas", test::brokenCas(1000)},
                 {"c.cas", test::brokenCas(1000)},
                 {"d.cas", test::brokenCas(1000)}});
        rig.showActive();
        std::vector<int> green;
        rig.fileSystem.beforeCall = [&](test::FaultyFileSystem::Op op) {
            using Op = test::FaultyFileSystem::Op;
            if (op != Op::OpenRead && op != Op::OpenWrite) return;
            std::this_thread::sleep_for(RepaintPacer::kFrame + std::chrono::milliseconds(4));
            green.push_back(greenOnScreen(rig, rig.find("List1")->geometry()));
        };
        rig.find<QPushButton>("Command3")->click();
        // Two opens a file, one to check and one to repair; compare the checks of b, c and d.
        QCOMPARE(green.size(), 8u);
        QVERIFY(green[2] > 0);
        QVERIFY(green[4] > green[2]);
        QVERIFY(green[6] > green[4]);
    }

    // However many repaints a fast run skips, the last file's line is on screen when it ends.
    void lastFileIsOnScreenWhenAFastRunEnds() {
        std::vector<std::pair<std::string, test::Bytes>> files;
        for (const char* name : {"a.cas", "b.cas", "c.cas", "d.cas", "e.cas"})
            files.emplace_back(name, test::brokenCas(1000));
        Rig rig(files);
        rig.showActive();
        rig.find<QPushButton>("Command3")->click();
        const auto* list = rig.find<LinesView>("List1");
        const QRect lastFile =
            list->rowRect(4).translated(list->viewport()->mapTo(rig.form.get(), QPoint()));
        QVERIFY(greenOnScreen(rig, lastFile) > 0);
    }

    void secondRunFindsNothingLeft() {
        Rig rig({{"a.cas", test::brokenCas(1000)}});
        auto* button = rig.find<QPushButton>("Command3");
        button->click();
        button->click();
        QCOMPARE(rig.log(), QStringList({"*************************", " 0  Hiba javítva."}));
    }

    void errorIsReportedAndEndsTheProgram() {
        Rig rig({{"a.cas", test::brokenCas(1000)},
                 {"b.cas", test::brokenCas(100)},
                 {"c.cas", test::brokenCas(1000)}});
        rig.showActive();
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QStringList logWhileShown;
        int boxWidth = 0;
        int titleWidth = 0;
        QTimer dismiss;
        connect(&dismiss, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            dismiss.stop();
            title = box->windowTitle();
            // Wide enough for the title bar to show the title beside its buttons.
            boxWidth = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            logWhileShown = rig.log();
            box->button(QMessageBox::Ok)->click();
        });
        dismiss.start(10);
        rig.find<QPushButton>("Command3")->click();
        QCOMPARE(title, QString("Vorlind"));
        QVERIFY2(boxWidth >= titleWidth + 120, qPrintable(QString::number(boxWidth)));
        QCOMPARE(text, QString("6"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(logWhileShown, QStringList({"a.cas"}));
        QCOMPARE(rig.statuses, std::vector<int>{1});
        QCOMPARE(rig.log(), QStringList({"a.cas"}));
        QCOMPARE(test::readFile("b.cas"), test::brokenCas(100));
        QCOMPARE(test::readFile("c.cas"), test::brokenCas(1000));
    }

    // The journal names a repaired file where its folder is when the repair is made: a folder
    // renamed after the window opened, with another put in its place, is the one the records
    // name, and the undo of the renamed folder takes its repairs back.
    void recordsNameTheFolderWhereItIs() {
        test::TempDir dir;
        std::filesystem::create_directory("tapes");
        test::writeFile("tapes/a.cas", test::brokenCas(1000));
        FileJournal journal(platformFileSystem(), absolutePath("state/repairs.jsonl"));
        std::vector<int> statuses;
        QtProgram program([&](int status) { statuses.push_back(status); });
        Form1 form(program, platformFileSystem(), journal, "tapes");
        std::filesystem::rename("tapes", "moved");
        std::filesystem::create_directory("tapes");
        test::writeFile("tapes/a.cas", test::brokenCas(1000));
        form.findChild<QPushButton*>("Command3")->click();
        QCOMPARE(test::readFile("moved/a.cas"), test::soundCas(1000));

        const JournalIndex index(readJournal(platformFileSystem(), journal.path(),
                                             [](std::size_t, const std::string&) {}));
        QCOMPARE(index.pathsNamed(platformFileSystem(), "tapes", false), std::vector<NativeName>{});
        const auto named = index.pathsNamed(platformFileSystem(), "moved", false);
        QCOMPARE(named, std::vector<NativeName>{absolutePath("moved/a.cas")});
        QCOMPARE(undoRepair(platformFileSystem(), journal, *index.standing(named[0]).back()),
                 Undone::Restored);
        QCOMPARE(test::readFile("moved/a.cas"), test::brokenCas(1000));
        QCOMPARE(test::readFile("tapes/a.cas"), test::brokenCas(1000));
    }

    // A name's control characters and bidirectional controls are shown escaped, one row a name,
    // and copied as shown: no name adds a line to what is pasted, or turns a row around.
    void namesAreShownAndCopiedEscaped() {
        const std::string name =
            "new\nline\t\x1b[31m\xe2\x80\xae"
            "evil.cas";
        Rig rig({{name, test::brokenCas(1000)}});
        const QString row = "new\\x0Aline\\x09\\x1B[31m\\u202Eevil.cas";
        QCOMPARE(rig.find<LinesView>("File1")->rowText(0), row);
        rig.find<QPushButton>("Command3")->click();
        QCOMPARE(rig.log(), QStringList({row, "*************************", " 1  Hiba javítva."}));
        auto* log = rig.find<LinesView>("List1");
        QGuiApplication::clipboard()->clear();
        log->actions().at(0)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 row + "\n*************************\n 1  Hiba javítva.");
    }

    // Nothing on the way narrows the count: not the list, not the loop, not the summary.
    void hundredThousandFilesAreListedCheckedAndCounted() {
        test::TempDir dir;
        const test::Bytes broken = test::brokenCas(200);
        for (int i = 0; i < 100000; ++i)
            test::writeFile(QString("t%1.cas").arg(i).toStdString(), broken);
        std::vector<int> statuses;
        QtProgram program([&](int status) { statuses.push_back(status); });
        Form1 form(program);
        QCOMPARE(form.findChild<LinesView*>("File1")->rowCount(), 100000u);
        form.findChild<QPushButton*>("Command3")->click();
        const auto* log = form.findChild<LinesView*>("List1");
        QCOMPARE(log->rowCount(), 100002u);
        QCOMPARE(log->rowText(100001), QString(" 100000  Hiba javítva."));
        QCOMPARE(test::readFile("t99999.cas"), test::soundCas(200));
        QVERIFY(statuses.empty());
    }

    // The start from the menu asks for a folder: the one chosen becomes the working folder, and
    // Cancel (or a folder that cannot be entered) ends the start.
    void folderChooser_data() {
        QTest::addColumn<QString>("answer");  // empty: cancelled
        QTest::addColumn<bool>("opens");
        QTest::newRow("chosen") << "tapes" << true;
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("gone") << "gone" << false;
    }

    void folderChooser() {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        struct Fixed final : FolderChooser {
            std::optional<NativeName> answer;
            std::optional<NativeName> choose() override { return answer; }
        } chooser;
        if (!answer.isEmpty()) chooser.answer = answer.toStdString();
        test::TempDir dir;
        std::filesystem::create_directory("tapes");
        const auto chosen = chooseFolder(chooser);
        QCOMPARE(chosen.has_value(), opens);
        if (opens) QCOMPARE(QString::fromStdString(*chosen), answer);
        // The folder is the window's to hold, not the working directory.
        QCOMPARE(std::filesystem::current_path(), dir.path());
    }

    // A slow medium: each file takes 30 ms. The window answers between two files; a close
    // then ends the program with status 0, the files before it repaired and the rest as they
    // were, none half-written; the log's scroll bar shows as it grows.
    void closeDuringARunEndsItBetweenTwoFiles() {
        std::vector<std::pair<std::string, test::Bytes>> files;
        for (int i = 0; i < 40; ++i)
            files.emplace_back(QString("t%1.cas").arg(i, 2, 10, QChar('0')).toStdString(),
                               test::brokenCas(1000));
        Rig rig(files);
        rig.showActive();
        using Op = test::FaultyFileSystem::Op;
        bool scrollBarShown = false;
        rig.fileSystem.beforeCall = [&](Op op) {
            if (op != Op::OpenRead) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            scrollBarShown =
                scrollBarShown || rig.find<LinesView>("List1")->verticalScrollBar()->isVisible();
        };
        QTimer::singleShot(600, rig.form.get(), [&] { rig.form->close(); });
        rig.find<QPushButton>("Command3")->click();
        QCOMPARE(rig.statuses, std::vector<int>{0});
        std::size_t repaired = 0;
        while (repaired < files.size() &&
               test::readFile(files[repaired].first) == test::soundCas(1000))
            ++repaired;
        QVERIFY(repaired > 0 && repaired < files.size());
        for (std::size_t i = repaired; i < files.size(); ++i)
            QCOMPARE(test::readFile(files[i].first), test::brokenCas(1000));
        QCOMPARE(rig.log().size(), static_cast<qsizetype>(repaired));
        QVERIFY(scrollBarShown);
    }

    // Input to the window during a run is dropped: a press of the button then starts no second
    // run, now or after it.
    void pressDuringARunStartsNoOtherRun() {
        Rig rig({{"a.cas", test::brokenCas(1000)},
                 {"b.cas", test::brokenCas(1000)},
                 {"c.cas", test::brokenCas(1000)}});
        rig.showActive();
        auto* button = rig.find<QPushButton>("Command3");
        using Op = test::FaultyFileSystem::Op;
        rig.fileSystem.beforeCall = [&](Op op) {
            if (op == Op::OpenRead) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        QTimer::singleShot(40, button, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            // And some still queued when the run ends.
            const QPointF centre = QRectF(button->rect()).center();
            for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    button, new QMouseEvent(type, centre, button->mapToGlobal(centre),
                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(button,
                                            new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier));
        });
        button->click();
        QCoreApplication::processEvents();
        QCOMPARE(rig.fileSystem.calls(Op::OpenRead), 3);
        QCOMPARE(rig.log(), QStringList({"a.cas", "b.cas", "c.cas", "*************************",
                                         " 3  Hiba javítva."}));
    }

    // People double-click buttons: the second click is dropped, and the first run's names stay
    // on screen. A press well after the first is a press of its own, and runs again.
    void doubleClickIsOnePress() {
        Rig rig({{"a.cas", test::brokenCas(1000)}, {"b.cas", test::soundCas(500)}});
        rig.showActive();
        auto* button = rig.find<QPushButton>("Command3");
        // As the window system sends a double-click: the second press comes with its own
        // double-click event, 90 ms after the first.
        const auto mouse = [&](QEvent::Type type, ulong time) {
            const QPointF at = QRectF(button->rect()).center();
            QMouseEvent e(type, at, button->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            e.setTimestamp(time);
            QApplication::sendEvent(button, &e);
        };
        mouse(QEvent::MouseButtonPress, 10000);
        mouse(QEvent::MouseButtonRelease, 10040);
        mouse(QEvent::MouseButtonPress, 10090);
        mouse(QEvent::MouseButtonDblClick, 10090);
        mouse(QEvent::MouseButtonRelease, 10130);
        QCOMPARE(rig.log(),
                 QStringList({"a.cas", "*************************", " 1  Hiba javítva."}));
        mouse(QEvent::MouseButtonPress, 13000);
        mouse(QEvent::MouseButtonRelease, 13040);
        QCOMPARE(rig.log(), QStringList({"*************************", " 0  Hiba javítva."}));
    }

    // Right-click offers "Másolás"; it and Ctrl+C on the log put the whole log on the clipboard,
    // one row a line, as shown.
    void copyPutsTheWholeLogOnTheClipboard() {
        Rig rig({{"a.cas", test::brokenCas(1000)}, {"b.cas", test::brokenCas(700)}});
        rig.showActive();
        rig.find<QPushButton>("Command3")->click();
        auto* log = rig.find<LinesView>("List1");
        QCOMPARE(log->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(log->actions().size(), 1);
        QCOMPARE(log->actions().front()->text(), QString("Másolás"));
        const QString expected = "a.cas\nb.cas\n*************************\n 2  Hiba javítva.";
        QGuiApplication::clipboard()->clear();
        log->actions().front()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QGuiApplication::clipboard()->clear();
        log->setFocus();
        QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(rig.log().size(), 4);
    }

    // A folder dropped on the window opens another window on it; anything else is refused, and
    // nothing dropped reaches the description or starts a run.
    void droppedFolderOpensAnotherWindow() {
        Rig rig({{"a.cas", test::brokenCas(1000)}});
        rig.showActive();
        std::filesystem::create_directory("other");
        std::vector<NativeName> launched;
        rig.program.launch = [&](const NativeName& folder) { launched.push_back(folder); };
        const auto drop = [&](const QMimeData& data) {
            const QPoint at = rig.find("Text1")->geometry().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(rig.form.get(), &enter);
            if (!enter.isAccepted()) return false;
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(rig.form.get(), &dropped);
            return true;
        };
        const QString other = QString::fromStdString(std::filesystem::absolute("other").string());
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(other)});
        QVERIFY(drop(folder));
        QCOMPARE(launched, std::vector<NativeName>{other.toStdString()});
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(
            QString::fromStdString(std::filesystem::absolute("a.cas").string()))});
        QMimeData words;
        words.setText("file:///tmp");
        QVERIFY(!drop(file));
        QVERIFY(!drop(words));
        QCOMPARE(launched.size(), 1u);
        const auto* text = rig.find<QPlainTextEdit>("Text1");
        QVERIFY(!text->acceptDrops() && !text->viewport()->acceptDrops());
        QVERIFY(rig.log().isEmpty());
        QCOMPARE(test::readFile("a.cas"), test::brokenCas(1000));
    }

    // The disabled file list's names keep at least 4.5:1 against its background.
    void disabledFileListIsReadable() {
        Rig rig({{"aaaa.cas", test::soundCas(500)}, {"bbbb.cas", test::soundCas(500)}});
        rig.showActive();
        const auto* files = rig.find<LinesView>("File1");
        QVERIFY(!files->isEnabled());
        const QImage shot = files->viewport()->grab().toImage();
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) {
                v /= 255.0;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        const double background = luminance(shot.pixelColor(shot.width() - 2, shot.height() - 2));
        double darkest = background;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                darkest = std::min(darkest, luminance(shot.pixelColor(x, y)));
        const double contrast =
            (std::max(background, darkest) + 0.05) / (std::min(background, darkest) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    // Assistive technologies see a frame named by the caption, and the log only once a run
    // has uncovered it.
    void assistiveTechnologiesSeeTheWindowAsItIs() {
        Rig rig({{"a.cas", test::brokenCas(1000)}});
        rig.showActive();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(rig.form.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Vorlind 1.0"));
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(rig.find("Command3"));
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name),
                 QString("ÖSSZES CAS JAVÍTÁSA (ebben a könyvtárban)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(rig.find("Text1"))->role(),
                 QAccessible::EditableText);
        QAccessibleInterface* log = QAccessible::queryAccessibleInterface(rig.find("List1"));
        QCOMPARE(log->role(), QAccessible::List);
        QVERIFY(log->state().invisible);
        rig.find<QPushButton>("Command3")->click();
        QVERIFY(!log->state().invisible);
    }

    void closingTheWindowEndsTheProgram() {
        Rig rig;
        rig.showActive();
        rig.form->close();
        QCOMPARE(rig.statuses, std::vector<int>{0});
    }
};

QTEST_MAIN(Form1Test)
#include "form1_test.moc"
