#include "fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <string_view>

namespace vorlind {

namespace {

bool hasHungarianLetters(const QFont& font) {
    const QFontMetrics metrics(font);
    for (const char32_t c : std::u32string_view(U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ"))
        if (!metrics.inFontUcs4(c)) return false;
    return true;
}

}  // namespace

QFont pickFont(const form::Font& fact) {
    // Where the family itself is missing, the one whose letters are nearest it in width, so that
    // the texts wrap as they would there: the metric twins of Arial and Helvetica come closest to
    // MS Sans Serif; DejaVu Sans, wider, only after them.
    const QStringList candidates{
        QString::fromUtf8(fact.family.data(), static_cast<qsizetype>(fact.family.size())),
        "Microsoft Sans Serif",
        "Liberation Sans",
        "Arimo",
        "Nimbus Sans",
        "Nimbus Sans L",
        "Arial",
        "Helvetica",
        "Noto Sans",
        "DejaVu Sans"};
    const QStringList installed = QFontDatabase::families();
    QFont font;
    for (const QString& family : candidates) {
        if (!installed.contains(family, Qt::CaseInsensitive)) continue;
        QFont f(family);
        f.setPointSizeF(fact.points);
        f.setBold(fact.bold);
        if (hasHungarianLetters(f)) return f;
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(fact.points);
    font.setBold(fact.bold);
    return font;
}

}  // namespace vorlind
