/*
 * Builds the single menu bar from three tables of item designs, each item an object named so that
 * later code finds it by name. The bar is made on first use through instance(); AddMenuHandlers
 * must then be called once to tie each named command to its App method and the quit item to the
 * close question. The edit items for undo, cut, copy, paste and clear act on whichever line edit
 * has the focus, and the accessor functions at the end hand the rest of the program each menu and
 * item.
 */
#include "app/MainMenuBar.h"

#include "app/App.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <span>

namespace {

// One menu entry as designed: its object name, its shown caption, its design shortcut and its menu
// role.
struct ItemDesign {
    const char* name;
    const char* caption;  // "-" makes a separator
    const char* shortcut; // in the design's notation: "Cmd+O", "F1"; empty for none
    QAction::MenuRole role = QAction::NoRole;
};

// Short names for the roles used in the tables' last column.
constexpr auto AboutItem = QAction::AboutRole;
constexpr auto PrefsItem = QAction::PreferencesRole;
constexpr auto QuitItem = QAction::QuitRole;

// The names here are what kHandlers, the accessors and the language tables look up; several
// captions are replaced when the language is set.
const ItemDesign kFileItems[] = {
    {"MenuOpen", "Open", "Cmd+O"},
    {"MenuSave", "Sauvegarder les modifications...", "Cmd+S"},
    {"UntitledSeparator0", "-", ""},
    {"MenuCrop", "Crop", "Cmd+K"},
    {"MenuChangesDates", "Changer les dates...", "Cmd+T"},
    {"MenuDelete", "Delete", "Cmd+D"},
    {"MenuRename", "Renommer...", "Cmd+R"},
    {"MenuRenameAll", "Rename all...", "Cmd+Shift+R"},
    {"MenuSelectByName", "Select by name...", "Cmd+f"},
    {"MenuSelectByModif", "Select modified", "Cmd+m"},
    {"MenuPrevious", "Previous", "Cmd+-"},
    {"MenuNext", "Next", "Cmd+="},
    {"UntitledSeparator", "-", ""},
    {"FilePrtOptions", "Mise en page...", ""},
    {"FileQuit", "Quitter", "Cmd+Q", QuitItem},
};

const ItemDesign kEditItems[] = {
    {"EditUndo", "Annuler", "Cmd+Z"}, {"UntitledMenu1", "-", ""},
    {"EditCut", "Couper", "Cmd+X"},   {"EditCopy", "&Copier", "Cmd+C"},
    {"EditPaste", "Coller", "Cmd+V"}, {"EditEffacer", "Effacer", ""},
    {"UntitledMenu0", "-", ""},       {"EditSelectAll", "Tout Sélectionner", "Cmd+A"},
};

const ItemDesign kHelpItems[] = {
    {"AideHelp", "Aide de Tessamund...", "F1"},
    {"AidePreferences", "Préférences...", "", PrefsItem},
    {"AideApropos", "À propos...", "", AboutItem},
    {"MenuCheckUpdate", "Check update", "", AboutItem},
};

using Handler = bool (App::*)();
// Pairs an item's object name with the App method its trigger calls.
struct HandlerBinding {
    const char* item;
    Handler handler;
};

// In the order the commands are registered.
const HandlerBinding kHandlers[] = {
    {"AidePreferences", &App::_AidePreferences_Action},
    {"AideApropos", &App::_AideApropos_Action},
    {"FilePrtOptions", &App::_FilePrtOptions_Action},
    {"AideHelp", &App::_AideHelp_Action},
    {"MenuCheckUpdate", &App::_MenuCheckUpdate_Action},
    {"MenuCrop", &App::_MenuCrop_Action},
    {"MenuChangesDates", &App::_MenuChangesDates_Action},
    {"MenuDelete", &App::_MenuDelete_Action},
    {"MenuNext", &App::_MenuNext_Action},
    {"MenuRename", &App::_MenuRename_Action},
    {"MenuRenameAll", &App::_MenuRenameAll_Action},
    {"MenuSelectByModif", &App::_MenuSelectByModif_Action},
    {"MenuSelectByName", &App::_MenuSelectByName_Action},
    {"MenuPrevious", &App::_MenuPrevious_Action},
    {"EditSelectAll", &App::_EditSelectAll_Action},
    {"MenuOpen", &App::_MenuOpen_Action},
    {"MenuSave", &App::_MenuSave_Action},
};

// The platform's own edit items act on the text field that has the focus.
using FieldEdit = void (*)(QLineEdit*);
// Each entry is a captureless lambda, which converts to the plain function pointer FieldEdit.
const std::pair<const char*, FieldEdit> kFieldEdits[] = {
    {"EditUndo", [](QLineEdit* f) { f->undo(); }},
    {"EditCut", [](QLineEdit* f) { f->cut(); }},
    {"EditCopy", [](QLineEdit* f) { f->copy(); }},
    {"EditPaste", [](QLineEdit* f) { f->paste(); }},
    {"EditEffacer", [](QLineEdit* f) { f->del(); }},
};

// The design's Command key is the platform's command modifier: Ctrl here.
QKeySequence shortcutOf(const char* design) {
    // For example "Cmd+Shift+R" becomes "Ctrl+Shift+R"; "F1" passes unchanged.
    QString text = QString::fromUtf8(design);
    text.replace("Cmd+", "Ctrl+");
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

// Both the menu and its bar action carry name, so either can be found by it.
QMenu* buildMenu(QMenuBar* bar, const char* name, const char* caption,
                 std::span<const ItemDesign> items) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    for (const ItemDesign& d : items) {
        // Separators are actions too, so they get a name and a role like any item.
        QAction* item = QString(d.caption) == "-" ? menu->addSeparator()
                                                  : menu->addAction(QString::fromUtf8(d.caption));
        item->setObjectName(d.name);
        item->setMenuRole(d.role);
        // An empty shortcut string starts with its terminating zero, so no shortcut is set.
        if (*d.shortcut) {
            item->setShortcut(shortcutOf(d.shortcut));
            // As on a menu bar shared by every window: the palette's keys reach the commands.
            item->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    return menu;
}

// Searches the bar's whole object tree by name and gives null when no object of that type has it,
// so it depends on the bar being built.
template <typename T> T* itemNamed(const char* name) {
    return MainMenuBar::instance().findChild<T*>(QLatin1String(name));
}

} // namespace

MainMenuBar::MainMenuBar() {
    setObjectName("MainMenuBar");
    // The same bar on every platform, never moved into a system-wide bar.
    setNativeMenuBar(false);
    // Built left to right in this order: file, edit, help.
    Untitled0();
    Untitled1();
    Untitled2();
}

MainMenuBar& MainMenuBar::instance() {
    // Made on the first call and never deleted, so it lives until the process ends.
    static MainMenuBar* bar = new MainMenuBar();
    return *bar;
}

void MainMenuBar::Untitled0() {
    buildMenu(this, "FichierMenu", "&Fichier", kFileItems);
}

void MainMenuBar::Untitled1() {
    buildMenu(this, "EditMenu", "Édition", kEditItems);
    for (const auto& [name, edit] : kFieldEdits) {
        // The item exists: buildMenu has just made it with this name.
        QAction* item = findChild<QAction*>(QLatin1String(name));
        // Only while a field has the focus, so a key the field does not take goes nowhere.
        item->setShortcutContext(Qt::WindowShortcut);
        // The edit function is captured by value; when the focus is not on a line edit, the
        // trigger does nothing.
        connect(item, &QAction::triggered, this, [edit] {
            if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) edit(field);
        });
    }
}

void MainMenuBar::Untitled2() {
    buildMenu(this, "AideMenu", "Aide", kHelpItems);
}

void MainMenuBar::AddMenuHandlers() {
    // Each call adds another connection per item, so a second call would run every command twice
    // per trigger.
    for (const HandlerBinding& b : kHandlers) {
        const Handler handler = b.handler;
        connect(itemNamed<QAction>(b.item), &QAction::triggered, this,
                [handler] { (App::instance().*handler)(); });
    }
    // The platform's quit asks the application, as closing its last window would.
    connect(itemNamed<QAction>("FileQuit"), &QAction::triggered, this,
            [] { App::instance().Event_CancelClose(); });
}

// Every accessor below looks its object up by name at each call rather than keeping a pointer.
QMenu* FichierMenu() {
    return itemNamed<QMenu>("FichierMenu");
}
QMenu* EditMenu() {
    return itemNamed<QMenu>("EditMenu");
}
QMenu* AideMenu() {
    return itemNamed<QMenu>("AideMenu");
}
QAction* FileQuit() {
    return itemNamed<QAction>("FileQuit");
}
QAction* FilePrtOptions() {
    return itemNamed<QAction>("FilePrtOptions");
}
QAction* AideHelp() {
    return itemNamed<QAction>("AideHelp");
}
QAction* AidePreferences() {
    return itemNamed<QAction>("AidePreferences");
}
QAction* AideApropos() {
    return itemNamed<QAction>("AideApropos");
}
QAction* MenuOpen() {
    return itemNamed<QAction>("MenuOpen");
}
QAction* MenuSave() {
    return itemNamed<QAction>("MenuSave");
}
QAction* MenuCrop() {
    return itemNamed<QAction>("MenuCrop");
}
QAction* MenuChangesDates() {
    return itemNamed<QAction>("MenuChangesDates");
}
QAction* MenuDelete() {
    return itemNamed<QAction>("MenuDelete");
}
QAction* MenuRename() {
    return itemNamed<QAction>("MenuRename");
}
QAction* MenuRenameAll() {
    return itemNamed<QAction>("MenuRenameAll");
}
QAction* MenuSelectByName() {
    return itemNamed<QAction>("MenuSelectByName");
}
QAction* MenuSelectByModif() {
    return itemNamed<QAction>("MenuSelectByModif");
}
QAction* MenuPrevious() {
    return itemNamed<QAction>("MenuPrevious");
}
QAction* MenuNext() {
    return itemNamed<QAction>("MenuNext");
}
QAction* EditSelectAll() {
    return itemNamed<QAction>("EditSelectAll");
}
QAction* MenuCheckUpdate() {
    return itemNamed<QAction>("MenuCheckUpdate");
}
