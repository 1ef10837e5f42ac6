#pragma once

#include <QAccessibleInterface>
#include <QObject>
#include <QString>

namespace vorlind {

// Lets screen readers read a LinesView as a list of rows, as they read a stock list view: its
// rows are the list's items, with their text, place and highlight. An accessibility factory.
QAccessibleInterface* linesViewAccessible(const QString& className, QObject* object);

}  // namespace vorlind
