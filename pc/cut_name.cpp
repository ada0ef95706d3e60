#include "pc/cut_name.hpp"

#include <algorithm>
#include <cstdint>
#include <map>

#include "pc/utf8.hpp"

namespace pc {

namespace {

// A name split into cells: the byte offset where each begins, and the size.
struct Cells {
    std::string_view text;
    std::vector<size_t> starts;
    size_t count() const { return starts.size(); }
    size_t end(size_t cell) const { return cell + 1 < starts.size() ? starts[cell + 1] : text.size(); }
    std::string_view at(size_t cell) const { return text.substr(starts[cell], end(cell) - starts[cell]); }
    // Cells [from, to) as text.
    std::string_view span(size_t from, size_t to) const {
        if (from >= to) return {};
        return text.substr(starts[from], end(to - 1) - starts[from]);
    }
};

Cells cellsOf(std::string_view text, CellUnits units) {
    Cells c{text, {}};
    for (size_t i = 0; i < text.size();) {
        c.starts.push_back(i);
        const utf8::Decoded d = units == CellUnits::Utf8 ? utf8::decode(text, i) : utf8::Decoded{};
        i += d.status == utf8::Status::Valid ? d.length : 1;
    }
    return c;
}

// What is shown of a cut name: `head` cells of the start and `tail` of the
// end; with `middle` cells, also the cells from `from`, between two "~".
struct Layout {
    size_t head = 0;
    size_t tail = 0;
    size_t from = 0;
    size_t middle = 0;
};

// A "~" stands only where it leaves something out.
std::string shown(const Cells& c, const Layout& l) {
    std::string out(c.span(0, l.head));
    const size_t tailFrom = c.count() - l.tail;
    if (l.middle == 0) {
        out += '~';
    } else {
        if (l.from > l.head) out += '~';
        out += c.span(l.from, l.from + l.middle);
        if (l.from + l.middle < tailFrom) out += '~';
    }
    out += c.span(tailFrom, c.count());
    return out;
}

// The cut a name gets on its own (it has more cells than the field, which
// has at least 2): the end keeps at least the extension and half of the
// room, the whole last part of a path where it fits, and the start at least
// one cell.
Layout plainLayout(const Cells& c, size_t cells) {
    const size_t room = cells - 1;
    const std::string_view name = c.text;
    const auto cellsFrom = [&](size_t offset) {
        return static_cast<size_t>(c.starts.end() - std::lower_bound(c.starts.begin(), c.starts.end(), offset));
    };
    const size_t slash = name.rfind('/', name.size() > 1 ? name.size() - 2 : 0);
    const size_t dot = name.rfind('.');
    size_t extension = 0;
    if (dot != std::string_view::npos && dot > 0 && (slash == std::string_view::npos || dot > slash + 1)) {
        extension = cellsFrom(dot);
    }
    size_t tail = std::max(extension, (room + 1) / 2);
    if (slash != std::string_view::npos) {
        const size_t lastPart = cellsFrom(slash + 1);
        if (lastPart < room) tail = std::max(tail, lastPart);
    }
    tail = std::min(tail, room - (room > 1 ? 1 : 0));
    return {room - tail, tail, 0, 0};
}

std::string cutCells(const Cells& c, size_t cells) {
    if (c.count() <= cells) return std::string(c.text);
    if (cells == 0) return {};
    if (cells == 1) return "~";
    return shown(c, plainLayout(c, cells));
}

// Cells two names share at their start, and at their end.
size_t commonStart(const Cells& a, const Cells& b) {
    size_t n = 0;
    while (n < a.count() && n < b.count() && a.at(n) == b.at(n)) ++n;
    return n;
}
size_t commonEnd(const Cells& a, const Cells& b) {
    size_t n = 0;
    while (n < a.count() && n < b.count() && a.at(a.count() - 1 - n) == b.at(b.count() - 1 - n)) ++n;
    return n;
}

size_t distance(size_t a, size_t b) { return a > b ? a - b : b - a; }

// How far the names of a group of look-alikes agree: the most cells two of
// them share at the start and at the end, and the cells all of them share
// at the start. In byte order the deepest shared start lies between
// neighbours, and so does the deepest shared end in the order of the names
// read backwards.
struct Agreement {
    size_t deepestStart = 0;
    size_t deepestEnd = 0;
    size_t sharedByAll = 0;
};

Agreement agreementOf(std::vector<const Cells*> group) {
    Agreement a;
    std::sort(group.begin(), group.end(), [](const Cells* x, const Cells* y) { return x->text < y->text; });
    a.sharedByAll = commonStart(*group.front(), *group.back());
    for (size_t i = 1; i < group.size(); ++i)
        a.deepestStart = std::max(a.deepestStart, commonStart(*group[i - 1], *group[i]));
    const auto backwards = [](const Cells* c) {
        std::string out;
        for (size_t k = c->count(); k-- > 0;) out += c->at(k);
        return out;
    };
    std::vector<std::pair<std::string, const Cells*>> reversed;
    for (const Cells* c : group) reversed.emplace_back(backwards(c), c);
    std::sort(reversed.begin(), reversed.end());
    for (size_t i = 1; i < reversed.size(); ++i)
        a.deepestEnd = std::max(a.deepestEnd, commonEnd(*reversed[i - 1].second, *reversed[i].second));
    return a;
}

// The layouts worth trying for a group of look-alikes, best first. With one
// "~", the end (or the start) reaches the deepest place where two of them
// differ, whichever moves the "~" less. Else two "~": a cell or two of the
// start, the end as short as the extension allows, and between them a piece
// that ends where the first two differ, or one further on.
std::vector<Layout> layoutsFor(const Agreement& a, size_t cells, const Layout& plain, size_t shortest) {
    std::vector<Layout> out;
    const size_t room = cells - 1;
    const bool endFits = a.deepestEnd + 2 <= room;  // the start keeps a cell
    const bool startFits = a.deepestStart + 1 <= room;
    const Layout byEnd{room - (a.deepestEnd + 1), a.deepestEnd + 1, 0, 0};
    const Layout byStart{a.deepestStart + 1, room - (a.deepestStart + 1), 0, 0};
    const bool endFirst = !startFits || distance(byEnd.tail, plain.tail) <= distance(byStart.head, plain.head);
    if (endFits && endFirst) out.push_back(byEnd);
    if (startFits) out.push_back(byStart);
    if (endFits && !endFirst) out.push_back(byEnd);
    if (cells < 5 || shortest <= a.sharedByAll + 1) return out;
    const size_t budget = cells - 2;
    const size_t tail = std::min({plain.tail, budget / 3, shortest - a.sharedByAll - 1});
    const size_t head = std::min<size_t>(plain.head, std::max<size_t>(1, (budget - tail) / 4));
    const size_t middle = budget - tail - head;
    for (size_t last = a.sharedByAll; last + tail < shortest; last += middle) {
        const size_t from = std::max(head, last + 1 > middle ? last + 1 - middle : 0);
        if (from + middle + tail > shortest) break;
        out.push_back({head, tail, from, middle});
    }
    return out;
}

}  // namespace

std::string cutName(std::string_view name, size_t cells, CellUnits units) {
    return cutCells(cellsOf(name, units), cells);
}

std::vector<std::string> cutNames(std::span<const std::string> names, size_t cells, CellUnits units) {
    std::vector<Cells> split;
    split.reserve(names.size());
    std::vector<std::string> out;
    out.reserve(names.size());
    std::map<std::string, size_t> uses;  // how many names each shown text stands for
    for (const std::string& name : names) {
        split.push_back(cellsOf(name, units));
        out.push_back(cutCells(split.back(), cells));
        ++uses[out.back()];
    }
    if (cells < 3) return out;
    // Each round moves the cuts of names that still look alike, never onto
    // the text of another name, so the look-alikes only become fewer; a
    // group left alike shares a longer start than before, so the rounds end.
    size_t longest = 0;
    for (const Cells& c : split) longest = std::max(longest, c.count());
    for (size_t round = 0; round <= longest; ++round) {
        std::map<std::string, std::vector<size_t>> alike;
        for (size_t i = 0; i < out.size(); ++i)
            if (uses[out[i]] > 1) alike[out[i]].push_back(i);
        bool moved = false;
        for (const auto& [text, members] : alike) {
            // One of each text: names that are the same text may look the same.
            std::vector<const Cells*> group;
            std::vector<size_t> cut;
            size_t shortest = SIZE_MAX;
            for (const size_t i : members) {
                const bool repeated =
                    std::any_of(group.begin(), group.end(), [&](const Cells* c) { return c->text == names[i]; });
                if (!repeated) group.push_back(&split[i]);
                if (split[i].count() > cells) {
                    cut.push_back(i);
                    shortest = std::min(shortest, split[i].count());
                }
            }
            if (group.size() < 2 || cut.empty()) continue;
            // The layout that tells the most of them apart without taking
            // the text of a name outside the group.
            size_t bestApart = 0;
            std::vector<std::string> best;
            for (const Layout& layout :
                 layoutsFor(agreementOf(group), cells, plainLayout(split[cut.front()], cells), shortest)) {
                std::vector<std::string> next;
                std::map<std::string, std::vector<std::string_view>> textsOf;
                bool taken = false;
                for (const size_t i : cut) {
                    next.push_back(shown(split[i], layout));
                    if (next.back() != text && uses.count(next.back()) != 0 && uses[next.back()] > 0) taken = true;
                    auto& texts = textsOf[next.back()];
                    if (std::find(texts.begin(), texts.end(), names[i]) == texts.end()) texts.push_back(names[i]);
                }
                if (taken) continue;
                size_t apart = 0;
                for (const auto& [shownText, texts] : textsOf) apart += texts.size() == 1;
                if (apart > bestApart) {
                    bestApart = apart;
                    best = std::move(next);
                    if (apart == textsOf.size() && textsOf.size() == cut.size()) break;
                }
            }
            if (best.empty()) continue;
            for (size_t k = 0; k < cut.size(); ++k) {
                std::string& current = out[cut[k]];
                if (best[k] == current) continue;
                --uses[current];
                current = std::move(best[k]);
                ++uses[current];
                moved = true;
            }
        }
        if (!moved) break;
    }
    return out;
}

}  // namespace pc
