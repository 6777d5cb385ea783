/*
 * Maps the mail report's message kinds to dialog icons, and runs the desktop's mail opener on a
 * worker thread while a local event loop keeps the window painting until the worker posts the
 * loop's quit.
 */
#include "app/desktopmail.h"

#include <QEventLoop>
#include <thread>

#include "app/logic/mailworkflow.h"

platform::MessageIcon mailIcon(settings::MessageKind kind) {
    switch (kind) {
        case settings::MessageKind::Error:
            return platform::MessageIcon::Stop;
        case settings::MessageKind::Question:
            return platform::MessageIcon::Question;
        case settings::MessageKind::Information:
            break;
    }
    // Information, and any kind not handled above, gets the Information icon.
    return platform::MessageIcon::Information;
}

bool openMailWithDesktop(const std::string& link) {
    QEventLoop loop;
    bool opened = false;
    std::thread worker([&] {
        opened = mailflow::openMailLink(link);
        // The quit is queued to the loop's thread, so it still runs if the worker finishes before
        // exec starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return opened;
}
