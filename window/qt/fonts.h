#pragma once

#include <QFont>

#include "form1_facts.h"

namespace vorlind {

// The named font where the system has it, otherwise a sans-serif of the same size and weight
// that has every Hungarian letter.
QFont pickFont(const form::Font& fact);

}  // namespace vorlind
