#include "support/unprivileged.h"

#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tw::test {
namespace {

constexpr uid_t NobodyId = 65534;

// Hands every entry of the tree (links themselves, not what they point to) to
// the unprivileged user, keeping the modes.
void handOver(const std::filesystem::path& tree)
{
    namespace fs = std::filesystem;
    std::error_code error;
    ::lchown(tree.c_str(), NobodyId, NobodyId);
    for (auto it = fs::recursive_directory_iterator(tree, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        ::lchown(it->path().c_str(), NobodyId, NobodyId);
    // The folders above the tree must let the user pass to reach it.
    for (fs::path up = tree.parent_path(); !up.empty() && up != up.root_path(); up = up.parent_path()) {
        struct stat info {};
        if (::stat(up.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0)
            ::chmod(up.c_str(), info.st_mode | S_IXOTH);
    }
}

} // namespace

int RunUnprivileged(const std::filesystem::path& tree, const std::function<int()>& body)
{
    const bool root = ::geteuid() == 0;
    if (root)
        handOver(tree);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0))
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    // The tree goes back to the caller, so the fixture can remove it.
    if (root) {
        namespace fs = std::filesystem;
        std::error_code error;
        ::lchown(tree.c_str(), 0, 0);
        for (auto it = fs::recursive_directory_iterator(tree, fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            ::lchown(it->path().c_str(), 0, 0);
    }
    return WEXITSTATUS(status);
}

} // namespace tw::test
