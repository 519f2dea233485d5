#include "tests/support/AllocCounter.h"

#include <cstddef>
#include <new>

// glibc's own entry points, under the names it exports for programs that wrap malloc.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {
std::uint64_t gAllocs = 0;
std::uint64_t gFrees = 0;
}  // namespace

namespace test {
std::uint64_t allocations() {
  return gAllocs;
}
std::uint64_t frees() {
  return gFrees;
}
}  // namespace test

extern "C" {
void* malloc(std::size_t n) {
  ++gAllocs;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  ++gAllocs;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  // A realloc may move the block: count it as a new block (and the old one freed).
  ++gAllocs;
  if (p) ++gFrees;
  return __libc_realloc(p, n);
}
void free(void* p) {
  if (p) ++gFrees;
  __libc_free(p);
}
}

void* operator new(std::size_t n) {
  if (void* p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  free(p);
}
void operator delete[](void* p) noexcept {
  free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  free(p);
}
