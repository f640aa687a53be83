// Qt's own lines on the terminal: those the program knows become one German
// line each; the rest pass on unchanged.
#pragma once

#include <string>

namespace fw::qt {

// The name a line on the terminal begins with: the program's file name
// without its folder ("lumvex"), "lumvex" when there is none.
std::string ProgramName(const char* argv0);

// Takes Qt's messages from now on, for the rest of the process, and holds
// them back while Qt connects to the display: should that fail, one German
// line, beginning with the program's name, says so and the program ends
// with status 1 instead of Qt's abort.
void TakeToolkitMessages(const char* argv0);

// Qt has connected: the lines held back go out (through the same rules).
void ToolkitStarted();

// The line with which a start that finds too little memory ends.
inline constexpr const char* kOutOfMemoryAtStart =
    "Zu wenig Speicher; das Programm wird beendet.\n";

} // namespace fw::qt
