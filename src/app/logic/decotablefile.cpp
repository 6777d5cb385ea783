/*
 * Turns the result of deco::loadDecoTables into what the user is told: nothing when the tables
 * loaded, otherwise a ReadFailure with the message's key and its text formatted with the path.
 */
#include "app/logic/decotablefile.h"

#include "common/checkedformat.h"
#include "common/readrefusal.h"
#include "common/texts.h"

namespace decoflow {

std::optional<ReadFailure> readTables(const std::string& path, deco::DecoTables& into,
                                      const common::Texts& texts) {
    deco::TableLoadDetail detail;
    auto text = [&texts](const char* key) { return texts.GetLangText(key); };
    switch (deco::loadDecoTables(path, into, detail)) {
        case deco::TableLoadResult::Loaded:
            return std::nullopt;
        case deco::TableLoadResult::Missing:
            return ReadFailure{"MAINFORM_STR176", common::formatText(text("MAINFORM_STR176"), path)};
        case deco::TableLoadResult::NoUsableSet:
            return ReadFailure{"MAINFORM_STR181", common::formatText(text("MAINFORM_STR181"), path)};
        // The message also names the line of the file, taken from detail, that held the value.
        case deco::TableLoadResult::ImpossibleValue:
            return ReadFailure{
                "MAINFORM_STR182",
                common::formatText(text("MAINFORM_STR182"), path, static_cast<long>(detail.impossibleLine))};
        // CannotOpen falls to the message below, which adds the reason the read was refused from
        // detail.read and the table file's size limit.
        case deco::TableLoadResult::CannotOpen:
            break;
    }
    return ReadFailure{"MAINFORM_STR177",
                       common::formatText(text("MAINFORM_STR177"), path) + "\n\n" +
                           common::readRefusalReason(texts, detail.read, deco::maxTableFileSize)};
}

}  // namespace decoflow
