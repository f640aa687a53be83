// lumvex-stress: runs the real program on the offscreen platform and applies
// a reproducible random sequence of everything a person can do, checking the
// program's invariants after every action. On a failure it prints the seed
// and the failing sequence, shortened to a minimal one.
//
//   lumvex-stress --seed S --actions N
//
// Exit status 0 when every invariant held after every action, 1 with the
// failing sequence otherwise, 2 for a malformed command line.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

namespace {

using namespace lumvex;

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

enum class Art {
    Menu,         // a = command id
    RangeDialog,  // ids = clicks, a = how it ends (1 Ok, 2 Abbruch, 3 close)
    WidthDialog,  // as above
    Scroll,       // a = action code, b = thumb
    Zeichnen,     // a = temperature (scroll bar set by dragging, then the button)
    Press,        // a, b = client point
    Move,
    Release,
    Resize,       // a, b = client size
    Minimise,
    Restore,
    CloseTempWindow,
    Print,        // a = 0 to a PDF file, 1 to an unwritable path, 2 cancelled dialog
};

struct Aktion {
    Art art;
    int a = 0;
    int b = 0;
    std::vector<std::int16_t> ids{};
};

std::string Beschreibung(const Aktion& x) {
    auto ende = [](int a) { return a == 1 ? "Ok" : a == 2 ? "Abbruch" : "Schliessen"; };
    auto liste = [](const std::vector<std::int16_t>& ids) {
        std::string s;
        for (auto id : ids)
            s += (s.empty() ? "" : ",") + std::to_string(id);
        return s;
    };
    switch (x.art) {
    case Art::Menu: return "menu=" + std::to_string(x.a);
    case Art::RangeDialog: return "ranges=" + liste(x.ids) + " " + ende(x.a);
    case Art::WidthDialog: return "width-dialog=" + liste(x.ids) + " " + ende(x.a);
    case Art::Scroll: return "scroll=" + std::to_string(x.a) + "," + std::to_string(x.b);
    case Art::Zeichnen: return "temp=" + std::to_string(x.a);
    case Art::Press: return "press=" + std::to_string(x.a) + "," + std::to_string(x.b);
    case Art::Move: return "move=" + std::to_string(x.a) + "," + std::to_string(x.b);
    case Art::Release: return "release=" + std::to_string(x.a) + "," + std::to_string(x.b);
    case Art::Resize: return "resize=" + std::to_string(x.a) + "x" + std::to_string(x.b);
    case Art::Minimise: return "minimise";
    case Art::Restore: return "restore";
    case Art::CloseTempWindow: return "close-temperature-window";
    case Art::Print:
        return x.a == 0 ? "print=pdf" : x.a == 1 ? "print=unwritable" : "print=cancel";
    }
    return "?";
}

std::int16_t Koordinate(Zufall& z, int ausdehnung) {
    switch (z.between(0, 9)) {
    case 0: return std::int16_t(z.between(-32768, -1));
    case 1: return std::int16_t(z.between(ausdehnung, 32767));
    default: return std::int16_t(z.between(-30, ausdehnung + 30));
    }
}

Aktion Zufallsaktion(Zufall& z) {
    constexpr int kMenue[] = {cm_neu, cm_TempFenster, cm_FreqOrWellenl, cm_Maxima, cm_sichtbar};
    const int wahl = z.between(0, 99);
    if (wahl < 12)
        return {Art::Menu, kMenue[z.between(0, 4)]};
    if (wahl < 17 || wahl == 99) {
        Aktion x{Art::RangeDialog, z.between(1, 3)};
        for (int n = z.between(0, 5); n > 0; --n) {
            const int group = z.between(0, 2);
            x.ids.push_back(std::int16_t(group == 0   ? z.between(106, 108)
                                         : group == 1 ? z.between(111, 113)
                                                      : z.between(116, 119)));
        }
        return x;
    }
    if (wahl < 21) {
        Aktion x{Art::WidthDialog, z.between(1, 3)};
        for (int n = z.between(0, 3); n > 0; --n)
            x.ids.push_back(std::int16_t(z.between(153, 155)));
        return x;
    }
    if (wahl < 33)
        return {Art::Scroll, z.between(0, 8), z.between(-100, 10100)};
    if (wahl < 48) {
        const int t = z.between(0, 9) == 0 ? z.between(0, 30) : z.between(0, 10000);
        return {Art::Zeichnen, z.between(0, 19) == 0 ? 0 : t};
    }
    if (wahl < 56)
        return {Art::Press, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 74)
        return {Art::Move, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 80)
        return {Art::Release, Koordinate(z, 640), Koordinate(z, 480)};
    if (wahl < 90) {
        constexpr int kGroessen[][2] = {{0, 0}, {1, 1}, {2, 3}, {640, 480}, {4000, 40},
                                        {40, 3000}, {320, 240}, {1280, 960}, {30, 30}};
        if (z.between(0, 2) == 0)
            return {Art::Resize, z.between(0, 1400), z.between(0, 1000)};
        const auto& g = kGroessen[z.between(0, int(std::size(kGroessen)) - 1)];
        return {Art::Resize, g[0], g[1]};
    }
    if (wahl < 92)
        return {Art::Minimise};
    if (wahl < 95)
        return {Art::Restore};
    if (wahl < 97)
        return {Art::CloseTempWindow};
    return {Art::Print, z.between(0, 2)};
}

// One run of the program from its start state.
class Programm {
public:
    Programm() {
        Zustand_zuruecksetzen();
        RegisterLumvexResources();
        app_ = std::make_unique<TLumvexApp>(argc_, argv_);
        SetMessageBoxHook([](const std::string&, const std::string&) {});
        app_->Init("LumvexApp");
        ProcessPendingEvents();
        win_ = dynamic_cast<TLumvexWin*>(app_->MainWindow);
    }
    ~Programm() {
        if (app_->MainWindow != nullptr)
            ChooseMenuCommand(app_->MainWindow->HWindow, cm_Exit);
        ProcessPendingEvents();
        app_.reset();
        SetMessageBoxHook(nullptr);
    }
    Programm(const Programm&) = delete;
    Programm& operator=(const Programm&) = delete;

    bool laeuft() const { return win_ != nullptr && win_->HWindow != 0; }

    void ausfuehren(const Aktion& x) {
        TLumvexWin& w = *win_;
        switch (x.art) {
        case Art::Menu:
            ChooseMenuCommand(w.HWindow, std::uint16_t(x.a));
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
            w.EinstellWin->AScrollBar->ScrollAction(sb_ThumbTrack, std::int16_t(x.a));
            w.EinstellWin->AScrollBar->ScrollAction(sb_ThumbPosition, std::int16_t(x.a));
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
        case Art::Restore:
            ShowWindow(w.HWindow, sw_ShowNormal);
            break;
        case Art::CloseTempWindow:
            w.EinstellWin->CloseWindow();
            break;
        case Art::Print:
            if (x.a == 2) {
                CancelNextPrintDialog();
            } else {
                PrintNextTo(x.a == 0 ? PdfPfad() : "/nonexistent-directory/lumvex.pdf");
            }
            ChooseMenuCommand(w.HWindow, cm_Drucken);
            break;
        }
        ProcessPendingEvents();
    }

    // The first invariant that does not hold, or nothing.
    std::optional<std::string> pruefen() {
        if (!laeuft())
            return "das Hauptfenster ist verschwunden";
        if (KurvenZahl < 0 || KurvenZahl > MaxKurvenzahl)
            return "KurvenZahl = " + std::to_string(KurvenZahl);
        for (std::int16_t i = 1; i <= MaxKurvenzahl; ++i)
            if (bool(Kurve[std::size_t(i)]) != (i <= KurvenZahl))
                return "Platz " + std::to_string(i) + " passt nicht zu KurvenZahl";
        std::array<bool, MaxKurvenzahl + 1> gesehen{};
        for (std::int16_t i = 1; i <= KurvenZahl; ++i) {
            const int n = Temperaturfolge.WertNr[std::size_t(i)];
            if (n < 1 || n > KurvenZahl || gesehen[std::size_t(n)])
                return "WertNr ist keine Permutation";
            gesehen[std::size_t(n)] = true;
        }
        if (Frequenz == Wellenlaenge)
            return "nicht genau einer von Frequenz und Wellenlaenge";
        for (std::int16_t i = 1; i <= KurvenZahl; ++i) {
            const TKurve& k = *Kurve[std::size_t(i)];
            for (std::int16_t j = 1; j <= k.Anzahl(); ++j)
                if (!std::isfinite(k.Datensatz[std::size_t(j)]) || k.Datensatz[std::size_t(j)] < 0)
                    return "Kurve " + std::to_string(i) + " Wert " + std::to_string(j) +
                           " ist nicht endlich";
        }
        if (!WienKurve)
            return "die Wienkurve fehlt";
        for (std::int16_t j = 1; j <= WienKurve->Anzahl(); ++j)
            if (!std::isfinite(WienKurve->WDatensatz[std::size_t(j)]))
                return "Wienkurve Wert " + std::to_string(j) + " ist nicht endlich";
        for (std::size_t i = 1; i <= 5; ++i)
            for (std::size_t j = 1; j < i; ++j)
                if (win_->Pen[i].get() == 0 || win_->Pen[i].get() == win_->Pen[j].get())
                    return "nicht genau fünf Kurvenstifte";
        const std::size_t objekte = GdiObjectCount(GdiKind::Pen) + GdiObjectCount(GdiKind::Brush) +
                                    GdiObjectCount(GdiKind::Font);
        if (grundstock_ == 0)
            grundstock_ = objekte;
        // The program holds a fixed set: five pens, two fonts of its own and
        // the diagram's pen and font; nothing may pile up beyond it.
        if (objekte > grundstock_ + 4)
            return "Zahl der Grafikobjekte wächst: " + std::to_string(objekte) + " statt " +
                   std::to_string(grundstock_);
        return std::nullopt;
    }

private:
    void Dialog(std::uint16_t befehl, const Aktion& x) {
        OnNextDialog([&x](TDialog& dialog) {
            for (std::int16_t id : x.ids)
                ClickDlgItem(dialog, id);
            if (x.a == 3)
                CloseDialog(dialog);
            else
                ClickDlgItem(dialog, x.a == 1 ? id_Ok : id_Cancel);
        });
        ChooseMenuCommand(win_->HWindow, befehl);
    }

    static std::string PdfPfad() {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/lumvex-stress-" +
               std::to_string(::getpid()) + ".pdf";
    }

    static inline int argc_ = 1;
    static inline char arg0_[] = "lumvex-stress";
    static inline char* argv_[] = {arg0_, nullptr};
    std::unique_ptr<TLumvexApp> app_;
    TLumvexWin* win_ = nullptr;
    std::size_t grundstock_ = 0;
};

// Runs `folge` in a fresh program; the index of the action after which an
// invariant failed (and why), or nothing.
std::optional<std::pair<std::size_t, std::string>> Durchlauf(const std::vector<Aktion>& folge) {
    Programm p;
    if (auto fehler = p.pruefen())
        return std::pair{std::size_t(0), *fehler};
    for (std::size_t i = 0; i < folge.size(); ++i) {
        p.ausfuehren(folge[i]);
        if (auto fehler = p.pruefen())
            return std::pair{i, *fehler};
    }
    return std::nullopt;
}

// Shortens a failing sequence: drops chunks, then single actions, as long as
// the shorter sequence still fails.
std::vector<Aktion> Verkuerzen(std::vector<Aktion> folge) {
    for (std::size_t stueck = folge.size() / 2; stueck >= 1; stueck /= 2) {
        for (std::size_t start = 0; start + stueck <= folge.size();) {
            std::vector<Aktion> kuerzer(folge.begin(), folge.begin() + long(start));
            kuerzer.insert(kuerzer.end(), folge.begin() + long(start + stueck), folge.end());
            if (auto f = Durchlauf(kuerzer)) {
                kuerzer.resize(f->first + 1);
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
    std::fputs("Aufruf: lumvex-stress --seed S --actions N\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::uint64_t> seed, actions;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--seed")
            seed = Zahl(argv[i + 1]);
        else if (opt == "--actions")
            actions = Zahl(argv[i + 1]);
        else
            return Aufruf();
    }
    if (argc != 5 || !seed || !actions)
        return Aufruf();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    Zufall zufall(*seed);
    std::vector<Aktion> folge;
    std::optional<std::pair<std::size_t, std::string>> fehler;
    {
        Programm p;
        if (auto f = p.pruefen())
            fehler = std::pair{std::size_t(0), *f};
        for (std::uint64_t n = 0; !fehler && n < *actions; ++n) {
            folge.push_back(Zufallsaktion(zufall));
            p.ausfuehren(folge.back());
            if (auto f = p.pruefen())
                fehler = std::pair{folge.size() - 1, *f};
        }
    }
    if (!fehler) {
        std::printf("lumvex-stress: Startwert %llu, %llu Aktionen, alle Bedingungen erfüllt\n",
                    (unsigned long long)*seed, (unsigned long long)*actions);
        return 0;
    }
    std::printf("lumvex-stress: Startwert %llu: nach Aktion %zu verletzt: %s\n",
                (unsigned long long)*seed, fehler->first + 1, fehler->second.c_str());
    folge.resize(fehler->first + 1);
    const auto kurz = Verkuerzen(folge);
    const auto grund = Durchlauf(kurz);
    std::printf("kürzeste gefundene Folge (%zu Aktionen)%s%s:\n", kurz.size(),
                grund ? ", verletzt: " : "", grund ? grund->second.c_str() : "");
    for (const auto& x : kurz)
        std::printf("  %s\n", Beschreibung(x).c_str());
    return 1;
}
