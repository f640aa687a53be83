// Qt's own lines on the terminal, as one filter for the process: while Qt
// connects to the display its lines are held back (a failure there is said
// in one German line), afterwards the lines the program knows are said in
// German and every other goes to Qt's own output.
#include "framework/qt/toolkit_messages.h"

#include <QString>
#include <QtGlobal>

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/output_file.h"

namespace fw::qt {

namespace {

// A line of Qt's that the program says in German: how it begins, and what
// is said instead. After each of these Qt ends the program.
struct KnownLine {
    const char* begins;
    const char* german;
};
constexpr KnownLine kKnownLines[] = {
    {"The X11 connection broke",
     "Die Verbindung zur grafischen Sitzung ist abgebrochen; das Programm wird beendet."},
};

// A line held back while Qt starts (without its context, which lives only
// for the call).
struct Held {
    QtMsgType type;
    QString message;
};

QtMessageHandler previousHandler = nullptr;
bool starting = false;
std::string programName = "lumvex";
std::vector<Held>& HeldLines() {
    static std::vector<Held> lines;
    return lines;
}

// Lines of Qt's that say nothing a user could act on, said not at all: Qt
// goes on well without a runtime folder (it makes its own).
constexpr const char* kQuietLines[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
};

bool IsQuiet(const QString& message) {
    for (const char* begins : kQuietLines)
        if (message.startsWith(QLatin1String(begins)))
            return true;
    return false;
}

const char* GermanLineFor(const QString& message) {
    for (const KnownLine& line : kKnownLines)
        if (message.startsWith(QLatin1String(line.begins)))
            return line.german;
    return nullptr;
}

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg && IsQuiet(message))
        return;
    if (const char* german = GermanLineFor(message)) {
        std::fprintf(stderr, "%s\n", german);
        std::fflush(stderr);
        OutputFile::RemoveTemporaries();
        return;
    }
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Whether the process is short of address space: in little of it the
// platform plugin's libraries cannot be mapped, which Qt tells as a plugin
// that would not load. A plugin with its libraries takes less than this.
bool ShortOfAddressSpace() {
    constexpr std::size_t kPluginRoom = 32u * 1024 * 1024;
    void* room =
        ::mmap(nullptr, kPluginRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return true;
    ::munmap(room, kPluginRoom);
    return false;
}

// The display Qt tried to reach, as the environment names it
// ("DISPLAY=:99", "WAYLAND_DISPLAY=wayland-0").
std::string DisplayTried(const char* platform) {
    const char* variable = platform != nullptr && std::strncmp(platform, "wayland", 7) == 0
                               ? "WAYLAND_DISPLAY"
                               : "DISPLAY";
    const char* value = std::getenv(variable);
    return std::string(variable) + "=" + (value != nullptr ? value : "");
}

// Qt could not start: its lines (which plugin, which display) are replaced
// by one that says what it means for the user.
[[noreturn]] void EndAtStart() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform != nullptr && std::strcmp(platform, "offscreen") == 0;
    if (ShortOfAddressSpace())
        std::fputs(kOutOfMemoryAtStart, stderr);
    else if (offscreen)
        std::fputs("Qt kann nicht gestartet werden; das Programm wird beendet.\n", stderr);
    else
        std::fprintf(stderr,
                     "%s: Die grafische Sitzung ist nicht erreichbar (%s); das Programm wird "
                     "beendet.\n",
                     programName.c_str(), DisplayTried(platform).c_str());
    OutputFile::RemoveTemporaries();
    std::_Exit(1);
}

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (starting) {
        if (type == QtFatalMsg)
            EndAtStart();
        HeldLines().push_back({type, message});
        return;
    }
    PassOn(type, context, message);
}

} // namespace

std::string ProgramName(const char* argv0) {
    if (argv0 == nullptr || *argv0 == '\0')
        return "lumvex";
    const char* slash = std::strrchr(argv0, '/');
    return slash != nullptr ? slash + 1 : argv0;
}

void TakeToolkitMessages(const char* argv0) {
    programName = ProgramName(argv0);
    starting = true;
    const QtMessageHandler previous = qInstallMessageHandler(Filter);
    if (previous != Filter)
        previousHandler = previous;
}

void ToolkitStarted() {
    starting = false;
    std::vector<Held> lines = std::exchange(HeldLines(), {});
    const QMessageLogContext context;
    for (const Held& line : lines)
        PassOn(line.type, context, line.message);
}

} // namespace fw::qt
