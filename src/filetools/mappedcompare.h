#pragma once

#include <cstddef>

namespace tw {

// Compares two blocks of which either may be mapped memory of a file. A file may
// shrink while it is mapped, and touching a mapped page past its new end raises
// SIGBUS; here that signal becomes an answer instead of ending the program.
// 0 equal, 1 different, -1 when the memory went away. A SIGBUS outside such a
// comparison goes to the disposition that was there before.
int CompareMapped(const unsigned char* a, const unsigned char* b, size_t length);

// Runs work(context) under the same guard: false when a mapped file shrank while
// work touched it (work then stopped part-way). work must hold nothing that needs
// cleaning up, since it is left without unwinding.
bool RunOnMapped(void (*work)(void*), void* context);

} // namespace tw
