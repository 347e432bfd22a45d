// An event of a framework object, handled by the object's owner: the window that holds a control
// attaches a handler when it builds its form. Raising an event that has no handler does nothing
// and gives the result type's default (False for the "handled" events), and the owner can test
// whether a handler is attached, since some callers treat "no handler" on its own terms.
#pragma once

#include <functional>
#include <utility>

namespace fw {

template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class F>
    Event& operator=(F&& handler) {
        handler_ = std::function<R(Args...)>(std::forward<F>(handler));
        return *this;
    }
    Event& operator=(std::nullptr_t) {
        handler_ = nullptr;
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(handler_); }

    R operator()(Args... args) const {
        if (!handler_) return R();
        // A handler may replace itself while it runs; keep the running one alive.
        auto running = handler_;
        return running(std::forward<Args>(args)...);
    }

private:
    std::function<R(Args...)> handler_;
};

}  // namespace fw
