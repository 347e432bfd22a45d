// The application's menu bar shown as a window's QMenuBar. Opening a menu first runs the
// application's menu update, so what shows is enabled and visible as the model says; choosing an
// entry goes to the application's dispatch by the entry's name. Shortcuts are shown in the
// entries but dispatched by the backend's key handling, which runs the update first, so a
// disabled entry never runs by its shortcut.
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

#include "framework/menus/MenuItem.h"
#include "framework/menus/MenuView.h"

class QAction;
class QMenu;
class QMenuBar;

namespace fw::qt {

class QtMenuBarBinder : public QObject, public MenuView {
public:
    QtMenuBarBinder(const Ref<MenuItem>& bar, QMenuBar* menuBar);
    ~QtMenuBarBinder() override;

    void MenuItemChanged(MenuItem& item) override;
    void MenuTreeChanged() override;

private:
    void Rebuild();
    void AddEntries(QMenu* menu, MenuItem& parent);
    void SyncAction(QAction* action, MenuItem& item);
    void SyncAll();

    Ref<MenuItem> bar_;
    QPointer<QMenuBar> menuBar_;
    std::map<MenuItem*, QPointer<QAction>> actions_;
    std::vector<QPointer<QMenu>> menus_;  // the bar's own menus, made by the last rebuild
    MenuView* previousView_ = nullptr;
};

}  // namespace fw::qt
