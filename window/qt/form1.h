#pragma once

#include <QListView>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include "colour_button.h"
#include "lines_model.h"
#include "ports.h"
#include "qt_program.h"

namespace vorlind {

// The program's one window: the repair button, the description, the run log and the file list.
class Form1 : public QWidget {
public:
    // Lists the working directory once, now, into the file list.
    explicit Form1(QtProgram& program, FileSystem& fileSystem = platformFileSystem());

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Files final : public FileList {
    public:
        explicit Files(Form1& form) : form_(form) {}
        std::size_t count() const override { return form_.files_.rows().size(); }
        const FileEntry& selected() const override { return form_.files_.rows().at(selected_); }
        void setSelectedIndex(std::size_t index) override;
        // Moves the list's highlight to the selected entry.
        void showSelected();

    private:
        Form1& form_;
        std::size_t selected_ = 0;
    };

    class Log final : public RunLog {
    public:
        explicit Log(Form1& form) : form_(form) {}
        void clear() override;
        void append(const std::string& line) override { pending_.push_back(line); }
        std::size_t count() const override;
        void select(std::size_t index) override;
        // Hands the lines appended since the last call to the list view.
        void show();

    private:
        Form1& form_;
        // Each row inserted into a list view costs more than checking a file, so lines wait
        // here and go to the view together, when the window is next repainted.
        std::vector<std::string> pending_;
    };

    class Services final : public WindowServices {
    public:
        explicit Services(Form1& form) : form_(form) {}
        void hideDescription() override;
        void repaintNow() override;

    private:
        Form1& form_;
    };

    void Command3_Click();
    void File1_Click();
    void Form_Unload();

    QtProgram& program_;
    RowsModel<FileEntry> files_;
    RowsModel<QString> lines_;
    Files fileList_{*this};
    Log log_{*this};
    Services services_{*this};
    Ports ports_;

    ColourButton* Command3;
    QListView* File1;
    QListView* List1;
    QPlainTextEdit* Text1;
};

}  // namespace vorlind
