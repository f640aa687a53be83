// lumvex-stress, the actions: a small generator of its own, so that a seed
// gives the same sequence on every machine and library version; the kinds
// of action a person can take (menu commands, dialogs with their clicks and
// keys, the scroll bar, "Zeichnen", the mouse, window sizes, printing,
// ending the program); a random action drawn from the generator; its text
// for the report; and the source a run takes its actions from, the seed's
// generator or a given list (when a failing sequence is shortened).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/automation.h"

namespace lumvex::stress {

// A small, fully specified generator, so that a seed gives the same sequence
// on every machine and library version.
class Zufall {
public:
    explicit Zufall(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ULL) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number in [lo, hi].
    int between(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }

private:
    std::uint64_t state_;
};

enum class Art : std::uint8_t {
    Menu,         // a = command id
    PrinterSetup, // "Druckerinstallation...", its dialog cancelled
    RangeDialog,  // schritte = clicks and keys, a = how it ends (Ende)
    WidthDialog,  // as above
    Scroll,       // a = action code, b = thumb
    Zeichnen,     // a = temperature (set by dragging the thumb), -1: as shown
    Press,        // a, b = client point
    Move,
    Release,
    Resize, // a, b = client size
    Minimise,
    Maximise,
    Restore,
    CloseTempWindow,
    Print, // a = 0 to a PDF file, 1 to an unwritable path, 2 cancelled dialog
    Exit,  // a = 0 "Beenden", 1 the close box; then the program starts again
};
constexpr std::size_t kArten = std::size_t(Art::Exit) + 1;

inline constexpr const char* kArtName[kArten] = {"menu",     "printer-setup",
                                                 "ranges",   "width-dialog",
                                                 "scroll",   "temp",
                                                 "press",    "move",
                                                 "release",  "resize",
                                                 "minimise", "maximise",
                                                 "restore",  "close-temperature-window",
                                                 "print",    "exit"};

// How a dialog is ended.
enum Ende { EndeOk = 1, EndeAbbruch, EndeSchliessen, EndeEnter, EndeEscape };

// One step inside a dialog: a click on a control (id > 0) or a key (-1 - code).
using Schritt = std::int16_t;
constexpr Schritt Taste(DialogKeyCode key) {
    return Schritt(-1 - int(key));
}

struct Aktion {
    Art art;
    int a = 0;
    int b = 0;
    std::vector<Schritt> schritte{};
};

// The action's text in the report, in the words of lumvex-render where it
// has them.
std::string Beschreibung(const Aktion& x);

// One random action. Printing paints a whole page and is kept rare.
Aktion Zufallsaktion(Zufall& z);

// Where the actions come from: the seed's generator or a given list.
class Quelle {
public:
    Quelle(std::uint64_t seed, std::uint64_t anzahl) : zufall_(seed), anzahl_(anzahl) {}
    explicit Quelle(const std::vector<Aktion>* liste)
        : zufall_(0), liste_(liste), anzahl_(liste->size()) {}
    std::uint64_t anzahl() const { return anzahl_; }
    Aktion naechste(std::uint64_t i) {
        return liste_ != nullptr ? (*liste_)[std::size_t(i)] : Zufallsaktion(zufall_);
    }

private:
    Zufall zufall_;
    const std::vector<Aktion>* liste_ = nullptr;
    std::uint64_t anzahl_;
};

} // namespace lumvex::stress
