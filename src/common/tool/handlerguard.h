#pragma once

#include <functional>

namespace tw {

class Host;

// Runs one button handler. A PlatformError that ends it is shown in an error box
// (caption "Error", its message() as text) and the program goes on; so is any
// other standard exception, which would otherwise end the program from inside
// the event loop. True when the handler ran to its end.
bool runHandler(Host& host, const std::function<void()>& handler);

// Runs one member handler of a tool the same way. The closure holds the tool
// itself, not the caller's `this`: GCC 12 with -fsanitize=undefined miscompiles a
// lambda that calls through a member-function pointer on a reference member of
// its captured `this` (the non-virtual branch checks a register it never loaded),
// so panels call their tool's handlers through here or capture the tool directly.
template <typename T>
bool runHandler(Host& host, T& tool, void (T::*handler)())
{
    return runHandler(host, [&tool, handler] { (tool.*handler)(); });
}

// How many handlers are running now (a handler that processes window messages
// can let another one start); the window defers closing while one runs.
int runningHandlers();

} // namespace tw
