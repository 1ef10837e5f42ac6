#include "form1.h"

#include <QCloseEvent>
#include <QIcon>

#include "command3_click.h"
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

void paintLog(QWidget* w) {
    QPalette p = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, colour(form::kLogBackground));
        p.setColor(group, QPalette::Text, colour(form::kLogText));
    }
    w->setPalette(p);
}

QListView* listView(QWidget* parent, QAbstractItemModel* model) {
    auto* view = new QListView(parent);
    view->setModel(model);
    // Rows of one height let a list of 100,000 names lay out without measuring each row.
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

}  // namespace

Form1::Form1(QtProgram& program, FileSystem& fileSystem)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      program_(program),
      files_([](const FileEntry& e) { return QString::fromStdString(e.shown); }),
      lines_([](const QString& line) { return line; }),
      ports_{fileList_, log_, services_, program, fileSystem} {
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

    File1 = listView(this, &files_);
    place(File1, form::kFile1);
    File1->setEnabled(false);
    files_.reset(listWorkingDirectory());

    List1 = listView(this, &lines_);
    place(List1, form::kList1);
    List1->setFont(pickFont(form::kList1Font));
    paintLog(List1);

    // Created last, so it lies in front of the run log it covers.
    Text1 = new QPlainTextEdit(this);
    place(Text1, form::kText1);
    Text1->setFont(pickFont(form::kText1Font));
    Text1->setPlainText(text(form::kText1Contents).replace("\r\n", "\n"));
    paintLog(Text1);

    setTabOrder(Command3, File1);
    setTabOrder(File1, List1);
    setTabOrder(List1, Text1);
    Command3->setFocus();
}

void Form1::Files::setSelectedIndex(std::size_t index) {
    selected_ = index;
    form_.File1_Click();
}

void Form1::Files::showSelected() {
    if (selected_ >= count()) return;
    form_.File1->setCurrentIndex(form_.files_.index(static_cast<int>(selected_)));  // and scrolls
}

void Form1::Log::clear() {
    pending_.clear();
    form_.lines_.reset({});
}

std::size_t Form1::Log::count() const {
    return form_.lines_.rows().size() + pending_.size();
}

void Form1::Log::show() {
    std::vector<QString> rows;
    rows.reserve(pending_.size());
    for (const auto& line : pending_) rows.push_back(QString::fromStdString(line));
    pending_.clear();
    form_.lines_.append(rows);
}

void Form1::Services::hideDescription() {
    form_.Text1->hide();
    // Uncovers the log and the strip of window below it; the repaints during the run then need
    // to cover only the two lists, the one part of the window a run changes.
    form_.repaint();
}

void Form1::Services::repaintNow() {
    // Nothing of a run reaches the screen between repaints, so the lists catch up here, once a
    // repaint rather than once a file: moving the file list's highlight and scrolling cost more
    // than checking a file. A list view also lays out new rows lazily, in a pass over every row;
    // scrolling to the last row lays them out now, so the repaint shows them.
    form_.fileList_.showSelected();
    form_.log_.show();
    if (const int rows = form_.lines_.rowCount(); rows > 0)
        form_.List1->scrollTo(form_.lines_.index(rows - 1));
    form_.List1->repaint();
    form_.File1->repaint();
}

void Form1::Log::select(std::size_t index) {
    show();
    const QModelIndex row = form_.lines_.index(static_cast<int>(index));
    form_.List1->setCurrentIndex(row);
    form_.List1->scrollTo(row);
}

void Form1::Command3_Click() {
    vorlind::Command3_Click(ports_);
}

void Form1::File1_Click() {
    vorlind::File1_Click(ports_);
}

void Form1::Form_Unload() {
    program_.endNormally();
}

void Form1::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

}  // namespace vorlind
