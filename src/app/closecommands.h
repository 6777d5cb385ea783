// How the main window ends: the close query, ending without questions on a signal or at the end
// of the desktop session, hiding behind the notification-area icon and the shutdown.
#pragma once

class Form1;
class QCloseEvent;
class QEvent;
class QHideEvent;
class QShowEvent;

class CloseCommands {
public:
    explicit CloseCommands(Form1& window);

    // True refuses the close: the program keeps running.
    bool closeQuery();
    void endWithoutQuestions();
    // Names the recovery copy an ended run left, once.
    void tellAboutRecovery();
    void watchEndSignals();
    void minimize();
    void trayActivated(int reason);
    void shutDown();

    // The window's events, passed on to its base class first.
    void closeEvent(QCloseEvent* event);
    void hideEvent(QHideEvent* event);
    void showEvent(QShowEvent* event);
    void changeEvent(QEvent* event);

private:
    // The unsaved changes of the logbook and of the plan kept without a question (see
    // endWithoutQuestions).
    void keepWorkQuietly();

    Form1& window_;
};
