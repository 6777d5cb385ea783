// The main window's commands as the user reaches them: the dive tree's popup menu, the toolbar and
// the accelerator keys, all built from the command table (app/commandtable.h), their texts, tool
// tips and enabled states.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QAction;
class QKeyEvent;
class QMenu;
class QStyle;
class QToolBar;
class QWidget;

class CommandBar : public QObject {
public:
    struct Handlers {
        std::function<void(int code)> command;  // a menu item, toolbar button or accelerator
        std::function<void()> menuShowing;      // the popup menu is about to show
    };
    // The popup menu and the accelerators belong to window, the toolbar to toolbarParent.
    CommandBar(QWidget* window, QWidget* toolbarParent, Handlers handlers);

    QMenu* popupMenu() const { return popupMenu_; }
    QToolBar* toolbar() const { return toolbar_; }
    QAction* menuItem(int id) const;
    QAction* toolbarButton(int id) const;
    QMenu* submenu(int position) const;
    // A toolbar button's tip: the text of the menu item it stands for.
    QString toolTipText(int toolbarId) const;

    // The menu texts in the language in force, and the tool tips that repeat them.
    void applyTexts(const std::function<std::string(const char* key)>& text);

    // What the commands may do now.
    struct States {
        bool helpAvailable = false;
        bool filterActive = false;
        bool divesShown = false;
        bool selectedShown = false;  // a dive is selected and dives are shown
        bool anyDeleted = false;
        bool hasPrevious = false;
        bool hasNext = false;
        bool hasPlugin = false;
        QString pluginName;  // the download item's text
    };
    void showStates(const States& states);

    // The picture of a toolbar button: the desktop style's standard one where there is one.
    static QIcon toolbarIcon(const QStyle* style, int id);

    // The request code of a command key, 0 for any other key. The keypad's Ins is the command's too.
    static int commandCodeOf(const QKeyEvent& key);

private:
    void refreshToolTips();
    void buildPopupMenu(QWidget* window);
    void buildToolbar(QWidget* parent);
    void buildAccelerators(QWidget* window);

    Handlers handlers_;
    QMenu* popupMenu_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    std::map<int, QAction*> menuItems_;
    std::map<int, QAction*> toolbarButtons_;
    std::map<int, QMenu*> submenus_;
};
