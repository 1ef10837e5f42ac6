#pragma once

#include <QColor>
#include <QPushButton>

namespace vorlind {

// A push button that paints its own background colour and wraps its caption over lines, and that
// Enter presses as well as Space.
class ColourButton : public QPushButton {
public:
    ColourButton(const QString& caption, QColor background, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor background_;
};

}  // namespace vorlind
