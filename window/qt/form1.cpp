#include "form1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QStyleHints>
#include <QWindow>

#include "command3_click.h"
#include "errors.h"
#include "file1_click.h"
#include "fonts.h"
#include "form1_facts.h"

// The icon lives in this static library's resources, which a linker keeps only when asked.
static void loadResources() {
    Q_INIT_RESOURCE(vorlind);
}

namespace vorlind {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QColor colour(form::Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

// Qt lays out in device-independent pixels of 96 to the inch and scales them for high-dpi
// screens itself.
constexpr int px(int twips) {
    return form::toPixels(twips, 96);
}

void place(QWidget* w, const form::Control& c) {
    w->setObjectName(text(c.name));
    w->setGeometry(px(c.place.left), px(c.place.top), px(c.place.width), px(c.place.height));
}

// The local folders a drag carries, when it carries nothing else; none otherwise.
std::vector<NativeName> foldersIn(const QMimeData* data) {
    std::vector<NativeName> folders;
    if (!data || !data->hasUrls()) return folders;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !QFileInfo(path).isDir()) return {};
        folders.push_back(QFile::encodeName(path).toStdString());
    }
    return folders;
}

// To assistive technologies the window is a frame named by its caption, not a "filler".
QAccessibleInterface* formAccessible(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->objectName() != "Form1" || !widget->isWindow()) return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

void paintLog(QWidget* w) {
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, colour(form::kLogBackground));
        p.setColor(group, QPalette::Text, colour(form::kLogText));
    }
    w->setPalette(p);
}

}  // namespace

Form1::Form1(QtProgram& program, FileSystem& fileSystem, Journal& journal, const NativeName& folder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      program_(program),
      fileSystem_(fileSystem),
      journal_(journal),
      pressGate_(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    static const bool accessible = (QAccessible::installFactory(&formAccessible), true);
    (void)accessible;
    setObjectName("Form1");
    setWindowTitle(text(form::kCaption));
    loadResources();
    setWindowIcon(QIcon(":/vorlind/vorlind.png"));
    setFixedSize(px(form::kClientWidth), px(form::kClientHeight));
    program_.setWindow(this);

    Command3 =
        new ColourButton(text(form::kCommand3Caption), colour(form::kButtonBackground), this);
    place(Command3, form::kCommand3);
    Command3->setFont(pickFont(form::kButtonFont));
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    Command3->installEventFilter(this);

    File1 = new LinesView(
        [this](std::size_t row) { return QString::fromStdString(listing_.entries[row].row()); },
        this);
    place(File1, form::kFile1);
    File1->setEnabled(false);
    QPalette greyOnWhite = File1->palette();
    greyOnWhite.setColor(QPalette::Disabled, QPalette::Text, colour(form::kFileListText));
    greyOnWhite.setColor(QPalette::Disabled, QPalette::Base, colour(form::kFileListBackground));
    File1->setPalette(greyOnWhite);
    listing_ = openAndList(fileSystem, folder, folder_);
    File1->setRowCount(listing_.entries.size());

    List1 = new LinesView([this](std::size_t row) { return QString::fromStdString(lines_[row]); },
                          this);
    place(List1, form::kList1);
    List1->setFont(pickFont(form::kList1Font));
    paintLog(List1);
    // Right-click or Ctrl+C: the whole log onto the clipboard.
    auto* copy = new QAction(text(form::kCopyCaption), List1);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { copyLog(); });
    List1->addAction(copy);
    List1->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Created last, so it lies in front of the run log it covers.
    Text1 = new QPlainTextEdit(this);
    place(Text1, form::kText1);
    Text1->setFont(pickFont(form::kText1Font));
    Text1->setPlainText(text(form::kText1Contents).replace("\r\n", "\n"));
    paintLog(Text1);
    // Tab moves on, as in the window this one follows; it never types into the description.
    Text1->setTabChangesFocus(true);
    // Nothing dropped changes the description: a folder goes to the window, anything else is
    // refused.
    Text1->setAcceptDrops(false);
    Text1->viewport()->setAcceptDrops(false);
    setAcceptDrops(true);

    // For screen readers, which tell the lists apart by name.
    File1->setAccessibleName(text(form::kFile1Name));
    // The caption without the spaces that centre its lines on the button.
    Command3->setAccessibleName(text(form::kCommand3Caption).simplified());
    List1->setAccessibleName(text(form::kList1Name));
    Text1->setAccessibleName(text(form::kText1Name));

    for (std::size_t i = 1; i < form::kTabOrder.size(); ++i)
        setTabOrder(findChild<QWidget*>(text(form::kTabOrder[i - 1].name)),
                    findChild<QWidget*>(text(form::kTabOrder[i].name)));
    Command3->setFocus();
}

void Form1::showChecked() {
    if (checking_ >= listing_.entries.size()) return;
    File1->setCurrentRow(checking_);  // and scrolls
}

void Form1::clearLog() {
    lines_.clear();
    List1->setRowCount(0);
}

void Form1::showLog() {
    List1->setRowCount(lines_.size());
}

void Form1::hideDescription() {
    Text1->hide();
    // Uncovers the log and the strip of window below it; the repaints during the run then need
    // to cover only the two lists, the one part of the window a run changes.
    repaint();
}

void Form1::repaintNow() {
    // Nothing of a run reaches the screen between repaints, so the lists catch up here, once a
    // repaint rather than once a file: moving the file list's highlight and scrolling cost more
    // than checking a file.
    showChecked();
    showLog();
    if (!lines_.empty()) List1->scrollToRow(lines_.size() - 1);
    // Repainting one widget paints all that waits for paint in the window, in one pass and one
    // flush: here the rows and scroll bars of both lists and nothing else. Repainting each list
    // in turn would paint the file list twice and flush twice.
    List1->viewport()->repaint();
}

bool Form1::repaintAfterFile() {
    repaintNow();
    // Between two files, never inside one, the window answers the window system: paint, the
    // window manager's check that it is alive, a close request, which ends the program here
    // with the file before it done. Input was set aside for the run (InputDuringRun).
    QCoreApplication::processEvents();
    return !closed_;
}

bool Form1::InputDuringRun::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    const bool ours = watched == form_.windowHandle() || (widget && widget->window() == &form_);
    if (!ours) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

void Form1::selectLogLine(std::size_t index) {
    showLog();
    List1->setCurrentRow(index);
}

void Form1::Command3_Click() {
    if (running_) return;
    running_ = true;
    QCoreApplication::instance()->installEventFilter(&inputDuringRun_);
    pressCommand3(fileSystem_, journal_, folder_.handle, listing_,
                  WindowPorts{*this, pacedServices_, program_});
    QCoreApplication::instance()->removeEventFilter(&inputDuringRun_);
    running_ = false;
}

void Form1::Form_Unload() {
    closed_ = true;
    closeWindow(journal_, program_);
}

QString Form1::logText() const {
    QStringList rows;
    for (const std::string& line : lines_) rows << QString::fromStdString(line);
    return rows.join('\n');
}

void Form1::copyLog() {
    QGuiApplication::clipboard()->setText(logText());
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // The button's mouse presses, the second of a double-click dropped before it can click.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == Command3 && press) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            !pressGate_.pressOfItsOwn(static_cast<std::int64_t>(mouse->timestamp())))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!foldersIn(event->mimeData()).empty()) event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
    if (!foldersIn(event->mimeData()).empty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const auto folders = foldersIn(event->mimeData());
    if (folders.empty()) return;
    event->acceptProposedAction();
    // This window stays as it is, with its folder and its log.
    for (const NativeName& folder : folders) program_.openWindowOn(folder);
}

void Form1::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

}  // namespace vorlind
