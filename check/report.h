#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "check.h"

namespace vorlind::check {

// One row as one JSON object, without the line's end.
std::string jsonLine(const Row& row);

// The rows as a table aligned in columns under a heading, then the tally's summary.
void writeTable(std::ostream& out, const std::vector<Row>& rows, const Tally& tally);

}  // namespace vorlind::check
