#pragma once

#include <functional>

namespace tw {

// What the window asks of every tool, whatever its panel holds: whether a long
// operation runs, how to stop it, and the work its navigation button does.
class Tool {
public:
    virtual ~Tool() = default;

    // True while a search, a deletion or another long operation of the tool runs.
    virtual bool busy() const = 0;
    // Asks a running search to stop (the window is closing). Work that must not
    // be cut off, such as a deletion, runs to its end and then busy() turns false.
    virtual void stop() = 0;
    // The navigation button's opening work; it calls showPanel where its order
    // puts the panel's showing. By default the panel shows at once.
    virtual void open(const std::function<void()>& showPanel) { showPanel(); }
};

} // namespace tw
