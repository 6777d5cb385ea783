// lgbdump --tables TABLEFILE
//
// Prints what the program's reader loaded from a decompression table file, as name=value lines:
// set.<i>.<field>, set.<i>.band.<j>.<field>, set.<i>.stop.<j>, set.<i>.row.<j>.<field> with
// set.<i>.row.<j>.stop.<k>, set.<i>.link.rg|gnd|fly (table index or -1), and rg.<i>, gnd.<i>,
// fly.<i> with their arrays as <field>.<k> and their rows as <kind>.<i>.row.<j>.<field>. Values as
// stored: seconds, metres, m/s; a letter as itself, NUL as nothing; a list entry the file did not
// supply as nothing. Indices start at 0. A file without a usable set prints refused=<message key>
// and exits 3; one with a value no table can mean prints the key and line=<its line> and exits 3.
#include <cstdio>
#include <string>
#include <vector>

#include "deco/logic/decotables.h"
#include "lgbdump.h"
#include "platform/cnumber.h"

namespace lgbdump {
namespace {

// Writes one name=value line to stdout. Every other printer here ends in this one, so the line
// format is set in one place.
void put(const std::string& name, const std::string& value) {
    std::printf("%s=%s\n", name.c_str(), value.c_str());
}
// deco::notGiven marks a value the file did not supply. It prints as an empty value ("name="), so
// a missing value stays distinct from 0.
void putInt(const std::string& name, std::int32_t v) {
    put(name, v == deco::notGiven ? std::string() : platform::formatInt(v));
}
// A NUL letter prints as an empty value, like a missing number.
void putChar(const std::string& name, char c) {
    put(name, c == '\0' ? std::string() : std::string(1, c));
}

// One line per element, numbered from 0 after a dot. For example, name "set.0.stop" with values
// {3, 6} prints set.0.stop.0=3 and set.0.stop.1=6. An empty vector prints nothing.
void putInts(const std::string& name, const std::vector<std::int32_t>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) putInt(name + "." + std::to_string(k), values[k]);
}
// Works like putInts, one line per letter of the string, so a NUL inside the string prints as an
// empty value at its index.
void putLetters(const std::string& name, const std::string& letters) {
    for (std::size_t k = 0; k < letters.size(); ++k) putChar(name + "." + std::to_string(k), letters[k]);
}

// The rg, gnd and fly tables all have these three head fields, so one template serves all three. p
// must already end in a dot.
template <typename Table>
void putHead(const std::string& p, const Table& t) {
    putInt(p + "columnCount", t.columnCount);
    putInt(p + "altitudeFrom", t.altitudeFrom);
    putInt(p + "altitudeTo", t.altitudeTo);
}

// Checks the arguments, loads the table file and turns the load result into an exit code. A
// missing or unreadable file is told on stderr with exit 1. A file that is refused prints a
// refused= key on stdout with exit 3. A loaded file prints sets, then rg, gnd and fly tables, in
// that order, and returns 0.
int dumpTables(const Args& args) {
    // Anything but exactly "--tables FILE" gets the usage text.
    if (args.size() != 2 || args[0] != "--tables") return usage();
    deco::DecoTables t;
    deco::TableLoadDetail detail;
    switch (deco::loadDecoTables(args[1], t, detail)) {
        case deco::TableLoadResult::Missing:
            std::fprintf(stderr, "1 the table file does not exist\n");
            return 1;
        case deco::TableLoadResult::CannotOpen:
            // The reason comes from the read refusal that loadDecoTables left in detail.
            std::fprintf(stderr, "2 the table file cannot be read: %s\n",
                         platform::readRefusalName(detail.read.refusal));
            return 1;
        case deco::TableLoadResult::NoUsableSet:
            put("refused", "MAINFORM_STR181");
            return 3;
        case deco::TableLoadResult::ImpossibleValue:
            put("refused", "MAINFORM_STR182");
            // Printed through putInt, so a line number equal to notGiven would print as an empty
            // value.
            putInt("line", detail.impossibleLine);
            return 3;
        case deco::TableLoadResult::Loaded:
            break;
    }
    for (std::size_t i = 0; i < t.sets.size(); ++i) {
        const deco::DecoSet& s = t.sets[i];
        // Every field name of set i starts with this prefix, which includes the trailing dot.
        const std::string p = "set." + std::to_string(i) + ".";
        putInt(p + "stopCount", s.stopCount);
        putInt(p + "altitudeFrom", s.altitudeFrom);
        putInt(p + "altitudeTo", s.altitudeTo);
        putInt(p + "safetyStopDepth", s.safetyStopDepth);
        putInt(p + "safetyStopTime", s.safetyStopTime);
        putChar(p + "group", s.group);
        for (std::size_t j = 0; j < s.ascentBands.size(); ++j) {
            const std::string b = p + "band." + std::to_string(j) + ".";
            putInt(b + "shallowDepth", s.ascentBands[j].shallowDepth);
            putInt(b + "deepDepth", s.ascentBands[j].deepDepth);
            // The speed is a double, so it is printed in its shortest form rather than through
            // putInt, and no notGiven check applies to it.
            put(b + "ascentSpeed", platform::formatDoubleShortest(s.ascentBands[j].ascentSpeed));
        }
        putInts(p + "stop", s.stopDepths);
        for (std::size_t j = 0; j < s.rows.size(); ++j) {
            const std::string r = p + "row." + std::to_string(j) + ".";
            putInt(r + "depth", s.rows[j].depth);
            putInt(r + "bottomTime", s.rows[j].bottomTime);
            putChar(r + "group", s.rows[j].group);
            putInts(r + "stop", s.rows[j].stopTimes);
        }
        // These are indices into rgTables, gndTables and flyTables, with -1 for none.
        putInt(p + "link.rg", s.rgTable);
        putInt(p + "link.gnd", s.gndTable);
        putInt(p + "link.fly", s.flyTable);
    }
    for (std::size_t i = 0; i < t.rgTables.size(); ++i) {
        const deco::RgTable& g = t.rgTables[i];
        const std::string p = "rg." + std::to_string(i) + ".";
        putHead(p, g);
        putInts(p + "columnDepths", g.columnDepths);
        for (std::size_t j = 0; j < g.rows.size(); ++j) {
            const std::string r = p + "row." + std::to_string(j) + ".";
            putChar(r + "group", g.rows[j].group);
            putInts(r + "times", g.rows[j].times);
        }
    }
    for (std::size_t i = 0; i < t.gndTables.size(); ++i) {
        const deco::GndTable& g = t.gndTables[i];
        const std::string p = "gnd." + std::to_string(i) + ".";
        putHead(p, g);
        putLetters(p + "columnGroups", g.columnGroups);
        for (std::size_t j = 0; j < g.rows.size(); ++j) {
            const std::string r = p + "row." + std::to_string(j) + ".";
            putChar(r + "group", g.rows[j].group);
            putInt(r + "cabinFlightWait", g.rows[j].cabinFlightWait);
            putInt(r + "zeroGroupTime", g.rows[j].zeroGroupTime);
            putInts(r + "times", g.rows[j].times);
        }
    }
    for (std::size_t i = 0; i < t.flyTables.size(); ++i) {
        const deco::FlyTable& f = t.flyTables[i];
        const std::string p = "fly." + std::to_string(i) + ".";
        putHead(p, f);
        putLetters(p + "columnGroups", f.columnGroups);
        for (std::size_t j = 0; j < f.rows.size(); ++j) {
            const std::string r = p + "row." + std::to_string(j) + ".";
            putInt(r + "value", f.rows[j].value);
            putInts(r + "times", f.rows[j].times);
        }
    }
    return 0;
}

// Built during static initialization, this object hands the verb, its usage text and dumpTables to
// VerbRegistration. The anonymous namespace keeps it local to this file.
const VerbRegistration registration("--tables", "--tables TABLEFILE", dumpTables);

}  // namespace
}  // namespace lgbdump
