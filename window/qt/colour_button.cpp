/*
 * Paints a push button by hand so its own colour shows: the colour fills the whole rectangle, a
 * Windows-style bevel goes over it (sunken while held down), then a dotted focus frame and the
 * caption, centred and wrapped, inside a 4-pixel inset. Enter and Return click it as Space does.
 */
#include "colour_button.h"

#include <qdrawutil.h>

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace vorlind {

ColourButton::ColourButton(const QString& caption, QColor background, QWidget* parent)
    : QPushButton(caption, parent), background_(background) {}

void ColourButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, background_);
    qDrawWinButton(&p, r, palette(), isDown(), nullptr);
    const QRect inner = r.adjusted(4, 4, -4, -4);
    if (hasFocus()) {
        // Dotted, as a Windows button shows it: the style's own focus frame would fill over the
        // button's colour.
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        // Shrunk by one pixel because a one-pixel pen draws one pixel past the right and bottom
        // edges.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // While held down the caption shifts one pixel right and down, following the sunken bevel.
    p.drawText(isDown() ? inner.translated(1, 1) : inner, Qt::AlignCenter | Qt::TextWordWrap,
               text());
}

void ColourButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace vorlind
