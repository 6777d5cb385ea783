// The main window's caption: the program's name in the texts' language, with the read-only mark
// while the open logbook cannot be saved.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace common {
class LogbookState;
class Texts;
}  // namespace common

class WindowCaption {
public:
    // Told whether the logbook is read-only, with the mark's tip text (empty when it is not).
    using ReadOnlyShower = std::function<void(bool readOnly, const QString& toolTip)>;

    WindowCaption(QWidget& window, const common::LogbookState& logbook, const common::Texts& texts,
                  ReadOnlyShower showReadOnly);

    void update();

private:
    QWidget& window_;
    const common::LogbookState& logbook_;
    const common::Texts& texts_;
    ReadOnlyShower showReadOnly_;
};
