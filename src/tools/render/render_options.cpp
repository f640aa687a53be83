/*
 * Turns argument strings into an Options value or a German refusal, and builds the help text from
 * the same tables and limits. ParseArguments walks the arguments in order, takes options together
 * with their value and hands everything else to ParseAction, which relies on small strict parsers
 * for numbers, pairs and lists. Those parsers report failure as nullopt, and the callers up the
 * chain add the wording. The first problem met ends the parse, so a caller never gets half-filled
 * options. The size after scaling is judged last, once all arguments are read.
 */
#include "tools/render/render_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ids/lumvexde.h"
#include "resources/lumvex_resources.h"
#include "surface/codepage.h"

namespace lumvex::render {

namespace {

// A whole number in [lo, hi] that is the whole of `text`.
std::optional<int> Number(std::string_view text, int lo, int hi) {
    // from_chars skips no blanks, takes no plus sign and ignores the locale, so " 5" and "+5" are
    // refused while "-5" and "007" pass.
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with end refuses trailing characters: "12a" converts to 12 but stops one
    // character early. A number too large for int arrives here as an error code, not as a wrapped
    // value.
    if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi)
        return std::nullopt;
    return value;
}

// Two such numbers separated by `sep`.
std::optional<std::pair<int, int>> Pair(std::string_view text, char sep, int lo, int hi) {
    // The split is at the first separator. A further one lands in the second part and makes Number
    // fail there, so "1,2,3" is refused because "2,3" is no number.
    const auto pos = text.find(sep);
    if (pos == std::string_view::npos)
        return std::nullopt;
    auto a = Number(text.substr(0, pos), lo, hi);
    auto b = Number(text.substr(pos + 1), lo, hi);
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

// Also the list of what menu= accepts: a command missing here is refused even by its number.
// Refusals take their choices from this table, and the help shows a row when its id is found in
// LumvexMenu.
constexpr NamedId kMenuNames[] = {
    {"neu", cm_neu},
    {"temperaturfenster", cm_TempFenster},
    {"frequenz", cm_FreqOrWellenl},
    {"wien", cm_Maxima},
    {"spektrum", cm_sichtbar},
};

// Accepted names and numbers of ranges= and ranges-cancel=, used in the same way; the order is the
// one RangeButtonNames promises.
constexpr NamedId kRangeButtonNames[] = {
    {"w2000", id_Wellenlaenge2000},   {"w6000", id_Wellenlaenge6000},
    {"w12000", id_Wellenlaenge12000}, {"f50", id_Frequenz50},
    {"f100", id_Frequenz100},         {"f400", id_Frequenz400},
    {"y15", id_Strahldichte15},       {"y150", id_Strahldichte150},
    {"y1500", id_Strahldichte1500},   {"y15000", id_Strahldichte15000},
};

// The id that `text` stands for among `names`: a name of the table or the
// number of one of its ids.
std::optional<std::int16_t> NamedOrNumbered(std::string_view text, std::span<const NamedId> names) {
    // The upper limit is the largest std::int16_t. The number is no way around the table: "302"
    // gives the id of "wien" because that row holds 302, while a number found in no row falls
    // through to nullopt.
    const auto number = Number(text, 0, 32767);
    for (const NamedId& named : names)
        if (text == named.name || (number && *number == named.id))
            return named.id;
    return std::nullopt;
}

// "a, b, c oder eine der Nummern 1, 2, 3": every name of `names`, then
// every number.
std::string Choices(std::span<const NamedId> names) {
    std::string list;
    for (const NamedId& named : names)
        list += std::string(list.empty() ? "" : ", ") + named.name;
    list += " oder eine der Nummern ";
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i > 0 ? ", " : "") + std::to_string(names[i].id);
    return list;
}

// A comma-separated list of radio buttons of the range dialog.
std::optional<std::vector<std::int16_t>> ButtonList(std::string_view text) {
    std::vector<std::int16_t> ids;
    while (true) {
        // Without a comma pos is npos, and substr then yields the whole rest as the last entry.
        // For "y150,f50" the first round takes "y150" and leaves "f50", the second takes "f50" and
        // returns both ids in that order; repeated buttons are kept.
        const auto pos = text.find(',');
        auto id = NamedOrNumbered(text.substr(0, pos), kRangeButtonNames);
        // An empty entry matches no name and no number, so an empty list, a doubled comma and a
        // trailing comma are each refused here.
        if (!id)
            return std::nullopt;
        ids.push_back(*id);
        if (pos == std::string_view::npos)
            return ids;
        text.remove_prefix(pos + 1);
    }
}

// One action of the command line, or what the action allows when `arg` is
// not one: an action's values ("Temperatur 0 bis 10000 K"), or the actions
// there are.
struct ParsedAction {
    // When this is empty, `allowed` tells the two failures apart: filled for a known action with a
    // bad value, empty for a name that is no action. ParseArguments picks its message by that.
    std::optional<Action> action;
    std::string allowed;
};

ParsedAction ParseAction(std::string_view arg) {
    // Only the first equals sign splits, so a file name may contain more of them: "print=a=b.pdf"
    // prints into "a=b.pdf".
    const auto eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : arg.substr(eq + 1);
    // Separates "release" from "release=", which both have an empty value. The other actions need
    // no such test, since their checks refuse an empty value anyway.
    const bool hasValue = eq != std::string_view::npos;
    if (name == "release")
        return hasValue ? ParsedAction{std::nullopt, "release ohne Wert"}
                        : ParsedAction{Action{ActionKind::Release}, ""};
    // The limits given to Number here and below lie within std::int16_t, so the casts into Action
    // lose nothing.
    if (name == "temp") {
        if (auto t = Number(value, 0, 10000))
            return {Action{ActionKind::Temp, std::int16_t(*t)}, ""};
        return {std::nullopt, "Temperatur 0 bis 10000 K"};
    }
    if (name == "menu") {
        if (auto id = NamedOrNumbered(value, kMenuNames))
            return {Action{ActionKind::Menu, *id}, ""};
        return {std::nullopt, "Menüpunkt " + Choices(kMenuNames)};
    }
    if (name == "ranges" || name == "ranges-cancel") {
        if (auto ids = ButtonList(value))
            return {Action{name == "ranges" ? ActionKind::Ranges : ActionKind::RangesCancel, 0, 0,
                           *ids},
                    ""};
        return {std::nullopt,
                "Knöpfe durch Kommas getrennt, je Knopf " + Choices(kRangeButtonNames)};
    }
    if (name == "width") {
        if (auto w = Number(value, 1, 3))
            return {Action{ActionKind::Width, std::int16_t(*w)}, ""};
        return {std::nullopt, "Dicke 1 bis 3"};
    }
    // The limits are exactly those of std::int16_t, the type of the coordinates in Action.
    // Negative positions are accepted, such as "move=-5,20".
    if (name == "press" || name == "move") {
        if (auto p = Pair(value, ',', -32768, 32767))
            return {Action{name == "press" ? ActionKind::Press : ActionKind::Move,
                           std::int16_t(p->first), std::int16_t(p->second)},
                    ""};
        return {std::nullopt, "X,Y: zwei ganze Zahlen von -32768 bis 32767"};
    }
    if (name == "print") {
        if (!value.empty())
            return {Action{ActionKind::Print, 0, 0, {}, std::string(value)}, ""};
        return {std::nullopt, "ein Dateiname nach print="};
    }
    // Both members empty marks an unknown name; any refusal of a known action above must therefore
    // carry a text.
    return {std::nullopt, ""};
}

} // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const NamedId> MenuNames() {
    return kMenuNames;
}

std::span<const NamedId> RangeButtonNames() {
    return kRangeButtonNames;
}

// Works in whole hundredths to stay clear of the locale and of accumulated rounding: "1.25" gives
// 1, then 100, then 125, and returns 1.25; "1.5" gives 150. Signs, exponents and blanks fail the
// digit test.
std::optional<double> ScaleFactor(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // True for an empty part as well, which is why the test below asks separately for digits
    // before the point and, if there is a point, after it: ".5" and "2." are refused.
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Three digits before the point and two after it keep the sum at 99999 or less, far from an
    // int overflow.
    if (whole.empty() || whole.size() > 3 || !digits(whole) || !digits(decimals) ||
        (point != std::string_view::npos && (decimals.empty() || decimals.size() > 2)))
        return std::nullopt;
    int hundredths = 0;
    for (const char c : whole)
        hundredths = hundredths * 10 + (c - '0');
    hundredths *= 100;
    // A single decimal counts as tenths, so "1.5" adds 50 and "1.05" adds 5.
    if (!decimals.empty())
        hundredths += (decimals[0] - '0') * 10 + (decimals.size() > 1 ? decimals[1] - '0' : 0);
    // Refuses "0", "0.0" and "0.00", which pass the digit tests but would scale the picture to
    // nothing.
    if (hundredths == 0)
        return std::nullopt;
    return hundredths / 100.0;
}

// The sides are compared before the product is formed, so the multiplication works on values
// already bounded by MaxSide.
bool DeviceSize::Drawable() const {
    return width >= 1 && height >= 1 && width <= MaxSide && height <= MaxSide &&
           width * height <= MaxPixels;
}

std::string DeviceSize::Text() const {
    return std::to_string(width) + "x" + std::to_string(height);
}

DeviceSize DeviceSizeOf(int width, int height, double scale) {
    // As the screen's framebuffer rounds them.
    return {std::llround(std::nearbyint(width * scale)),
            std::llround(std::nearbyint(height * scale))};
}

std::string DeviceSizeLimits() {
    return "(erlaubt: höchstens " + std::to_string(MaxSide) + "x" + std::to_string(MaxSide) +
           " und " + std::to_string(MaxPixels) + " Bildpunkte)";
}

namespace {

// How a refusal names a size given as `value`: "--size 9000x100" or "size=9000x100".
std::string SizeNamed(Syntax syntax, const std::string& value) {
    return (syntax == Syntax::Address ? "size=" : "--size ") + value;
}

std::string UnknownAction(Syntax syntax, const std::string& arg) {
    return "unbekannte Aktion: " + arg +
           " (erlaubt: " + (syntax == Syntax::Address ? "size=, " : "") +
           "temp=, menu=, ranges=, ranges-cancel=, width=, press=, move=, release, print=)";
}

bool IsOption(Syntax syntax, const std::string& arg) {
    // In an address, names such as "--png" are not options; they go on to ParseAction and are
    // refused as unknown actions.
    if (syntax == Syntax::Address)
        return arg == "--size";
    return arg == "--size" || arg == "--scale" || arg == "--png" || arg == "--log" ||
           arg == "--csv";
}

} // namespace

ParseResult ParseArguments(const std::vector<std::string>& args, Syntax syntax) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends the parse at once, with neither options nor an error set. A mistake further
        // left is reported instead, and one further right goes unnoticed.
        if (syntax == Syntax::CommandLine && (arg == "--help" || arg == "-h")) {
            ParseResult result;
            result.help = true;
            return result;
        }
        if (IsOption(syntax, arg)) {
            if (i + 1 >= args.size())
                return {std::nullopt, "Option " + arg + " braucht einen Wert"};
            // The value is consumed whatever it looks like. That lets "-" stand for standard
            // output, but also makes "--help" after "--png" a file name.
            const std::string& value = args[++i];
            if (arg == "--size") {
                // Pair bounds each side; the product is formed in long long because it may exceed
                // an int. A repeated --size replaces the earlier one.
                auto size = Pair(value, 'x', 1, MaxSide);
                if (!size || (long long)size->first * size->second > MaxPixels)
                    return {std::nullopt,
                            (syntax == Syntax::Address ? "ungültige Größe: size=" + value
                                                       : "ungültige Größe für --size: " + value) +
                                " (erlaubt: 1x1 bis " + std::to_string(MaxSide) + "x" +
                                std::to_string(MaxSide) + ", höchstens " +
                                std::to_string(MaxPixels) + " Bildpunkte)"};
                options.width = size->first;
                options.height = size->second;
            } else if (arg == "--scale") {
                if (!ScaleFactor(value))
                    return {std::nullopt, "ungültiger Maßstab für --scale: " + value +
                                              " (erlaubt: eine Zahl über 0 und unter 1000 mit "
                                              "höchstens zwei Nachkommastellen, etwa 1.5 oder 2)"};
                // The text is kept, not the factor, so a refusal can quote it as typed. Only text
                // that ScaleFactor accepts may be stored, because the final check dereferences its
                // result untested.
                options.scale = value;
            } else if (value.empty()) {
                // An empty string in Options means that the output was not asked for, and the test
                // for a second file depends on that.
                return {std::nullopt, "Option " + arg + " braucht einen Dateinamen"};
            } else {
                // A second file for the same output would leave the first
                // unwritten while the run says it succeeded.
                std::string& file = arg == "--png"   ? options.png
                                    : arg == "--log" ? options.log
                                                     : options.csv;
                if (!file.empty())
                    return {std::nullopt, "Option " + arg + " ist zweimal angegeben: " + file +
                                              " und " + value + " (je Ausgabe eine Datei)"};
                file = value;
            }
            continue;
        }
        // Reached after the known options, so a lone "-" is refused here too. Negative coordinates
        // are unaffected, since such an argument begins with the action's name.
        if (syntax == Syntax::CommandLine && arg.starts_with("-"))
            return {std::nullopt, "unbekannte Option: " + arg +
                                      " (erlaubt: --size, --scale, --png, --log, --csv, --help)"};
        auto parsed = ParseAction(arg);
        if (!parsed.action && parsed.allowed.empty())
            return {std::nullopt, UnknownAction(syntax, arg)};
        if (!parsed.action)
            return {std::nullopt,
                    "fehlerhafte Aktion: " + arg + " (erlaubt: " + parsed.allowed + ")"};
        options.actions.push_back(*parsed.action);
    }
    // Waits until after the loop because --size and --scale may come in either order. 640x480 at
    // scale 10 would be 6400x4800, or 30720000 pixels, above the 16777216 of MaxPixels, although
    // the size alone is accepted.
    if (const DeviceSize device =
            DeviceSizeOf(options.width, options.height, *ScaleFactor(options.scale));
        !device.Drawable())
        return {std::nullopt, SizeNamed(syntax, std::to_string(options.width) + "x" +
                                                    std::to_string(options.height)) +
                                  " mit --scale " + options.scale + " ergibt " + device.Text() +
                                  " Bildpunkte " + DeviceSizeLimits()};
    return {options, ""};
}

namespace {

// The name of `id` among `names`, or nullptr.
const char* NameOf(std::int16_t id, std::span<const NamedId> names) {
    // The reverse of NamedOrNumbered. The help uses nullptr to pass over items that no action can
    // choose.
    for (const NamedId& named : names)
        if (named.id == id)
            return named.name;
    return nullptr;
}

// One line of the help's list: indented, the name and number padded to a
// column, then what it stands for.
std::string ChoiceLine(const char* name, std::int16_t id, const std::string& choice) {
    std::string line =
        "                        " + std::string(name) + " (" + std::to_string(id) + ")";
    // Pads to column 50 but leaves at least two blanks: a line of 40 characters grows to 50, one
    // of 49 to 51.
    line.resize(std::max<std::size_t>(line.size() + 2, 50), ' ');
    return line + choice + "\n";
}

// The menu items of the menu= names, with their texts as the menu shows
// them (without the mark of the underlined letter).
std::string MenuLines() {
    // Follows the order of LumvexMenu and looks at the items directly inside its popups. An item
    // without a text is skipped before its id is looked up.
    std::string lines;
    for (const TMenuItemTemplate& menu : LumvexMenu.items)
        for (const TMenuItemTemplate& item : menu.popup)
            if (const char* name =
                    item.text ? NameOf(std::int16_t(item.id), kMenuNames) : nullptr) {
                // The resource texts are in code page 1252 while the help is UTF-8, so they are
                // converted before being added.
                std::string text = Cp1252ToUtf8(item.text);
                std::erase(text, '&');
                lines += ChoiceLine(name, std::int16_t(item.id), "\"" + text + "\"");
            }
    return lines;
}

// The radio buttons of the ranges= names under their group's title, with
// their texts as the dialog shows them.
std::string RangeButtonLines() {
    std::string lines;
    // The headings come out right only while each group box stands before its buttons in
    // Dial2Dialog, since the items are written in the order met.
    for (const TDialogItemTemplate& item : Dial2Dialog.items) {
        if (item.kind == TControlKind::GroupBox) {
            lines += "                      \"" + Cp1252ToUtf8(item.text) + "\":\n";
        } else if (const char* name = NameOf(item.id, kRangeButtonNames)) {
            std::string text = Cp1252ToUtf8(item.text);
            // Drops leading blanks of the button's text, which would shift it out of the column.
            text.erase(0, text.find_first_not_of(' '));
            lines += ChoiceLine(name, item.id, text);
        }
    }
    return lines;
}

} // namespace

const char* UsageText() {
    // Built on the first call and kept in a static, so the returned pointer stays valid for later
    // use and repeated calls cost nothing.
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
  --csv DATEI   die Werte der gespeicherten Kurven: Kopfzeile "x,T3000,T5000,..." (je
                Kurve ihre Temperatur in K), dann je Gitterpunkt x und die Werte der
                Kurven, mit Dezimalpunkt
  --help        diese Hilfe

Ein Lauf braucht mindestens eine Ausgabe (--png, --log, --csv oder print=);
--png, --log und --csv je höchstens einmal. Jede DATEI darf "-" sein: die
Standardausgabe (für höchstens eine Ausgabe). Alle Ausgaben eines Laufs werden
am Ende zusammen geschrieben oder keine; eine ältere Datei gleichen Namens bleibt
bei einem Fehler unverändert.

Aktionen:
  temp=K              Temperatur K (0 bis 10000) einstellen und "Zeichnen" drücken
  menu=PUNKT          Menüpunkt wählen, mit Namen oder Nummer:
@MENU@  ranges=KNOPF,...    "Wertebereiche" öffnen, die Knöpfe anklicken und "Ok" drücken;
                      je Knopf sein Name oder seine Nummer:
@RANGES@  ranges-cancel=KNOPF,...  ebenso, aber "Abbruch" drücken
  width=W             "Linienstärke einstellen": Dicke W (1 bis 3), "Ok"
  press=X,Y           linke Maustaste bei (X, Y) drücken (Fadenkreuz)
  move=X,Y            Maus nach (X, Y) bewegen
  release             linke Maustaste loslassen
  print=DATEI         "Drucken..." wählen und in die PDF-Datei DATEI drucken

Beispiel für ein Arbeitsblatt:
  lumvex-render --png strahlung.png temp=3000 temp=4000 temp=5000 menu=wien menu=spektrum
)";
        // Replaces every occurrence, as @SIDE@ stands in the text more than once. The search
        // restarts at the beginning each time, so a value must not contain its own mark or the
        // loop would not end.
        auto put = [&usage](const std::string& mark, const std::string& value) {
            for (auto at = usage.find(mark); at != std::string::npos; at = usage.find(mark))
                usage.replace(at, mark.size(), value);
        };
        // Finds the largest square within MaxPixels in whole numbers, without a rounded root:
        // 4096, as 4096 times 4096 is 16777216.
        long long square = 1;
        while ((square + 1) * (square + 1) <= MaxPixels)
            ++square;
        put("@SIDE@", std::to_string(MaxSide));
        put("@PIXELS@", std::to_string(MaxPixels));
        put("@SQUARE@", std::to_string(square));
        // The division rounds down, so the strip shown as an example stays within MaxPixels.
        put("@STRIP@", std::to_string(MaxPixels / MaxSide));
        // Each generated line ends with a line break, which is why the text after @MENU@ and
        // @RANGES@ continues directly behind the mark.
        put("@MENU@", MenuLines());
        put("@RANGES@", RangeButtonLines());
        return usage;
    }();
    return text.c_str();
}

} // namespace lumvex::render
