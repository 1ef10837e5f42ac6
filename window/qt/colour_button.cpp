#include "colour_button.h"

#include <qdrawutil.h>

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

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
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inner;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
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
