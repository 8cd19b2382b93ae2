#include "pdfhelper/mupdf_p.h"

#include "core/limits.h"

#include <QLoggingCategory>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

// MuPDF defines its PDF handler but declares it in no public header.
extern "C" fz_document_handler pdf_document_handler;

namespace tessaro::mupdf {
namespace {

Q_LOGGING_CATEGORY(lcMupdf, "tessaro.pdf.mupdf", QtWarningMsg)

// Every block carries its size in front, so the total in use can be capped. Each thread counts
// against the cap in slices taken from one shared total: one counter touched by every allocation
// of every reading thread made them all queue on it. What threads hold unused is at most two
// slices each.
constexpr size_t HEADER = alignof(std::max_align_t);
constexpr int64_t SLICE = int64_t{4} << 20;
constexpr int64_t CAP = limits::PDF_HELPER_MAX_ALLOC;
std::atomic<int64_t> g_taken{0};

// Plain data, so that it may still be used by what a thread frees after its end began.
struct ThreadSlice {
  int64_t left = 0; // taken from the shared total, not in use
  bool started = false;
  bool ended = false;
};
thread_local ThreadSlice t_slice;

// Gives back what an ending thread holds; after that, the thread counts on the shared total.
struct SliceReturn {
  ~SliceReturn() {
    g_taken.fetch_sub(t_slice.left);
    t_slice.left = 0;
    t_slice.ended = true;
  }
};

bool takeShared(int64_t size) {
  if (g_taken.fetch_add(size) + size <= CAP) {
    return true;
  }
  g_taken.fetch_sub(size);
  return false;
}

// Counts `size` more bytes in use; false when that would pass the cap.
bool take(int64_t size) {
  ThreadSlice &t = t_slice;
  if (!t.started) {
    thread_local SliceReturn giveBack;
    t.started = true;
  }
  if (t.ended) {
    return takeShared(size);
  }
  if (size <= t.left) {
    t.left -= size;
    return true;
  }
  // A whole slice if there is room for one, else exactly what is missing.
  for (const int64_t more : {std::max(size - t.left, SLICE), size - t.left}) {
    if (takeShared(more)) {
      t.left += more - size;
      return true;
    }
  }
  return false;
}

void give(int64_t size) {
  ThreadSlice &t = t_slice;
  if (t.ended) {
    g_taken.fetch_sub(size);
    return;
  }
  t.left += size;
  if (t.left > 2 * SLICE) {
    g_taken.fetch_sub(t.left - SLICE);
    t.left = SLICE;
  }
}

void *capMalloc(void *, size_t size) {
  if (size > static_cast<size_t>(CAP) || !take(static_cast<int64_t>(size))) {
    return nullptr;
  }
  auto *block = static_cast<char *>(std::malloc(size + HEADER));
  if (!block) {
    give(static_cast<int64_t>(size));
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + HEADER;
}

void capFree(void *, void *p) {
  if (!p) {
    return;
  }
  char *block = static_cast<char *>(p) - HEADER;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  give(static_cast<int64_t>(size));
  std::free(block);
}

void *capRealloc(void *user, void *p, size_t size) {
  if (!p) {
    return capMalloc(user, size);
  }
  if (size == 0) {
    capFree(user, p);
    return nullptr;
  }
  char *block = static_cast<char *>(p) - HEADER;
  size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  const int64_t grow = static_cast<int64_t>(size) - static_cast<int64_t>(old);
  if (size > static_cast<size_t>(CAP) || (grow > 0 && !take(grow))) {
    return nullptr;
  }
  auto *moved = static_cast<char *>(std::realloc(block, size + HEADER));
  if (!moved) {
    if (grow > 0) {
      give(grow);
    }
    return nullptr;
  }
  if (grow < 0) {
    give(-grow);
  }
  std::memcpy(moved, &size, sizeof size);
  return moved + HEADER;
}

// MuPDF takes its allocation lock for every allocation and every reference count change, a few
// thousand times a page, and holds it for a moment only: threads reading pages side by side
// queue on it constantly, and a sleeping mutex would make each wait a system call. A waiter
// spins briefly, then yields its processor to the holder.
class SpinLock {
public:
  void lock() {
    int spins = 0;
    while (m_held.exchange(true, std::memory_order_acquire)) {
      do {
        if (++spins < SPINS) {
          pause();
        } else {
          std::this_thread::yield();
        }
      } while (m_held.load(std::memory_order_relaxed));
    }
  }
  void unlock() { m_held.store(false, std::memory_order_release); }

private:
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  static constexpr int SPINS = 100;
  std::atomic<bool> m_held{false};
};

std::array<SpinLock, FZ_LOCK_MAX> g_locks;
void lock(void *, int n) { g_locks[static_cast<size_t>(n)].lock(); }
void unlock(void *, int n) { g_locks[static_cast<size_t>(n)].unlock(); }

// Set on this thread when MuPDF stops reading a content stream part way ("too many syntax
// errors; ignoring rest of page"): the text after that point is missing.
thread_local bool t_gaveUp = false;

void warn(void *, const char *message) {
  if (std::strstr(message, "ignoring rest of")) {
    t_gaveUp = true;
  }
  qCInfo(lcMupdf, "%s", message);
}
void error(void *, const char *message) { qCInfo(lcMupdf, "error: %s", message); }

// What MuPDF keeps of decoded fonts, pictures and parsed objects for reuse, per helper process.
// The window runs a helper for each side beside its own page images (kept near the views, under
// a ceiling of PAGE_IMAGES_BUDGET); MuPDF's default of 256 MB would let every helper alone grow
// past that. A page drawn again brings back what it needs; a document's fonts and the pictures of
// the pages in view fit.
constexpr size_t STORE_BYTES = size_t{limits::PAGE_IMAGES_BUDGET} / 8;

fz_alloc_context g_alloc = {nullptr, capMalloc, capRealloc, capFree};
fz_locks_context g_lockCallbacks = {nullptr, lock, unlock};

void routeMessages(fz_context *ctx) {
  fz_set_warning_callback(ctx, warn, nullptr);
  fz_set_error_callback(ctx, error, nullptr);
}

// A context with the capped allocator and only the PDF handler; null without memory for it.
fz_context *newContext(fz_locks_context *locks) {
  fz_context *ctx = fz_new_context(&g_alloc, locks, STORE_BYTES);
  if (!ctx) {
    return ctx;
  }
  routeMessages(ctx);
  int failed = 0;
  fz_try(ctx) { fz_register_document_handler(ctx, &pdf_document_handler); }
  fz_catch(ctx) { failed = 1; }
  if (failed) {
    fz_drop_context(ctx);
    return nullptr;
  }
  return ctx;
}

fz_context *baseContext() {
  static fz_context *base = newContext(&g_lockCallbacks);
  return base;
}

struct ThreadContext {
  fz_context *ctx = nullptr;
  ~ThreadContext() { fz_drop_context(ctx); }
};

// Set while an OwnContext is alive on this thread.
thread_local fz_context *t_own = nullptr;

} // namespace

// No lock callbacks: MuPDF's defaults do nothing, and nothing else ever uses this context.
OwnContext::OwnContext() : m_ctx(newContext(nullptr)), m_previous(t_own) {
  if (m_ctx) {
    t_own = m_ctx;
  }
}

OwnContext::~OwnContext() {
  if (m_ctx) {
    t_own = m_previous;
    fz_drop_context(m_ctx);
  }
}

fz_context *threadContext() {
  if (t_own) {
    return t_own;
  }
  thread_local ThreadContext local;
  if (!local.ctx && baseContext()) {
    local.ctx = fz_clone_context(baseContext());
    if (local.ctx) {
      routeMessages(local.ctx);
    }
  }
  return local.ctx;
}

void raise(int code, const char *message) { throw Error(code, message); }

void watchGivingUp(fz_context *ctx) {
  // A warning repeated from before would only be counted, not reported again.
  fz_flush_warnings(ctx);
  t_gaveUp = false;
}

bool gaveUp() { return t_gaveUp; }

} // namespace tessaro::mupdf
