#include "tools/render/render_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ids/lumvexde.h"

namespace lumvex::render {

namespace {

// A whole number in [lo, hi] that is the whole of `text`.
std::optional<int> Number(std::string_view text, int lo, int hi) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi)
        return std::nullopt;
    return value;
}

// Two such numbers separated by `sep`.
std::optional<std::pair<int, int>> Pair(std::string_view text, char sep, int lo, int hi) {
    const auto pos = text.find(sep);
    if (pos == std::string_view::npos)
        return std::nullopt;
    auto a = Number(text.substr(0, pos), lo, hi);
    auto b = Number(text.substr(pos + 1), lo, hi);
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

// A comma-separated list of radio buttons of the range dialog.
std::optional<std::vector<std::int16_t>> ButtonList(std::string_view text) {
    std::vector<std::int16_t> ids;
    while (true) {
        const auto pos = text.find(',');
        auto id = Number(text.substr(0, pos), 0, 999);
        if (!id || !IstBereichsknopf(std::int16_t(*id)))
            return std::nullopt;
        ids.push_back(std::int16_t(*id));
        if (pos == std::string_view::npos)
            return ids;
        text.remove_prefix(pos + 1);
    }
}

constexpr int kMenuIds[] = {cm_neu, cm_TempFenster, cm_FreqOrWellenl, cm_Maxima, cm_sichtbar};

// One action of the command line, or nothing when it is not one.
std::optional<Action> ParseAction(std::string_view arg) {
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : arg.substr(eq + 1);
    const bool hasValue = eq != std::string_view::npos;
    if (name == "release" && !hasValue)
        return Action{ActionKind::Release};
    if (!hasValue)
        return std::nullopt;
    if (name == "temp") {
        if (auto t = Number(value, 0, 10000))
            return Action{ActionKind::Temp, std::int16_t(*t)};
    } else if (name == "menu") {
        auto id = Number(value, 0, 65535);
        if (id && std::find(std::begin(kMenuIds), std::end(kMenuIds), *id) != std::end(kMenuIds))
            return Action{ActionKind::Menu, std::int16_t(*id)};
    } else if (name == "ranges" || name == "ranges-cancel") {
        if (auto ids = ButtonList(value))
            return Action{name == "ranges" ? ActionKind::Ranges : ActionKind::RangesCancel, 0, 0,
                          *ids};
    } else if (name == "width") {
        if (auto w = Number(value, 1, 3))
            return Action{ActionKind::Width, std::int16_t(*w)};
    } else if (name == "press" || name == "move") {
        if (auto p = Pair(value, ',', -32768, 32767))
            return Action{name == "press" ? ActionKind::Press : ActionKind::Move,
                          std::int16_t(p->first), std::int16_t(p->second)};
    } else if (name == "print") {
        if (!value.empty())
            return Action{ActionKind::Print, 0, 0, {}, std::string(value)};
    }
    return std::nullopt;
}

} // namespace

std::optional<double> ScaleFactor(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 3 || !digits(whole) || !digits(decimals) ||
        (point != std::string_view::npos && (decimals.empty() || decimals.size() > 2)))
        return std::nullopt;
    int hundredths = 0;
    for (const char c : whole)
        hundredths = hundredths * 10 + (c - '0');
    hundredths *= 100;
    if (!decimals.empty())
        hundredths += (decimals[0] - '0') * 10 + (decimals.size() > 1 ? decimals[1] - '0' : 0);
    if (hundredths == 0)
        return std::nullopt;
    return hundredths / 100.0;
}

namespace {

// The device pixels of a logical length at a scale factor, as the screen's
// framebuffer has them.
long long DevicePixels(int logical, double scale) {
    return std::llround(std::nearbyint(logical * scale));
}

} // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            ParseResult result;
            result.help = true;
            return result;
        }
        if (arg == "--size" || arg == "--scale" || arg == "--png" || arg == "--log" ||
            arg == "--csv") {
            if (i + 1 >= args.size())
                return {std::nullopt, "Option " + arg + " braucht einen Wert"};
            const std::string& value = args[++i];
            if (arg == "--size") {
                auto size = Pair(value, 'x', 1, MaxSide);
                if (!size || (long long)size->first * size->second > MaxPixels)
                    return {std::nullopt, "ungültige Größe für --size: " + value +
                                              " (erlaubt: 1x1 bis " + std::to_string(MaxSide) +
                                              "x" + std::to_string(MaxSide) + ", höchstens " +
                                              std::to_string(MaxPixels) + " Bildpunkte)"};
                options.width = size->first;
                options.height = size->second;
            } else if (arg == "--scale") {
                if (!ScaleFactor(value))
                    return {std::nullopt, "ungültiger Maßstab für --scale: " + value +
                                              " (erlaubt: eine Zahl über 0 mit höchstens zwei "
                                              "Nachkommastellen, etwa 1.5 oder 2)"};
                options.scale = value;
            } else if (value.empty()) {
                return {std::nullopt, "Option " + arg + " braucht einen Dateinamen"};
            } else if (arg == "--png") {
                options.png = value;
            } else if (arg == "--log") {
                options.log = value;
            } else {
                options.csv = value;
            }
            continue;
        }
        if (arg.starts_with("-"))
            return {std::nullopt, "unbekannte Option: " + arg};
        auto action = ParseAction(arg);
        if (!action)
            return {std::nullopt, "unbekannte oder fehlerhafte Aktion: " + arg};
        options.actions.push_back(*action);
    }
    const double scale = *ScaleFactor(options.scale);
    const long long w = DevicePixels(options.width, scale);
    const long long h = DevicePixels(options.height, scale);
    if (w < 1 || h < 1 || w > MaxSide || h > MaxSide || w * h > MaxPixels)
        return {std::nullopt, "--size " + std::to_string(options.width) + "x" +
                                  std::to_string(options.height) + " mit --scale " + options.scale +
                                  " ergibt " + std::to_string(w) + "x" + std::to_string(h) +
                                  " Bildpunkte (erlaubt: höchstens " + std::to_string(MaxSide) +
                                  "x" + std::to_string(MaxSide) + " und " +
                                  std::to_string(MaxPixels) + " Bildpunkte)"};
    return {options, ""};
}

const char* UsageText() {
    static const std::string text = [] {
        std::string usage =
            R"(Aufruf: lumvex-render [--size BxH] [--scale S] [--png DATEI] [--log DATEI] [--csv DATEI] [AKTION ...]

Zeichnet das Diagramm von Lumvex ohne Bildschirm, wie es das Programm zeigen würde,
nachdem die Aktionen der Reihe nach ausgeführt wurden.

Optionen:
  --size BxH    Größe der Zeichenfläche des Hauptfensters in Bildpunkten (Vorgabe
                640x480): je Seite 1 bis @SIDE@, zusammen höchstens @PIXELS@ Bildpunkte
                (etwa @SQUARE@x@SQUARE@ oder @SIDE@x@STRIP@)
  --scale S     Maßstab des Bildschirms (Vorgabe 1; etwa 1.25, 1.5 oder 2): das Bild hat
                B*S x H*S Bildpunkte, genau wie der Bildschirm bei diesem Maßstab
  --png DATEI   die Zeichenfläche als PNG-Bild
  --log DATEI   alle Zeichenaufrufe ab dem letzten Neuzeichnen, eine Zeile je Aufruf
  --csv DATEI   die Werte der gespeicherten Kurven: Kopfzeile "x,T1,T2,...", dann je
                Gitterpunkt x und die Werte der Kurven
  --help        diese Hilfe

Jede DATEI darf "-" sein: die Standardausgabe (für höchstens eine Ausgabe). Alle
Ausgaben eines Laufs werden am Ende zusammen geschrieben oder keine; eine ältere
Datei gleichen Namens bleibt bei einem Fehler unverändert.

Aktionen:
  temp=K              Temperatur K (0 bis 10000) einstellen und "Zeichnen" drücken
  menu=ID             Menüpunkt wählen: 101 Neu, 201 Fenster für Temperatur,
                      301 Frequenz oder Wellenlänge, 302 Wiensches Verschiebungsges.,
                      304 sichtbares Spektrum
  ranges=ID,...       "Wertebereiche" öffnen, die Knöpfe anklicken (106-108 Wellenlänge,
                      111-113 Frequenz, 116-119 Strahldichte), "Ok" drücken
  ranges-cancel=ID,...  ebenso, aber "Abbruch" drücken
  width=W             "Linienstärke einstellen": Dicke W (1 bis 3), "Ok"
  press=X,Y           linke Maustaste bei (X, Y) drücken (Fadenkreuz)
  move=X,Y            Maus nach (X, Y) bewegen
  release             linke Maustaste loslassen
  print=DATEI         "Drucken..." wählen und in die PDF-Datei DATEI drucken

Beispiel für ein Arbeitsblatt:
  lumvex-render --png strahlung.png temp=3000 temp=4000 temp=5000 menu=302 menu=304
)";
        auto put = [&usage](const std::string& mark, long long value) {
            for (auto at = usage.find(mark); at != std::string::npos; at = usage.find(mark))
                usage.replace(at, mark.size(), std::to_string(value));
        };
        long long square = 1;
        while ((square + 1) * (square + 1) <= MaxPixels)
            ++square;
        put("@SIDE@", MaxSide);
        put("@PIXELS@", MaxPixels);
        put("@SQUARE@", square);
        put("@STRIP@", MaxPixels / MaxSide);
        return usage;
    }();
    return text.c_str();
}

} // namespace lumvex::render
