// lumvex-stress, the shortening of a failing sequence.
#include "tools/stress/lumvex_stress_verkuerzen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace lumvex::stress {

namespace {

using Uhr = std::chrono::steady_clock;

// The kind of a failure, so that shortening keeps to the same fault.
std::string Art_des_Fehlers(const Ergebnis& e) {
    std::string art;
    // Only the text before the first colon counts, without its digits, so "Zeile 12: a" and "Zeile
    // 7: b" are one kind; without a colon the whole text counts.
    for (char ch : e.grund.substr(0, e.grund.find(':')))
        if (ch < '0' || ch > '9')
            art += ch;
    return art;
}

} // namespace

std::vector<Aktion> Verkuerzen(std::vector<Aktion> folge, const Ergebnis& original,
                               std::chrono::seconds frist) {
    const auto ende = Uhr::now() + frist;
    const std::string art = Art_des_Fehlers(original);
    // Ten actions are tried in chunks of 5, 2 and 1; the lower bound of 1 gives a single action
    // its try too.
    for (std::size_t stueck = std::max<std::size_t>(folge.size() / 2, 1); stueck >= 1;
         stueck /= 2) {
        for (std::size_t start = 0; start + stueck <= folge.size();) {
            // Checked only between runs, so a run under way can overstep the limit.
            if (Uhr::now() > ende) {
                std::printf("(Verkürzen nach %lld s abgebrochen)\n", (long long)frist.count());
                return folge;
            }
            std::vector<Aktion> kuerzer(folge.begin(), folge.begin() + long(start));
            kuerzer.insert(kuerzer.end(), folge.begin() + long(start + stueck), folge.end());
            const Ergebnis e = Lauf(Quelle(&kuerzer), true, false);
            if (e.fehler && Art_des_Fehlers(e) == art) {
                // What follows the failing action is cut as well: a failure at index 3 leaves four
                // actions.
                if (e.aktion + 1 < kuerzer.size())
                    kuerzer.resize(std::size_t(e.aktion) + 1);
                // `start` stays put, because the next chunk has moved up to it.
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

} // namespace lumvex::stress
