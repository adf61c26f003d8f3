#include "filetools/mappedcompare.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

namespace tw {
namespace {

// The guard of the comparison running on this thread, if any.
thread_local sigjmp_buf* volatile t_busGuard = nullptr;
struct sigaction g_previousBus {};

void onBus(int signal, siginfo_t* info, void* context)
{
    if (t_busGuard)
        siglongjmp(*t_busGuard, 1);
    if (g_previousBus.sa_flags & SA_SIGINFO) {
        if (g_previousBus.sa_sigaction)
            g_previousBus.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBus.sa_handler == SIG_IGN)
        return;
    if (g_previousBus.sa_handler == SIG_DFL) {
        // Returning repeats the faulting access, which now ends the program as before.
        ::sigaction(SIGBUS, &g_previousBus, nullptr);
        return;
    }
    g_previousBus.sa_handler(signal);
}

void installBusGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBus;
        // Not blocked inside the handler, so the jump back needs no signal mask restored.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBus);
    });
}

} // namespace

int CompareMapped(const unsigned char* a, const unsigned char* b, size_t length)
{
    installBusGuard();
    sigjmp_buf here;
    if (sigsetjmp(here, 0) != 0) {
        t_busGuard = nullptr;
        return -1;
    }
    t_busGuard = &here;
    // The handler reads the guard: the stores around the comparison must stay.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int order = std::memcmp(a, b, length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_busGuard = nullptr;
    return order == 0 ? 0 : 1;
}

bool RunOnMapped(void (*work)(void*), void* context)
{
    installBusGuard();
    sigjmp_buf here;
    if (sigsetjmp(here, 0) != 0) {
        t_busGuard = nullptr;
        return false;
    }
    t_busGuard = &here;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    work(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_busGuard = nullptr;
    return true;
}

} // namespace tw
