#include "deco/logic/decoatcursor.h"

#include <algorithm>
#include <cmath>

#include "common/checkedformat.h"
#include "common/texts.h"

namespace deco {

CursorEvaluation evaluationAtCursor(const DecoTables& tables, const logbook::DiveRecord& dive,
                                    const DiveVerdict& verdict, std::int32_t cursor) {
    CursorEvaluation shown;
    shown.atAscent = cursor >= verdict.ascentStart && verdict.ascentStart > 0;
    if (shown.atAscent) {
        shown.evaluation = verdict.evaluation;
        // On the way up the stops left are never fewer than the model needs from where the
        // diver is.
        if (cursor > verdict.ascentStart && verdict.kind != VerdictKind::Damaged)
            raiseToModel(tables, atCursor(dive, cursor), shown.evaluation, ModelFloor::Stops);
    } else {
        // The engine's answer is also the evaluation's status, which decides what shows.
        (void)evaluateShown(tables, atCursor(dive, cursor), shown.evaluation);
        if (verdict.evaluation.repetitive) markRepetitive(shown.evaluation);
    }
    if (shown.evaluation.status != DecoStatus::None)
        shown.evaluation.result.cabinFlightWait =
            std::max(shown.evaluation.result.cabinFlightWait, verdict.carriedWait);
    return shown;
}

namespace {

std::vector<std::string> tableWords(const common::Texts& texts, const DiveVerdict& verdict,
                                    const DecoEvaluation& shown) {
    std::vector<std::string> words;
    const auto text = [&texts](const char* key) { return texts.GetLangText(key); };
    const auto format = [&texts](const char* key, std::initializer_list<common::FormatArg> args) {
        return common::formatText(texts.GetLangText(key), args);
    };
    if (!verdict.broken()) {
        if (verdict.bottomTimeIgnored) words.push_back(text("DECO_STR035"));
        return words;
    }
    const auto metres = [](double depth) { return static_cast<int>(std::trunc(depth)); };
    const auto speed = [](double metresPerMinute) { return static_cast<int>(std::lround(metresPerMinute)); };
    std::string reason;
    switch (verdict.kind) {
        case VerdictKind::EndedDeep:
            reason = format("DECO_STR024", {metres(verdict.depth)});
            break;
        case VerdictKind::StopShort:
            reason = format("DECO_STR025",
                            {metres(verdict.depth), verdict.held / 60, verdict.held % 60, verdict.owed / 60});
            break;
        case VerdictKind::TooFast:
            reason = format("DECO_STR026", {metres(verdict.depth), metres(verdict.toDepth),
                                            speed(verdict.speed), speed(verdict.allowedSpeed)});
            break;
        case VerdictKind::ShortAfterBottom:
            reason = format("DECO_STR027", {verdict.held / 60, verdict.owed / 60});
            break;
        case VerdictKind::ModelBroken:
            reason = format("DECO_STR032", {verdict.modelTime / 60, verdict.modelTime % 60,
                                            metres(verdict.depth), metres(std::ceil(verdict.ceiling))});
            break;
        case VerdictKind::Damaged:
            reason = format("DECO_STR034",
                            {verdict.badSamples, metres(verdict.deepestSample), metres(verdict.recordedMax)});
            break;
        default:
            break;
    }
    if (verdict.kind == VerdictKind::Beyond) {
        // Beyond the tables is no violation: they end there, and the model found the profile
        // within its limits. Where a deeper part after a shallower one is what they cannot vouch
        // for, the shown evaluation's own lines may say so already.
        if (verdict.evaluation.doubt == DecoDoubt::DeeperAfterShallower) {
            if (shown.doubt != DecoDoubt::DeeperAfterShallower) words.push_back(text("DECO_TEXT420"));
        } else if (verdict.tablesEndDepth > 0.0) {
            words.push_back(format("DECO_STR037", {metres(verdict.tablesEndDepth), metres(verdict.depth)}));
        } else if (verdict.tablesEndTime > 0) {
            words.push_back(format("DECO_STR038", {metres(verdict.tablesRowDepth), verdict.tablesEndTime / 60,
                                                   verdict.held / 60}));
        } else {
            words.push_back(text("DECO_STR039"));
        }
        if (verdict.bottomTimeIgnored) words.push_back(text("DECO_STR035"));
        return words;
    }
    // Beyond the tables' own rules the dive crossed the limits they were computed for.
    words.push_back(text(verdict.kind == VerdictKind::ModelBroken ? "DECO_STR033" : "DECO_STR014"));
    if (!reason.empty()) words.push_back(reason);
    if (verdict.bottomTimeIgnored) words.push_back(text("DECO_STR035"));
    return words;
}

}  // namespace

std::vector<std::string> verdictWords(const common::Texts& texts, const DiveVerdict& verdict,
                                      const DecoEvaluation& shown) {
    std::vector<std::string> words = tableWords(texts, verdict, shown);
    if (verdict.belowSeaLevel > 0)
        words.push_back(common::formatText(texts.GetLangText("DECO_STR040"), {verdict.belowSeaLevel}));
    return words;
}

namespace {

TextOf lookupIn(const common::Texts& texts) {
    return [&texts](std::string_view key) { return texts.GetLangText(key); };
}

}  // namespace

std::vector<std::string> doubtWords(const TextOf& text, const DecoEvaluation& shown) {
    if (shown.status != DecoStatus::Beyond) return {};
    switch (shown.doubt) {
        case DecoDoubt::DeeperAfterShallower:
            return {text("DECO_TEXT420")};
        case DecoDoubt::DamagedProfile:
            return {text("DECO_TEXT421")};
        default:
            return {};
    }
}

std::vector<std::string> doubtWords(const common::Texts& texts, const DecoEvaluation& shown) {
    return doubtWords(lookupIn(texts), shown);
}

std::vector<std::string> repetitiveWords(const TextOf& text, const DecoEvaluation& shown) {
    if (!shown.repetitive) return {};
    return {text("DECO_STR020"), text("DECO_STR022")};
}

std::vector<std::string> repetitiveWords(const common::Texts& texts, const DecoEvaluation& shown) {
    return repetitiveWords(lookupIn(texts), shown);
}

}  // namespace deco
