// The main window's commands: each is one item of the dive tree's popup menu, one toolbar button
// and mostly one accelerator key, and all three post the same request code.
#pragma once

#include <array>

#include "common/requestcodes.h"

struct Command {
    int menuId;
    int toolbarId;
    const char* key;  // Qt key sequence of the accelerator; null when none
    int code;         // request code; 0 for help, which has no viewer and runs nothing
};

inline constexpr int menuHelp = 10037;
inline constexpr int toolbarHelp = 132;

inline constexpr std::array<Command, 23> mainCommands{{
    {10000, 100, "F3", REQUEST_OPEN_LOGBOOK},
    {10001, 101, "F2", REQUEST_SAVE_LOGBOOK},
    {10002, 102, "Shift+F2", REQUEST_SAVE_LOGBOOK_AS},
    {10007, 106, "F5", REQUEST_DOWNLOAD},
    {10008, 107, nullptr, REQUEST_LOAD_ARW},
    {10009, 109, "Ins", REQUEST_ADD_DIVE},
    {10012, 111, "Shift+Del", REQUEST_DELETE_DIVE},
    {10013, 112, "Alt+Del", REQUEST_RESTORE_DIVES},
    {10014, 113, "Ctrl+Del", REQUEST_PURGE_DELETED},
    {10016, 115, "F6", REQUEST_JOIN_PREVIOUS},
    {10017, 116, "F7", REQUEST_JOIN_NEXT},
    {10019, 118, "F10", REQUEST_REFRESH},
    {10020, 119, "F11", REQUEST_TREE_VIEW},
    {10021, 120, "F12", REQUEST_FILTER},
    {10023, 122, "F8", REQUEST_PRINT},
    {10025, 123, "Ctrl+F9", REQUEST_TEXT_PRINT_FONT},
    {10026, 124, "Shift+F9", REQUEST_GRAPH_PRINT_FONT},
    {10027, 126, "F4", REQUEST_STATISTICS},
    {10028, 127, "Shift+F8", REQUEST_MAIL_REPORT},
    {10031, 129, nullptr, REQUEST_IMPORT_LOG},
    {10034, 130, nullptr, REQUEST_EXPORT_LOG},
    {menuHelp, toolbarHelp, nullptr, 0},
    {10039, 134, "Alt+X", REQUEST_EXIT},
}};

// One entry of the popup menu, in menu order. submenu >= 0: the item sits in the submenu at that
// position of the top menu; id -1 with children: a submenu; id 0: a separator.
struct MenuEntry {
    int position;
    int submenu;          // position of the parent submenu, or -1 for the top menu
    int id;               // command id, -1 for a submenu, 0 for a separator
    const char* textKey;  // null: the item keeps its built-in text
    const char* builtInText;
};

inline constexpr std::array<MenuEntry, 40> popupMenuEntries{{
    {0, -1, 10000, "MAINFORM_MENU027", "Otevřít deník..."},
    {1, -1, 10001, "MAINFORM_MENU028", "Uložit deník"},
    {2, -1, 10002, "MAINFORM_MENU029", "Uložit deník jako..."},
    {3, -1, 0, nullptr, ""},
    {4, -1, 10004, "MAINFORM_MENU034", "Migrace deníku..."},
    {5, -1, 0, nullptr, ""},
    {6, -1, -1, "MAINFORM_MENU001", "Nahrát"},
    {0, 6, 10007, "MAINFORM_MENU002", "Z potápěčského počítače"},
    {1, 6, 10008, "MAINFORM_MENU003", "Ze souboru ARW..."},
    {7, -1, 10009, "MAINFORM_MENU004", "Přidat ponor"},
    {8, -1, 0, nullptr, ""},
    {9, -1, -1, "MAINFORM_MENU005", "Mazání"},
    {0, 9, 10012, "MAINFORM_MENU006", "Smazat ponor"},
    {1, 9, 10013, "MAINFORM_MENU007", "Seznam smazaných ponorů..."},
    {2, 9, 10014, "MAINFORM_MENU008", "Odstranit smazané ponory"},
    {10, -1, -1, "MAINFORM_MENU009", "Spojování"},
    {0, 10, 10016, "MAINFORM_MENU010", "S předchozím ponorem"},
    {1, 10, 10017, "MAINFORM_MENU011", "S následujícím ponorem"},
    {11, -1, -1, "MAINFORM_MENU012", "Zobrazení"},
    {0, 11, 10019, "MAINFORM_MENU013", "Obnovit"},
    {1, 11, 10020, "MAINFORM_MENU014", "Typ stromu..."},
    {2, 11, 10021, "MAINFORM_MENU015", "Filtr..."},
    {12, -1, -1, "MAINFORM_MENU030", "Tisk"},
    {0, 12, 10023, "MAINFORM_MENU017", "Tisknout..."},
    {1, 12, 0, nullptr, ""},
    {2, 12, 10025, "MAINFORM_MENU031", "Písmo pro text..."},
    {3, 12, 10026, "MAINFORM_MENU032", "Písmo pro grafy..."},
    {13, -1, 10027, "MAINFORM_MENU016", "Statistika..."},
    {14, -1, 10028, "MAINFORM_MENU018", "Poslat e-mailem..."},
    {15, -1, 0, nullptr, ""},
    {16, -1, -1, "MAINFORM_MENU019", "Import"},
    {0, 16, 10031, "MAINFORM_MENU020", "DataTrak LOG..."},
    {1, 16, 10032, "MAINFORM_MENU021", "Textový soubor DTF..."},
    {17, -1, -1, "MAINFORM_MENU023", "Export"},
    {0, 17, 10034, "MAINFORM_MENU024", "DataTrak LOG..."},
    {1, 17, 10035, "MAINFORM_MENU025", "Textový soubor DTF..."},
    {18, -1, 0, nullptr, ""},
    {19, -1, menuHelp, "MAINFORM_MENU026", "Nápověda"},
    {20, -1, 0, nullptr, ""},
    {21, -1, 10039, "MAINFORM_MENU033", "Konec"},
}};

// Toolbar entries 100..134 in order: the menu item each stands for, 0 for a separator.
inline constexpr std::array<int, 35> toolbarMenuItems{{
    10000, 10001, 10002, 0,     10004, 0,     10007, 10008, 0,        10009, 0,     10012,
    10013, 10014, 0,     10016, 10017, 0,     10019, 10020, 10021,    0,     10023, 10025,
    10026, 0,     10027, 10028, 0,     10031, 10034, 0,     menuHelp, 0,     10039,
}};
