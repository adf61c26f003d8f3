#pragma once

#include <filesystem>
#include <functional>

namespace tw::test {

// Runs body in a child process as a user without privileges, so that a test of
// a refused permission also means something when the suite runs as root. As
// root, the tree is handed to the unprivileged user (uid and gid 65534) first
// and the child drops to it; otherwise the child keeps the caller's user. The
// child's answer is body's return value: 0 for success, anything else names the
// failed check. Returns that value, or -1 when the child could not run or died.
int RunUnprivileged(const std::filesystem::path& tree, const std::function<int()>& body);

} // namespace tw::test
