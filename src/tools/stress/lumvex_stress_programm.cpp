// lumvex-stress, the program under test and its invariants: the actions
// applied to the real windows, and after each the checks (settings and
// curve store consistent, samples finite, exactly five pens and no leaked
// drawing objects, the picture what a fresh paint draws, failures told and
// dialogs opened), then the child's loop over a whole sequence.
#include "tools/stress/lumvex_stress_programm.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/lumvexapp.h"
#include "app/lumvexwin.h"
#include "automation/automation.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "framework/qt/backend.h"
#include "ids/lumvexde.h"
#include "interaction/einstellwin.h"
#include "model/model.h"
#include "resources/lumvex_resources.h"
#include "surface/framebuffer.h"
#include "surface/gdi.h"
#include "tools/render/render_actions.h"
#include "tools/render/render_options.h"

namespace lumvex::stress {

namespace {

using Uhr = std::chrono::steady_clock;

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
        RegisterLumvexResources();
        fw::SetBackend(fw::qt::QtBackend());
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
            Anwenden({render::ActionKind::Menu, std::int16_t(x.a)});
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
            if (x.a >= 0)
                Anwenden({render::ActionKind::Temp, std::int16_t(x.a)});
            else
                w.EinstellWin->AButton->Click();
            break;
        case Art::Press:
            Anwenden({render::ActionKind::Press, std::int16_t(x.a), std::int16_t(x.b)});
            break;
        case Art::Move:
            Anwenden({render::ActionKind::Move, std::int16_t(x.a), std::int16_t(x.b)});
            break;
        case Art::Release: // at a point of its own, which an address cannot give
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
        const TZustand& Z = app_->Zustand;
        if (Z.KurvenZahl < 0 || Z.KurvenZahl > MaxKurvenzahl)
            return "KurvenZahl = " + std::to_string(Z.KurvenZahl);
        for (std::int16_t i = 1; i <= MaxKurvenzahl; ++i)
            if (bool(Z.Kurve[std::size_t(i)]) != (i <= Z.KurvenZahl))
                return "Platz " + std::to_string(i) + " passt nicht zu KurvenZahl";
        std::array<bool, MaxKurvenzahl + 1> gesehen{};
        for (std::int16_t i = 1; i <= Z.KurvenZahl; ++i) {
            const int n = Z.Temperaturfolge.WertNr[std::size_t(i)];
            if (n < 1 || n > Z.KurvenZahl || gesehen[std::size_t(n)])
                return std::string("WertNr ist keine Permutation");
            gesehen[std::size_t(n)] = true;
        }
        if (Z.Frequenz == Z.Wellenlaenge)
            return std::string("nicht genau einer von Frequenz und Wellenlaenge");
        for (std::int16_t i = 1; i <= Z.KurvenZahl; ++i) {
            const TKurve& k = *Z.Kurve[std::size_t(i)];
            for (std::int16_t j = 1; j <= k.Anzahl(); ++j)
                if (!std::isfinite(k.Datensatz[std::size_t(j)]) || k.Datensatz[std::size_t(j)] < 0)
                    return "Kurve " + std::to_string(i) + " Wert " + std::to_string(j) +
                           " ist nicht endlich";
        }
        if (!Z.WienKurve)
            return std::string("die Wienkurve fehlt");
        for (std::int16_t j = 1; j <= Z.WienKurve->Anzahl(); ++j)
            if (!std::isfinite(Z.WienKurve->WDatensatz[std::size_t(j)]))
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
        const bool geoeffnet = render::RunDialog(*win_, befehl, [&x](TDialog& dialog) {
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
        if (!geoeffnet)
            dialogfehler_ = "der Menübefehl " + std::to_string(befehl) + " öffnet keinen Dialog";
    }

    // An action that lumvex-render and the page's address have too, through
    // their one applier; one it cannot carry out is a failure of the run.
    void Anwenden(const render::Action& aktion) {
        std::string fehler;
        if (!render::ApplyAction(*win_, aktion, nullptr, fehler))
            dialogfehler_ = fehler;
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

} // namespace

void Melden(Bericht& bericht, std::uint64_t i, const std::string& grund) {
    bericht.aktion = i;
    bericht.verletzt = true;
    std::snprintf(bericht.grund, sizeof bericht.grund, "%s", grund.c_str());
}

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

} // namespace lumvex::stress
