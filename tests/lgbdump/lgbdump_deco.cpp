// lgbdump --deco TABLEFILE LOGBOOK [--dive I] [--cursor K]
//
// Evaluates dive I of the logbook (0-based in list order; every dive when absent) against the
// table file at sample cursor K (when absent, the end of the dive: the decompression page's
// slider maximum) as the decompression page does, and prints dive.<I>.status=ok|none|beyond and
// dive.<I>.repetitive=1|0 (it follows an earlier dive within a day), then (unless none)
// dive.<I>.ascentStart (the samples up to the start of the final ascent), dive.<I>.violation=1|0
// (the page's warning), dive.<I>.verdict=met|beyond|endedDeep|stopShort|tooFast|shortAfterBottom|
// modelBroken|damaged|notJudged as the page shows it (a repetitive dive that met the tables is not
// judged) with what broke the tables (verdictDepth, verdictHeld, verdictOwed, verdictToDepth,
// verdictSpeed, verdictAllowedSpeed in m, s and m/min; for modelBroken verdictTime and
// verdictCeiling in s and m; for damaged verdictBadSamples, verdictDeepestSample and
// verdictRecordedMax) and dive.<I>.bottomTimeIgnored=1|0 (the bottom time does not fit the
// profile) and the verdict's words in the page's list, dive.<I>.verdictWords.<j>, in the language
// of the program's texts (escaped) — the same at every cursor — then
// dive.<I>.doubt=none|deeperAfterShallower|damagedProfile (why the tables do not vouch for the profile), its
// words in the page's list, dive.<I>.doubtWords.<j>, the page's lines for a repetitive dive,
// dive.<I>.repetitiveWords.<j> (both escaped, at the cursor), and dive.<I>.leftOutSamples (samples without a
// depth) and dive.<I>.raisedToModel=1|0 (a figure of the tables was raised to what their model needs); from
// the start of the final ascent on, the figures are the tables' answer there — then the result's fields
// dive.<I>.<field> and its lists dive.<I>.leg.<j>.<field>, dive.<I>.stop.<j>.<field> and
// dive.<I>.fly.<j>.<field>. Seconds, metres, m/s; a letter as itself, NUL as nothing. After a repetitive dive
// or beyond the tables zeroGroupTime is "-" and no fly line is given; beyond them the group is "-" too.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "deco/logic/decoatcursor.h"
#include "deco/logic/decompression.h"
#include "deco/logic/decotables.h"
#include "deco/logic/diveverdict.h"
#include "lgbdump.h"
#include "logbook/divelist.h"
#include "platform/cnumber.h"

namespace lgbdump {
namespace {

void put(const std::string& name, const std::string& value) {
    std::printf("%s=%s\n", name.c_str(), value.c_str());
}
void putInt(const std::string& name, std::int64_t v) {
    put(name, platform::formatInt(v));
}
void putDouble(const std::string& name, double v) {
    put(name, platform::formatDoubleShortest(v));
}

std::optional<int> parseIndex(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// The slider's maximum: the sample count, or the recorded length in 20-second steps.
std::int32_t lastCursor(const logbook::DiveRecord& d) {
    if (!d.samples.empty()) return static_cast<std::int32_t>(d.samples.size());
    return (d.profileLength != 0 ? d.profileLength : d.diveLength) / logbook::DiveRecord::sampleSeconds;
}

const char* verdictName(deco::VerdictKind kind) {
    switch (kind) {
        case deco::VerdictKind::Met:
            return "met";
        case deco::VerdictKind::Beyond:
            return "beyond";
        case deco::VerdictKind::EndedDeep:
            return "endedDeep";
        case deco::VerdictKind::StopShort:
            return "stopShort";
        case deco::VerdictKind::TooFast:
            return "tooFast";
        case deco::VerdictKind::ShortAfterBottom:
            return "shortAfterBottom";
        case deco::VerdictKind::ModelBroken:
            return "modelBroken";
        case deco::VerdictKind::Damaged:
            return "damaged";
        default:
            return "notJudged";
    }
}

void dumpDive(const deco::DecoTables& tables, const logbook::DiveList& dives, std::size_t index,
              std::optional<int> cursor, const common::Texts& texts) {
    const logbook::DiveRecord& dive = dives.at(index);
    const std::int32_t at = cursor ? *cursor : lastCursor(dive);
    // As the page: the dive's one verdict, and the evaluation it shows at the cursor.
    const deco::DiveVerdict verdict = deco::judgeListedDive(tables, dive, dives);
    const deco::DecoEvaluation out = deco::evaluationAtCursor(tables, dive, verdict, at).evaluation;
    const deco::DecoStatus status = out.status;
    const std::string p = "dive." + std::to_string(index) + ".";
    put(p + "status", status == deco::DecoStatus::Ok       ? "ok"
                      : status == deco::DecoStatus::Beyond ? "beyond"
                                                           : "none");
    putInt(p + "repetitive", out.repetitive ? 1 : 0);
    if (status == deco::DecoStatus::None) return;
    putInt(p + "ascentStart", verdict.ascentStart);
    putInt(p + "violation", verdict.violated() ? 1 : 0);
    put(p + "verdict", verdictName(verdict.kind));
    switch (verdict.kind) {
        case deco::VerdictKind::EndedDeep:
            putDouble(p + "verdictDepth", verdict.depth);
            break;
        case deco::VerdictKind::StopShort:
            putDouble(p + "verdictDepth", verdict.depth);
            putInt(p + "verdictHeld", verdict.held);
            putInt(p + "verdictOwed", verdict.owed);
            break;
        case deco::VerdictKind::TooFast:
            putDouble(p + "verdictDepth", verdict.depth);
            putDouble(p + "verdictToDepth", verdict.toDepth);
            putDouble(p + "verdictSpeed", verdict.speed);
            putDouble(p + "verdictAllowedSpeed", verdict.allowedSpeed);
            break;
        case deco::VerdictKind::ShortAfterBottom:
            putInt(p + "verdictHeld", verdict.held);
            putInt(p + "verdictOwed", verdict.owed);
            break;
        case deco::VerdictKind::ModelBroken:
            putInt(p + "verdictTime", verdict.modelTime);
            putDouble(p + "verdictDepth", verdict.depth);
            putDouble(p + "verdictCeiling", verdict.ceiling);
            break;
        case deco::VerdictKind::Damaged:
            putInt(p + "verdictBadSamples", verdict.badSamples);
            putDouble(p + "verdictDeepestSample", verdict.deepestSample);
            putDouble(p + "verdictRecordedMax", verdict.recordedMax);
            break;
        default:
            break;
    }
    putInt(p + "bottomTimeIgnored", verdict.bottomTimeIgnored ? 1 : 0);
    const std::vector<std::string> words = deco::verdictWords(texts, verdict, out);
    for (std::size_t j = 0; j < words.size(); ++j)
        put(p + "verdictWords." + std::to_string(j), escaped(words[j]));
    put(p + "doubt", out.doubt == deco::DecoDoubt::DeeperAfterShallower ? "deeperAfterShallower"
                     : out.doubt == deco::DecoDoubt::DamagedProfile     ? "damagedProfile"
                                                                        : "none");
    const std::vector<std::string> doubt = deco::doubtWords(texts, out);
    for (std::size_t j = 0; j < doubt.size(); ++j)
        put(p + "doubtWords." + std::to_string(j), escaped(doubt[j]));
    const std::vector<std::string> repetitive = deco::repetitiveWords(texts, out);
    for (std::size_t j = 0; j < repetitive.size(); ++j)
        put(p + "repetitiveWords." + std::to_string(j), escaped(repetitive[j]));
    putInt(p + "leftOutSamples", out.leftOutSamples);
    putInt(p + "raisedToModel", out.raisedToModel ? 1 : 0);
    const deco::DecoResult& r = out.result;
    putInt(p + "altitudeFrom", r.altitudeFrom);
    putInt(p + "altitudeTo", r.altitudeTo);
    putDouble(p + "endDepth", r.endDepth);
    putDouble(p + "averageDepth", r.averageDepth);
    putInt(p + "elapsedTime", r.elapsedTime);
    putInt(p + "penaltyTime", r.penaltyTime);
    putDouble(p + "safetyStopDepth", r.safetyStopDepth);
    putInt(p + "safetyStopTime", r.safetyStopTime);
    putInt(p + "noDeco", r.noDeco ? 1 : 0);
    putInt(p + "ascentTime", r.ascentTime);
    putInt(p + "stopTime", r.stopTime);
    // What the tables do not vouch for is "-", as on the page.
    put(p + "group", !out.groupKnown() ? std::string("-")
                     : r.group == '\0' ? std::string()
                                       : std::string(1, r.group));
    if (out.altitudeWaitsKnown())
        putInt(p + "zeroGroupTime", r.zeroGroupTime);
    else
        put(p + "zeroGroupTime", "-");
    putInt(p + "cabinFlightWait", r.cabinFlightWait);
    for (std::size_t j = 0; j < out.ascentLegs.size(); ++j) {
        const std::string l = p + "leg." + std::to_string(j) + ".";
        putDouble(l + "fromDepth", out.ascentLegs[j].fromDepth);
        putDouble(l + "toDepth", out.ascentLegs[j].toDepth);
        putDouble(l + "ascentSpeed", out.ascentLegs[j].ascentSpeed);
        putInt(l + "legTime", out.ascentLegs[j].legTime);
    }
    for (std::size_t j = 0; j < out.stops.size(); ++j) {
        const std::string s = p + "stop." + std::to_string(j) + ".";
        putDouble(s + "depth", out.stops[j].depth);
        putInt(s + "duration", out.stops[j].duration);
    }
    for (std::size_t j = 0; j < out.flyWaits.size(); ++j) {
        const std::string f = p + "fly." + std::to_string(j) + ".";
        putInt(f + "value", out.flyWaits[j].value);
        putInt(f + "waitTime", out.flyWaits[j].waitTime);
    }
}

int dumpDeco(const Args& args) {
    std::string tableFile;
    std::string logbookFile;
    std::optional<int> dive;
    std::optional<int> cursor;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--deco" && i + 2 < args.size() && tableFile.empty()) {
            tableFile = args[++i];
            logbookFile = args[++i];
        } else if (args[i] == "--dive" && i + 1 < args.size() && !dive) {
            dive = parseIndex(args[++i]);
            if (!dive) return usage();
        } else if (args[i] == "--cursor" && i + 1 < args.size() && !cursor) {
            cursor = parseIndex(args[++i]);
            if (!cursor) return usage();
        } else {
            return usage();
        }
    }
    if (tableFile.empty()) return usage();

    deco::DecoTables tables;
    if (!loadTableFile(tableFile, tables)) return 1;
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (!loadLogbookFile(logbookFile, header, dives, report)) return 1;
    const ProgramTexts texts;
    if (dive) {
        if (static_cast<std::size_t>(*dive) >= dives.size()) {
            std::fprintf(stderr, "3 no such dive\n");
            return 1;
        }
        dumpDive(tables, dives, static_cast<std::size_t>(*dive), cursor, texts.utils());
        return 0;
    }
    for (std::size_t i = 0; i < dives.size(); ++i) dumpDive(tables, dives, i, cursor, texts.utils());
    return 0;
}

const VerbRegistration registration("--deco", "--deco TABLEFILE LOGBOOK [--dive I] [--cursor K]", dumpDeco);

}  // namespace
}  // namespace lgbdump
