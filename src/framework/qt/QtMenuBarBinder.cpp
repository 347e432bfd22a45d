#include "framework/qt/QtMenuBarBinder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "framework/ui/Application.h"
#include "framework/menus/ShortcutKey.h"

namespace fw::qt {

namespace {
// Several windows show the one menu bar: every binder hears of every change.
std::vector<QtMenuBarBinder*>& Binders() {
    static std::vector<QtMenuBarBinder*> binders;
    return binders;
}

class Broadcast : public MenuView {
public:
    void MenuItemChanged(MenuItem& item) override {
        for (auto* binder : std::vector<QtMenuBarBinder*>(Binders())) binder->MenuItemChanged(item);
    }
    void MenuTreeChanged() override {
        for (auto* binder : std::vector<QtMenuBarBinder*>(Binders())) binder->MenuTreeChanged();
    }
};

Broadcast& TheBroadcast() {
    static Broadcast broadcast;
    return broadcast;
}
}  // namespace

QtMenuBarBinder::QtMenuBarBinder(const Ref<MenuItem>& bar, QMenuBar* menuBar) : bar_(bar), menuBar_(menuBar) {
    Binders().push_back(this);
    bar_->SetView(&TheBroadcast());
    Rebuild();
}

QtMenuBarBinder::~QtMenuBarBinder() {
    auto& binders = Binders();
    binders.erase(std::remove(binders.begin(), binders.end(), this), binders.end());
    if (binders.empty() && bar_->View() == &TheBroadcast()) bar_->SetView(nullptr);
}

void QtMenuBarBinder::Rebuild() {
    if (!menuBar_) return;
    menuBar_->clear();
    actions_.clear();
    // The old menus go once the event that rebuilt them is over: one of them may be delivering
    // the choice that changed the tree (File > New adds to the Window menu).
    for (const QPointer<QMenu>& menu : menus_)
        if (menu) menu->deleteLater();
    menus_.clear();
    for (int i = 0; i < bar_->Count(); ++i) {
        auto menuItem = bar_->Item(i);
        QMenu* menu = menuBar_->addMenu(QString::fromStdString(menuItem->Text()));
        menus_.emplace_back(menu);
        actions_[menuItem.Get()] = menu->menuAction();
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (Application* app = Application::Instance()) app->UpdateMenus();
            SyncAll();
        });
        AddEntries(menu, *menuItem);
    }
}

void QtMenuBarBinder::AddEntries(QMenu* menu, MenuItem& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
        auto item = parent.Item(i);
        QAction* action = nullptr;
        if (item->IsSeparator()) {
            action = menu->addSeparator();
        } else if (item->Count() > 0) {
            QMenu* submenu = menu->addMenu(QString::fromStdString(item->Text()));
            action = submenu->menuAction();
            AddEntries(submenu, *item);
        } else {
            action = menu->addAction(QString());
            const String name = item->Name();
            std::weak_ptr<MenuItem> weak = item.Shared();
            connect(action, &QAction::triggered, this, [weak] {
                auto chosen = weak.lock();
                Application* app = Application::Instance();
                if (!chosen || !app) return;
                // By the entry itself: names need not be unique in the Window menu.
                app->ChooseMenuItem(Ref<MenuItem>(chosen));
            });
        }
        actions_[item.Get()] = action;
        SyncAction(action, *item);
    }
}

void QtMenuBarBinder::SyncAction(QAction* action, MenuItem& item) {
    if (!action) return;
    if (!item.IsSeparator()) {
        QString text = QString::fromStdString(item.Text());
        String shortcut = ShortcutKey::Normalize(item.KeyboardShortcut());
        if (shortcut.empty()) shortcut = ShortcutKey::FromCommandKey(item.CommandKey());
        // Shown only: the backend dispatches shortcuts itself, after a menu update.
        if (!shortcut.empty()) text += QChar('\t') + QString::fromStdString(shortcut);
        action->setText(text);
        action->setCheckable(item.Checked());
        action->setChecked(item.Checked());
    }
    // The bar's menus stay usable whatever their entries say.
    const bool isMenu = item.Parent() == bar_;
    action->setEnabled(isMenu || item.Enabled());
    action->setVisible(item.Visible());
}

void QtMenuBarBinder::SyncAll() {
    for (auto& [item, action] : actions_) SyncAction(action, *item);
}

void QtMenuBarBinder::MenuItemChanged(MenuItem& item) {
    auto found = actions_.find(&item);
    if (found != actions_.end()) SyncAction(found->second, item);
}

void QtMenuBarBinder::MenuTreeChanged() { Rebuild(); }

}  // namespace fw::qt
