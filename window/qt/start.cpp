/*
 * Start-up helpers for the Qt window: asking for a folder, loading Qt's Hungarian texts, and a
 * guard around the toolkit's start. The guard installs a handler that turns a fatal toolkit
 * message into one line and status 1, drops the platform plugin's own messages, and passes the
 * rest to the handler installed before; its destructor puts that one back.
 */
#include "start.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"
#include "form1_facts.h"

namespace vorlind {

namespace {

// Set by the guard's constructor; duringStart forwards to it and the destructor restores it.
QtMessageHandler previousHandler = nullptr;

std::string whyNoWindow() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return "no display";
    // X's name wins when both are set: DISPLAY=:0 with WAYLAND_DISPLAY=wayland-0 names :0.
    return std::string("could not connect to display ") + (x && *x ? x : wayland);
}

void duringStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "vorlind: cannot open a window: %s\n", whyNoWindow().c_str());
        // _Exit ends at once, running no destructors or exit handlers of the half-started toolkit.
        std::_Exit(1);
    }
    // The platform plugin's own account of the failure is replaced by the line above.
    if (context.category && QByteArray(context.category).startsWith("qt.qpa")) return;
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

std::optional<NativeName> DialogFolderChooser::choose() {
    const QString folder = QFileDialog::getExistingDirectory(
        nullptr,
        QString::fromUtf8(form::kFolderChooserTitle.data(),
                          static_cast<qsizetype>(form::kFolderChooserTitle.size())),
        QDir::homePath());
    // The dialog reports a cancel as an empty string.
    if (folder.isEmpty()) return std::nullopt;
    return QFile::encodeName(folder).toStdString();
}

std::optional<NativeName> chooseFolder(FolderChooser& chooser) {
    auto folder = chooser.choose();
    if (!folder) return std::nullopt;
    if (const auto why = folderProblem(*folder)) {
        std::fprintf(stderr, "vorlind: %s\n", why->c_str());
        return std::nullopt;
    }
    return folder;
}

void useHungarianToolkitTexts() {
    // Static, because the installed translator must outlive this call.
    static QTranslator texts;
    // Where the translation is missing, load fails and the toolkit keeps its built-in English
    // texts.
    if (texts.load(QLocale(QLocale::Hungarian), "qtbase", "_",
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&texts);
}

NoDisplayGuard::NoDisplayGuard() {
    previousHandler = qInstallMessageHandler(duringStart);
}

NoDisplayGuard::~NoDisplayGuard() {
    qInstallMessageHandler(previousHandler);
}

}  // namespace vorlind
