// lumvex-stress: runs the real program on the offscreen platform and applies
// a reproducible random sequence of everything a person can do, checking the
// program's invariants after every action. On a failure it prints the seed
// and the failing sequence, shortened to a minimal one.
//
//   lumvex-stress --seed S --actions N [--times]
//
// Exit status 0 when every invariant held after every action, 1 with the
// failing sequence otherwise, 2 for a malformed command line. --times adds
// the time spent per kind of action (standard error).
//
// Every run of the program happens in a child process of its own, so that a
// crash, a sanitizer report or a leak found at exit is caught like a broken
// invariant, and the shortening can replay candidate sequences from a clean
// start. The parent never starts Qt.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/lumvexapp.h"
#include "app/lumvexde.h"
#include "app/lumvexwin.h"
#include "framework/automation.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "interaction/einstellwin.h"
#include "model/model.h"
#include "resources/lumvex_resources.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"

namespace {

using namespace lumvex;
using Uhr = std::chrono::steady_clock;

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

constexpr const char* kArtName[kArten] = {"menu",     "printer-setup",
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

std::string Beschreibung(const Aktion& x) {
    auto ende = [](int a) {
        constexpr const char* kEnde[] = {"?", "Ok", "Abbruch", "Schliessen", "Enter", "Escape"};
        return kEnde[a >= 1 && a <= 5 ? a : 0];
    };
    auto liste = [](const std::vector<Schritt>& schritte) {
        constexpr const char* kTaste[] = {"Tab",   "BackTab", "Up",     "Down", "Left",
                                          "Right", "Enter",   "Escape", "Space"};
        std::string s;
        for (auto id : schritte)
            s += (s.empty() ? "" : ",") + (id > 0 ? std::to_string(id) : kTaste[-1 - id]);
        return s;
    };
    const std::string name = kArtName[std::size_t(x.art)];
    auto paar = [&](const char* sep) {
        return name + "=" + std::to_string(x.a) + sep + std::to_string(x.b);
    };
    switch (x.art) {
    case Art::Menu:
        return name + "=" + std::to_string(x.a);
    case Art::RangeDialog:
    case Art::WidthDialog:
        return name + "=" + liste(x.schritte) + " " + ende(x.a);
    case Art::Scroll:
    case Art::Press:
    case Art::Move:
    case Art::Release:
        return paar(",");
    case Art::Zeichnen:
        return x.a < 0 ? "temp=(wie angezeigt)" : name + "=" + std::to_string(x.a);
    case Art::Resize:
        return paar("x");
    case Art::Print:
        return x.a == 0 ? "print=pdf" : x.a == 1 ? "print=unwritable" : "print=cancel";
    case Art::Exit:
        return x.a == 0 ? "exit=Beenden" : "exit=Schliessfeld";
    default:
        return name;
    }
}

// A coordinate mostly inside the window, sometimes far outside either way.
std::int16_t Koordinate(Zufall& z, int ausdehnung) {
    switch (z.between(0, 9)) {
    case 0:
        return std::int16_t(z.between(-32768, -1));
    case 1:
        return std::int16_t(z.between(ausdehnung, 32767));
    default:
        return std::int16_t(z.between(-30, ausdehnung + 30));
    }
}

// Clicks on any control of the range dialog (group boxes included) and keys.
std::vector<Schritt> Dialogschritte(Zufall& z, int anzahl, int idVon, int idBis) {
    std::vector<Schritt> schritte;
    for (int n = z.between(0, anzahl); n > 0; --n) {
        if (z.between(0, 3) == 0)
            schritte.push_back(Taste(DialogKeyCode(z.between(0, 8))));
        else
            schritte.push_back(Schritt(z.between(idVon, idBis)));
    }
    return schritte;
}

// One random action. Printing paints a whole page and is kept rare.
Aktion Zufallsaktion(Zufall& z) {
    constexpr int kMenue[] = {cm_neu, cm_TempFenster, cm_FreqOrWellenl, cm_Maxima, cm_sichtbar};
    const int wahl = z.between(0, 999);
    if (wahl < 120)
        return {Art::Menu, kMenue[z.between(0, 4)]};
    if (wahl < 175)
        return {Art::RangeDialog, z.between(1, 5), 0,
                Dialogschritte(z, 6, id_GruppeWellenlaenge, id_Strahldichte15000)};
    if (wahl < 210)
        return {Art::WidthDialog, z.between(1, 5), 0,
                Dialogschritte(z, 4, id_Dicke1 - 1, id_Dicke3)};
    if (wahl < 330)
        return {Art::Scroll, z.between(0, 8), z.between(-100, 10100)};
    if (wahl < 480) {
        if (z.between(0, 9) == 0)
            return {Art::Zeichnen, -1}; // the temperature shown: a duplicate
        const int t = z.between(0, 9) == 0 ? z.between(0, 30) : z.between(0, 10000);
        return {Art::Zeichnen, z.between(0, 19) == 0 ? 0 : t};
    }
    if (wahl < 560)
        return {Art::Press, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 740)
        return {Art::Move, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 800)
        return {Art::Release, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 900) {
        constexpr int kGroessen[][2] = {{0, 0},     {1, 1},      {2, 3},     {640, 480},
                                        {4000, 40}, {40, 3000},  {320, 240}, {1280, 960},
                                        {30, 30},   {32767, 2},  {2, 32767}, {0, 480},
                                        {640, 0},   {12000, 30}, {25, 9000}};
        if (z.between(0, 2) == 0)
            return {Art::Resize, z.between(0, 1400), z.between(0, 1000)};
        const auto& g = kGroessen[z.between(0, int(std::size(kGroessen)) - 1)];
        return {Art::Resize, g[0], g[1]};
    }
    if (wahl < 920)
        return {Art::Minimise};
    if (wahl < 930)
        return {Art::Maximise};
    if (wahl < 955)
        return {Art::Restore};
    if (wahl < 980)
        return {Art::CloseTempWindow};
    if (wahl < 990)
        return {Art::PrinterSetup};
    if (wahl < 996)
        return {Art::Print, z.between(0, 2)};
    return {Art::Exit, z.between(0, 1)};
}

// The pens, brushes, fonts and device contexts in existence.
struct Objekte {
    std::size_t pens = 0, brushes = 0, fonts = 0, contexts = 0;
    bool operator==(const Objekte&) const = default;
    static Objekte jetzt() {
        return {GdiObjectCount(GdiKind::Pen), GdiObjectCount(GdiKind::Brush),
                GdiObjectCount(GdiKind::Font), GdiContextCount()};
    }
    std::string text() const {
        return std::to_string(pens) + " Stifte, " + std::to_string(brushes) + " Pinsel, " +
               std::to_string(fonts) + " Schriften, " + std::to_string(contexts) +
               " Gerätekontexte";
    }
};

// One run of the program from its start state.
class Programm {
public:
    Programm() : vorher_(Objekte::jetzt()) {
        Zustand_zuruecksetzen();
        RegisterLumvexResources();
        app_ = std::make_unique<TLumvexApp>(argc_, argv_);
        SetMessageBoxHook(
            [this](const std::string& text, const std::string&) { meldungen_.push_back(text); });
        app_->Init("LumvexApp");
        ProcessPendingEvents();
        win_ = dynamic_cast<TLumvexWin*>(app_->MainWindow);
        if (laeuft())
            grundstock_ = Objekte::jetzt();
    }
    ~Programm() { beenden(std::nullopt); }
    Programm(const Programm&) = delete;
    Programm& operator=(const Programm&) = delete;

    bool laeuft() const {
        return app_ && app_->MainWindow != nullptr && win_ != nullptr && win_->HWindow != 0;
    }

    // Ends the program as a person does (Beenden or the close box) and
    // destroys the application object. The objects of the surface must be
    // back to what existed before the program started; otherwise the reason.
    std::optional<std::string> beenden(std::optional<int> wie) {
        if (!app_)
            return std::nullopt;
        if (laeuft()) {
            if (wie.value_or(0) == 0)
                ChooseMenuCommand(win_->HWindow, cm_Exit);
            else
                win_->CloseWindow();
        }
        ProcessPendingEvents();
        const bool geschlossen = app_->MainWindow == nullptr;
        app_.reset();
        win_ = nullptr;
        ProcessPendingEvents();
        SetMessageBoxHook(nullptr);
        if (!geschlossen)
            return std::string("das Hauptfenster schliesst nicht");
        if (const Objekte nachher = Objekte::jetzt(); !(nachher == vorher_))
            return "nach dem Beenden bleiben " + nachher.text() + " statt " + vorher_.text();
        return std::nullopt;
    }

    void ausfuehren(const Aktion& x) {
        TLumvexWin& w = *win_;
        const bool kreuzVorher = w.Fadenkreuz.Trackmouse();
        switch (x.art) {
        case Art::Menu:
            ChooseMenuCommand(w.HWindow, std::uint16_t(x.a));
            break;
        case Art::PrinterSetup:
            CancelNextPrintDialog();
            ChooseMenuCommand(w.HWindow, cm_DruckerSetup);
            break;
        case Art::RangeDialog:
            Dialog(cm_Wertebereiche, x);
            break;
        case Art::WidthDialog:
            Dialog(cm_Liniendicke, x);
            break;
        case Art::Scroll:
            w.EinstellWin->AScrollBar->ScrollAction(std::uint16_t(x.a), std::int16_t(x.b));
            break;
        case Art::Zeichnen:
            if (x.a >= 0) {
                w.EinstellWin->AScrollBar->ScrollAction(sb_ThumbTrack, std::int16_t(x.a));
                w.EinstellWin->AScrollBar->ScrollAction(sb_ThumbPosition, std::int16_t(x.a));
            }
            w.EinstellWin->AButton->Click();
            break;
        case Art::Press:
            MousePress(w.HWindow, std::int16_t(x.a), std::int16_t(x.b));
            break;
        case Art::Move:
            MouseMove(w.HWindow, std::int16_t(x.a), std::int16_t(x.b));
            break;
        case Art::Release:
            MouseRelease(w.HWindow, std::int16_t(x.a), std::int16_t(x.b));
            break;
        case Art::Resize:
            ShowWindow(w.HWindow, sw_ShowNormal);
            SetClientSize(w.HWindow, std::int16_t(x.a), std::int16_t(x.b));
            break;
        case Art::Minimise:
            ShowWindow(w.HWindow, sw_ShowMinimized);
            break;
        case Art::Maximise:
            ShowWindow(w.HWindow, sw_ShowMaximized);
            break;
        case Art::Restore:
            ShowWindow(w.HWindow, sw_ShowNormal);
            break;
        case Art::CloseTempWindow:
            w.EinstellWin->CloseWindow();
            break;
        case Art::Print:
            if (x.a == 2)
                CancelNextPrintDialog();
            else
                PrintNextTo(x.a == 0 ? PdfPfad() : "/nonexistent-directory/lumvex.pdf");
            ChooseMenuCommand(w.HWindow, cm_Drucken);
            break;
        case Art::Exit:
            break; // Kind ends and restarts the program
        }
        ProcessPendingEvents();
        if (!laeuft())
            return;
        druckfehler_ = Druck_pruefen(x);
        if (x.art == Art::Minimise)
            minimiert_ = true;
        else if (x.art == Art::Resize || x.art == Art::Maximise || x.art == Art::Restore)
            minimiert_ = false;
        // A repaint, another press or a size change while the cross-hair is
        // shown leaves its mark behind, as it does on the original platform:
        // the comparison of the picture waits for the next clean repaint.
        const bool nurMaus = x.art == Art::Move || x.art == Art::Release || x.art == Art::Scroll ||
                             x.art == Art::Print || x.art == Art::PrinterSetup ||
                             x.art == Art::CloseTempWindow;
        if (kreuzVorher && !nurMaus)
            bildVerdorben_ = true;
    }

    // The first invariant that does not hold, or nothing.
    std::optional<std::string> pruefen() {
        if (!laeuft())
            return "das Hauptfenster ist verschwunden";
        if (auto f = Kurvenspeicher())
            return f;
        if (auto f = Stifte_und_Objekte())
            return f;
        if (druckfehler_)
            return std::exchange(druckfehler_, std::nullopt);
        if (dialogfehler_)
            return std::exchange(dialogfehler_, std::nullopt);
        return Bild();
    }

private:
    // A message only where a person needs one (a file that cannot be
    // written), in German; a PDF printed where asked.
    std::optional<std::string> Druck_pruefen(const Aktion& x) {
        const std::vector<std::string> meldungen = std::exchange(meldungen_, {});
        const bool unschreibbar = x.art == Art::Print && x.a == 1;
        if (meldungen.size() != (unschreibbar ? 1u : 0u))
            return std::to_string(meldungen.size()) + " Meldungen nach " + Beschreibung(x) +
                   (meldungen.empty() ? "" : ": " + meldungen.front());
        if (unschreibbar &&
            meldungen.front().find("kann nicht geschrieben werden") == std::string::npos)
            return "unerwartete Meldung: " + meldungen.front();
        if (x.art == Art::Print && x.a == 0) {
            const std::string pfad = PdfPfad();
            std::FILE* f = std::fopen(pfad.c_str(), "rb");
            char kopf[5] = {};
            const bool pdf =
                f != nullptr && std::fread(kopf, 1, 4, f) == 4 && std::string(kopf) == "%PDF";
            if (f != nullptr)
                std::fclose(f);
            std::remove(pfad.c_str());
            if (!pdf)
                return "kein PDF in " + pfad;
        }
        return std::nullopt;
    }

    // Curve store, order, mode flags and samples.
    std::optional<std::string> Kurvenspeicher() const {
        if (KurvenZahl < 0 || KurvenZahl > MaxKurvenzahl)
            return "KurvenZahl = " + std::to_string(KurvenZahl);
        for (std::int16_t i = 1; i <= MaxKurvenzahl; ++i)
            if (bool(Kurve[std::size_t(i)]) != (i <= KurvenZahl))
                return "Platz " + std::to_string(i) + " passt nicht zu KurvenZahl";
        std::array<bool, MaxKurvenzahl + 1> gesehen{};
        for (std::int16_t i = 1; i <= KurvenZahl; ++i) {
            const int n = Temperaturfolge.WertNr[std::size_t(i)];
            if (n < 1 || n > KurvenZahl || gesehen[std::size_t(n)])
                return std::string("WertNr ist keine Permutation");
            gesehen[std::size_t(n)] = true;
        }
        if (Frequenz == Wellenlaenge)
            return std::string("nicht genau einer von Frequenz und Wellenlaenge");
        for (std::int16_t i = 1; i <= KurvenZahl; ++i) {
            const TKurve& k = *Kurve[std::size_t(i)];
            for (std::int16_t j = 1; j <= k.Anzahl(); ++j)
                if (!std::isfinite(k.Datensatz[std::size_t(j)]) || k.Datensatz[std::size_t(j)] < 0)
                    return "Kurve " + std::to_string(i) + " Wert " + std::to_string(j) +
                           " ist nicht endlich";
        }
        if (!WienKurve)
            return std::string("die Wienkurve fehlt");
        for (std::int16_t j = 1; j <= WienKurve->Anzahl(); ++j)
            if (!std::isfinite(WienKurve->WDatensatz[std::size_t(j)]))
                return "Wienkurve Wert " + std::to_string(j) + " ist nicht endlich";
        return std::nullopt;
    }

    // Exactly five distinct curve pens; between actions the program holds
    // the same pens, brushes and fonts it held after its start, and device
    // contexts only in the windows' small caches.
    std::optional<std::string> Stifte_und_Objekte() const {
        for (std::size_t i = 1; i <= 5; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (win_->Pen[i].get() == 0 || (j > 0 && win_->Pen[i].get() == win_->Pen[j].get()))
                    return std::string("nicht genau fünf Kurvenstifte");
        Objekte jetzt = Objekte::jetzt();
        if (jetzt.contexts > grundstock_.contexts + kKontexteImVorrat)
            return "Gerätekontexte: " + std::to_string(jetzt.contexts) + ", höchstens " +
                   std::to_string(grundstock_.contexts + kKontexteImVorrat) + " erwartet";
        jetzt.contexts = grundstock_.contexts;
        if (!(jetzt == grundstock_))
            return "Grafikobjekte: " + jetzt.text() + " statt " + grundstock_.text();
        return std::nullopt;
    }

    // Contexts the framework may keep for reuse: one per window is all the
    // program ever holds at once (cross-hair, paints).
    static constexpr std::size_t kKontexteImVorrat = 4;

    // What the main window shows is what a fresh paint draws, unless the
    // cross-hair is (or was, see ausfuehren) on it. The fresh paint also
    // starts the next comparison from a clean picture.
    std::optional<std::string> Bild() {
        if (win_->Fadenkreuz.Trackmouse() || minimiert_)
            return std::nullopt;
        const Framebuffer* fb = ClientFramebuffer(win_->HWindow);
        if (fb == nullptr)
            return std::string("das Hauptfenster hat keine Zeichenfläche");
        const std::size_t n = std::size_t(fb->width()) * std::size_t(fb->height());
        const bool vergleichen = !bildVerdorben_;
        if (vergleichen)
            bild_.assign(fb->data(), fb->data() + n);
        win_->Neu_zeichnen();
        bildVerdorben_ = false;
        fb = ClientFramebuffer(win_->HWindow);
        if (vergleichen &&
            (fb == nullptr || n != std::size_t(fb->width()) * std::size_t(fb->height()) ||
             !std::equal(bild_.begin(), bild_.end(), fb->data())))
            return std::string("das Fenster zeigt nicht, was ein neues Zeichnen ergibt");
        return std::nullopt;
    }

    // Runs the dialog of menu command `befehl` with the steps of `x`. Every
    // dialog command opens its dialog: one that does not is a broken
    // invariant (a dialog resource that cannot be found, for instance).
    void Dialog(std::uint16_t befehl, const Aktion& x) {
        bool geoeffnet = false;
        OnNextDialog([&x, &geoeffnet](TDialog& dialog) {
            geoeffnet = true;
            const HWND h = dialog.HWindow;
            auto offen = [h] { return IsWindowVisible(h); };
            for (Schritt s : x.schritte) {
                if (!offen())
                    return;
                if (s > 0)
                    ClickDlgItem(dialog, s);
                else
                    DialogKey(dialog, DialogKeyCode(-1 - s));
            }
            if (!offen())
                return;
            switch (x.a) {
            case EndeOk:
                ClickDlgItem(dialog, id_Ok);
                break;
            case EndeAbbruch:
                ClickDlgItem(dialog, id_Cancel);
                break;
            case EndeSchliessen:
                CloseDialog(dialog);
                break;
            case EndeEnter:
                DialogKey(dialog, DialogKeyCode::Enter);
                break;
            default:
                DialogKey(dialog, DialogKeyCode::Escape);
                break;
            }
        });
        ChooseMenuCommand(win_->HWindow, befehl);
        if (!geoeffnet) {
            OnNextDialog(nullptr); // the script must not run in a later dialog
            dialogfehler_ = "der Menübefehl " + std::to_string(befehl) + " öffnet keinen Dialog";
        }
    }

    static std::string PdfPfad() {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/lumvex-stress-" +
               std::to_string(::getpid()) + ".pdf";
    }

    static inline int argc_ = 1;
    static inline char arg0_[] = "lumvex-stress";
    static inline char* argv_[] = {arg0_, nullptr};
    Objekte vorher_;
    std::unique_ptr<TLumvexApp> app_;
    TLumvexWin* win_ = nullptr;
    Objekte grundstock_;
    std::vector<std::string> meldungen_;
    std::optional<std::string> druckfehler_;
    std::optional<std::string> dialogfehler_;
    bool minimiert_ = false;
    bool bildVerdorben_ = false;
    std::vector<std::uint32_t> bild_;
};

// --- The child's side: one run of a sequence ------------------------------------------

// Shared with the parent: how far the child got and why it stopped.
struct Bericht {
    std::uint64_t aktion; // index of the action under way (== count: ending)
    bool verletzt;        // an invariant failed after `aktion`
    char grund[480];
};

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

void Melden(Bericht& bericht, std::uint64_t i, const std::string& grund) {
    bericht.aktion = i;
    bericht.verletzt = true;
    std::snprintf(bericht.grund, sizeof bericht.grund, "%s", grund.c_str());
}

// Runs every action of `quelle` in a fresh program, checking after each;
// the child's exit status. Exit and the close box end the program, which is
// then started again as a person would.
int Kind(Quelle quelle, Bericht& bericht, bool zeiten) {
    std::array<double, kArten> sekunden{};
    std::array<std::uint64_t, kArten> zahl{};
    auto p = std::make_unique<Programm>();
    bericht.aktion = 0;
    if (auto f = p->pruefen()) {
        Melden(bericht, 0, "beim Start: " + *f);
        std::_Exit(3);
    }
    for (std::uint64_t i = 0; i < quelle.anzahl(); ++i) {
        bericht.aktion = i;
        const Aktion x = quelle.naechste(i);
        const auto start = Uhr::now();
        std::optional<std::string> f;
        if (x.art == Art::Exit) {
            f = p->beenden(x.a);
            p.reset();
            if (!f) {
                p = std::make_unique<Programm>();
                f = p->pruefen();
            }
        } else {
            p->ausfuehren(x);
            f = p->pruefen();
        }
        sekunden[std::size_t(x.art)] += std::chrono::duration<double>(Uhr::now() - start).count();
        ++zahl[std::size_t(x.art)];
        if (f) {
            Melden(bericht, i, *f);
            std::_Exit(3);
        }
    }
    bericht.aktion = quelle.anzahl();
    if (auto f = p->beenden(std::nullopt)) {
        Melden(bericht, quelle.anzahl(), "am Ende: " + *f);
        std::_Exit(3);
    }
    p.reset();
    if (zeiten)
        for (std::size_t k = 0; k < kArten; ++k)
            if (zahl[k] > 0)
                std::fprintf(stderr, "  %-26s %9llu mal %9.3f s  %8.1f µs je Aktion\n", kArtName[k],
                             (unsigned long long)zahl[k], sekunden[k],
                             1e6 * sekunden[k] / double(zahl[k]));
    std::fflush(nullptr);
    return 0; // leak detection of the sanitizers runs after this
}

// --- The parent's side ----------------------------------------------------------------

struct Ergebnis {
    bool fehler = false;
    std::uint64_t aktion = 0; // the action after which (or during which) it failed
    std::string grund;
};

// Runs the sequence in a child process and reads how it ended.
Ergebnis Lauf(Quelle quelle, bool leise, bool zeiten) {
    void* speicher =
        ::mmap(nullptr, sizeof(Bericht), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (speicher == MAP_FAILED) {
        std::perror("lumvex-stress: mmap");
        std::exit(2);
    }
    auto* bericht = new (speicher) Bericht{};
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind < 0) {
        std::perror("lumvex-stress: fork");
        std::exit(2);
    }
    if (kind == 0) {
        if (leise) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0)
                ::dup2(null, STDERR_FILENO);
        }
        std::exit(Kind(quelle, *bericht, zeiten));
    }
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0) {
    }
    Ergebnis e;
    e.aktion = bericht->aktion;
    if (bericht->verletzt) {
        e.fehler = true;
        e.grund = bericht->grund;
    } else if (WIFSIGNALED(status)) {
        e.fehler = true;
        e.grund = "Absturz mit Signal " + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) != 0) {
        e.fehler = true;
        e.grund = "Ende mit Status " + std::to_string(WEXITSTATUS(status)) +
                  " (Bericht des Sanitizers auf der Fehlerausgabe)";
    }
    if (e.fehler && e.aktion >= quelle.anzahl())
        e.grund += " [beim Beenden]";
    ::munmap(speicher, sizeof(Bericht));
    return e;
}

// The kind of a failure, so that shortening keeps to the same fault.
std::string Art_des_Fehlers(const Ergebnis& e) {
    std::string art;
    for (char ch : e.grund.substr(0, e.grund.find(':')))
        if (ch < '0' || ch > '9')
            art += ch;
    return art;
}

// Shortens a failing sequence: drops chunks, then single actions, as long as
// the shorter sequence still fails the same way. Stops after `frist`, with
// the shortest sequence found so far.
std::vector<Aktion> Verkuerzen(std::vector<Aktion> folge, const Ergebnis& original,
                               std::chrono::seconds frist) {
    const auto ende = Uhr::now() + frist;
    const std::string art = Art_des_Fehlers(original);
    for (std::size_t stueck = std::max<std::size_t>(folge.size() / 2, 1); stueck >= 1;
         stueck /= 2) {
        for (std::size_t start = 0; start + stueck <= folge.size();) {
            if (Uhr::now() > ende) {
                std::printf("(Verkürzen nach %lld s abgebrochen)\n", (long long)frist.count());
                return folge;
            }
            std::vector<Aktion> kuerzer(folge.begin(), folge.begin() + long(start));
            kuerzer.insert(kuerzer.end(), folge.begin() + long(start + stueck), folge.end());
            const Ergebnis e = Lauf(Quelle(&kuerzer), true, false);
            if (e.fehler && Art_des_Fehlers(e) == art) {
                if (e.aktion + 1 < kuerzer.size())
                    kuerzer.resize(std::size_t(e.aktion) + 1);
                folge = std::move(kuerzer);
            } else {
                start += stueck;
            }
        }
        if (stueck == 1)
            break;
    }
    return folge;
}

std::optional<std::uint64_t> Zahl(const char* text) {
    std::uint64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text)
        return std::nullopt;
    return value;
}

int Aufruf() {
    std::fputs("Aufruf: lumvex-stress --seed S --actions N [--times]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::uint64_t> seed, actions;
    bool zeiten = false;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--times") {
            zeiten = true;
        } else if ((opt == "--seed" || opt == "--actions") && i + 1 < argc) {
            (opt == "--seed" ? seed : actions) = Zahl(argv[++i]);
            if (!(opt == "--seed" ? seed : actions))
                return Aufruf();
        } else {
            return Aufruf();
        }
    }
    if (!seed || !actions)
        return Aufruf();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const auto start = Uhr::now();
    const Ergebnis e = Lauf(Quelle(*seed, *actions), false, zeiten);
    const double dauer = std::chrono::duration<double>(Uhr::now() - start).count();
    if (!e.fehler) {
        std::printf("lumvex-stress: Startwert %llu, %llu Aktionen in %.1f s, alle Bedingungen "
                    "erfüllt\n",
                    (unsigned long long)*seed, (unsigned long long)*actions, dauer);
        return 0;
    }
    std::printf("lumvex-stress: Startwert %llu, %llu Aktionen: nach Aktion %llu verletzt: %s\n",
                (unsigned long long)*seed, (unsigned long long)*actions,
                (unsigned long long)(e.aktion + 1), e.grund.c_str());
    // The failing prefix again, from the seed.
    std::vector<Aktion> folge;
    Zufall zufall(*seed);
    const std::uint64_t laenge = std::min(e.aktion + 1, *actions);
    for (std::uint64_t i = 0; i < laenge; ++i)
        folge.push_back(Zufallsaktion(zufall));
    const auto kurz = Verkuerzen(std::move(folge), e, std::chrono::seconds(180));
    std::printf("kürzeste gefundene Folge (%zu Aktionen); ihr Lauf:\n", kurz.size());
    for (const auto& x : kurz)
        std::printf("  %s\n", Beschreibung(x).c_str());
    const Ergebnis grund = Lauf(Quelle(&kurz), false, false);
    std::printf("%s\n", grund.fehler ? ("verletzt: " + grund.grund).c_str()
                                     : "(die kurze Folge allein läuft fehlerfrei)");
    return 1;
}
