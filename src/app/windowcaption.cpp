/*
 * Builds the caption from the program's name text and appends the read-only text after a space
 * while the logbook is read-only, then hands the same flag to the shower.
 */
#include "app/windowcaption.h"

#include <QWidget>
#include <string>
#include <utility>

#include "common/logbookstate.h"
#include "common/texts.h"

WindowCaption::WindowCaption(QWidget& window, const common::LogbookState& logbook, const common::Texts& texts,
                             ReadOnlyShower showReadOnly)
    : window_(window), logbook_(logbook), texts_(texts), showReadOnly_(std::move(showReadOnly)) {}

void WindowCaption::update() {
    std::string caption = texts_.GetLangText("MAINFORM_TEXT003");
    const bool readOnly = logbook_.logbookReadOnly;
    if (readOnly) {
        caption += ' ';
        caption += texts_.GetLangText("MAINFORM_TEXT004");
    }
    // The shower gets the read-only text as its tip, or an empty string while the logbook can be
    // saved.
    showReadOnly_(readOnly,
                  readOnly ? QString::fromStdString(texts_.GetLangText("MAINFORM_TEXT004")) : QString());
    window_.setWindowTitle(QString::fromStdString(caption));
}
