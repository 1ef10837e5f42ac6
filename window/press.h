#pragma once

#include "command3_click.h"
#include "file_system.h"
#include "journal_port.h"
#include "listing.h"
#include "window_ports.h"

namespace vorlind {

// What a press of the button does in either window: the log cleared and uncovered, the core's
// run shown as it goes (each file selected as it is checked, each repaired one logged, a repaint
// between two files), then the separator and the count; or the error box over the window as it
// stands, and the program's end.
void pressCommand3(FileSystem& fs, Journal& journal, FolderHandle folder, const Listing& listing,
                   WindowPorts ports);

}  // namespace vorlind
