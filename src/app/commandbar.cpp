/*
 * Builds the window's command surfaces from shared tables: a popup menu with nested submenus from
 * popupMenuEntries, a toolbar from toolbarMenuItems and keyboard shortcuts from mainCommands, all
 * three passing a command code to handlers_.command. Actions, submenus and buttons are kept in
 * maps by id or position, so later calls find them without walking the widgets. Toolbar tooltips
 * are not stored texts but copies of the linked menu item's current text, so applyTexts and
 * showStates refresh them after changing captions. showStates is where items are enabled, checked
 * and relabelled from the window's state.
 */
#include "app/commandbar.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <utility>

#include "app/commandtable.h"

CommandBar::CommandBar(QWidget* window, QWidget* toolbarParent, Handlers handlers)
    : handlers_(std::move(handlers)) {
    buildPopupMenu(window);
    buildToolbar(toolbarParent);
    buildAccelerators(window);
}

void CommandBar::buildPopupMenu(QWidget* window) {
    popupMenu_ = new QMenu(window);
    popupMenu_->setObjectName(QStringLiteral("ID_Form1_popup_1"));
    connect(popupMenu_, &QMenu::aboutToShow, this, [this] { handlers_.menuShowing(); });
    for (const MenuEntry& e : popupMenuEntries) {
        // The parent is looked up with at, so a submenu's entry must come earlier in the table
        // than its children, or std::out_of_range is thrown while building.
        QMenu* parentMenu = e.submenu < 0 ? popupMenu_ : submenus_.at(e.submenu);
        const QString caption = QString::fromUtf8(e.builtInText);
        // An entry's id chooses its kind: 0 is a separator, a negative id is a submenu keyed by
        // its position, and a positive id is an action keyed by the id.
        if (e.id == 0) {
            parentMenu->addSeparator();
        } else if (e.id < 0) {
            QMenu* sub = parentMenu->addMenu(caption);
            sub->setObjectName(QStringLiteral("submenu_%1").arg(e.position));
            submenus_[e.position] = sub;
        } else {
            QAction* item = parentMenu->addAction(caption);
            item->setObjectName(QStringLiteral("menu_%1").arg(e.id));
            menuItems_[e.id] = item;
        }
    }
    // Items that no command stands behind are shown disabled: migrating a logbook and the text-file
    // import and export.
    for (const int idle : {10004, 10032, 10035}) menuItems_.at(idle)->setEnabled(false);
    menuItems_.at(10021)->setCheckable(true);
    // There is no help viewer: the help item stays disabled (showStates) and runs nothing.
    for (const Command& c : mainCommands) {
        if (c.code == 0) continue;
        // Every command with a code must have its menuId built from popupMenuEntries, or at
        // throws; the code is captured by value, so each lambda keeps its own.
        connect(menuItems_.at(c.menuId), &QAction::triggered, this,
                [this, code = c.code] { handlers_.command(code); });
    }
}

void CommandBar::buildToolbar(QWidget* parent) {
    toolbar_ = new QToolBar(parent);
    toolbar_->setObjectName(QStringLiteral("toolb_1"));
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setMovable(false);
    for (std::size_t i = 0; i < toolbarMenuItems.size(); ++i) {
        // A button's id is 100 plus its slot, separators included, so slot 4 is id 104 and slot 20
        // is id 120; a separator's id never enters toolbarButtons_.
        const int id = 100 + static_cast<int>(i);
        if (toolbarMenuItems[i] == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* button = toolbar_->addAction(toolbarIcon(toolbar_->style(), id), QString());
        button->setObjectName(QStringLiteral("toolb_%1").arg(id));
        toolbarButtons_[id] = button;
    }
    // Slots 4 and 20 must hold buttons rather than separators, or at throws here.
    toolbarButtons_.at(104)->setEnabled(false);
    toolbarButtons_.at(120)->setCheckable(true);
    for (const Command& c : mainCommands) {
        if (c.code == 0) continue;  // help, as in the menu
        connect(toolbarButtons_.at(c.toolbarId), &QAction::triggered, this,
                [this, code = c.code] { handlers_.command(code); });
    }
}

void CommandBar::buildAccelerators(QWidget* window) {
    for (const Command& c : mainCommands) {
        if (!c.key) continue;
        // The key string is parsed by QKeySequence; the shortcut is a child of the window and ends
        // with it.
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(c.key)), window);
        shortcut->setObjectName(QStringLiteral("accel_%1").arg(c.code));
        connect(shortcut, &QShortcut::activated, this, [this, code = c.code] { handlers_.command(code); });
    }
}

QAction* CommandBar::menuItem(int id) const {
    // Unlike the builders, these lookups return null for an unknown id instead of throwing.
    const auto it = menuItems_.find(id);
    return it == menuItems_.end() ? nullptr : it->second;
}

QAction* CommandBar::toolbarButton(int id) const {
    const auto it = toolbarButtons_.find(id);
    return it == toolbarButtons_.end() ? nullptr : it->second;
}

QMenu* CommandBar::submenu(int position) const {
    const auto it = submenus_.find(position);
    return it == submenus_.end() ? nullptr : it->second;
}

QString CommandBar::toolTipText(int toolbarId) const {
    // Maps the button back to its slot: id 106 reads slot 6, which holds the menu id whose current
    // text becomes the tooltip; separators, ids out of range and missing items give an empty text.
    const int index = toolbarId - 100;
    if (index < 0 || index >= static_cast<int>(toolbarMenuItems.size())) return {};
    const int item = toolbarMenuItems[static_cast<std::size_t>(index)];
    return item && menuItem(item) ? menuItem(item)->text() : QString();
}

void CommandBar::applyTexts(const std::function<std::string(const char* key)>& text) {
    for (const MenuEntry& e : popupMenuEntries) {
        if (!e.textKey) continue;
        const QString caption = QString::fromStdString(text(e.textKey));
        // Only entries with a text key are relabelled; the rest keep their built-in caption.
        // Negative ids reach their submenu by position, as when built.
        if (e.id < 0)
            submenu(e.position)->setTitle(caption);
        else
            menuItem(e.id)->setText(caption);
    }
    // Tooltips copy menu texts, so they would keep the old language until refreshed.
    refreshToolTips();
}

void CommandBar::refreshToolTips() {
    // Walks every id a slot can take; separators' ids find no button and are passed over.
    for (int id = 100; id <= 134; ++id) {
        if (QAction* button = toolbarButton(id)) button->setToolTip(toolTipText(id));
    }
}

void CommandBar::showStates(const States& s) {
    // Either id may be 0 for no counterpart, and ids never built are skipped, so one call serves a
    // menu item, a button or both.
    auto enable = [this](int menuId, int toolbarId, bool on) {
        if (menuId && menuItem(menuId)) menuItem(menuId)->setEnabled(on);
        if (toolbarId && toolbarButton(toolbarId)) toolbarButton(toolbarId)->setEnabled(on);
    };
    enable(menuHelp, toolbarHelp, s.helpAvailable);
    // These items, buttons and submenus 17 and 10 are dereferenced without a check, so they must
    // have been built.
    menuItem(10021)->setChecked(s.filterActive);
    toolbarButton(120)->setChecked(s.filterActive);

    submenu(17)->setEnabled(s.divesShown);
    enable(0, 130, s.divesShown);
    enable(10027, 126, s.divesShown);
    enable(10012, 111, s.divesShown);
    enable(10023, 122, s.divesShown);
    enable(0, 123, s.divesShown);
    enable(0, 124, s.divesShown);
    enable(10019, 118, s.divesShown);

    submenu(10)->setEnabled(s.selectedShown);
    enable(10028, 127, s.selectedShown);

    enable(10013, 112, s.anyDeleted);
    enable(10014, 113, s.anyDeleted);

    menuItem(10007)->setText(s.pluginName);
    // The caption changed just above, so the button's tooltip is re-read from its slot's menu item
    // rather than waiting for the next applyTexts.
    toolbarButton(106)->setToolTip(toolTipText(106));
    enable(10007, 106, s.hasPlugin);

    enable(10016, 115, s.hasPrevious);
    enable(10017, 116, s.hasNext);
}

int CommandBar::commandCodeOf(const QKeyEvent& key) {
    // The keypad flag is cleared so a key on the numeric keypad matches the same sequence as its
    // main-keyboard twin; other modifiers must match exactly, and the first command in table order
    // wins.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (const Command& c : mainCommands) {
        if (c.key && QKeySequence(QString::fromLatin1(c.key)) == pressed) return c.code;
    }
    // No command's key matched.
    return 0;
}

QIcon CommandBar::toolbarIcon(const QStyle* style, int id) {
    switch (id) {
        case 100:
            return style->standardIcon(QStyle::SP_DialogOpenButton);
        case 101:
            return style->standardIcon(QStyle::SP_DialogSaveButton);
        case 102:
            return style->standardIcon(QStyle::SP_DriveFDIcon);
        case 104:
            return style->standardIcon(QStyle::SP_BrowserReload);
        case 106:
            return style->standardIcon(QStyle::SP_ArrowDown);
        case 107:
            return style->standardIcon(QStyle::SP_FileIcon);
        case 109:
            return style->standardIcon(QStyle::SP_FileDialogNewFolder);
        case 111:
            return style->standardIcon(QStyle::SP_TrashIcon);
        case 112:
            return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        case 113:
            return style->standardIcon(QStyle::SP_DialogDiscardButton);
        case 115:
            return style->standardIcon(QStyle::SP_ArrowUp);
        case 116:
            return style->standardIcon(QStyle::SP_ArrowDown);
        case 117:
            return style->standardIcon(QStyle::SP_DesktopIcon);
        case 118:
            return style->standardIcon(QStyle::SP_BrowserReload);
        case 119:
            return style->standardIcon(QStyle::SP_FileDialogListView);
        case 120:
            return style->standardIcon(QStyle::SP_FileDialogContentsView);
        case 122:
            return style->standardIcon(QStyle::SP_DialogApplyButton);
        case 123:
        case 124:
            return style->standardIcon(QStyle::SP_FileDialogInfoView);
        case 126:
            return style->standardIcon(QStyle::SP_ComputerIcon);
        case 127:
            return style->standardIcon(QStyle::SP_DirLinkIcon);
        case 129:
            return style->standardIcon(QStyle::SP_ArrowLeft);
        case 130:
            return style->standardIcon(QStyle::SP_ArrowRight);
        case 132:
            return style->standardIcon(QStyle::SP_DialogHelpButton);
        case 134:
            return style->standardIcon(QStyle::SP_DialogCloseButton);
        // Ids with no case, separators' ids among them, get an empty icon, so such a button shows
        // no picture.
        default:
            return {};
    }
}
