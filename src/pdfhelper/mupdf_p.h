// The MuPDF layer's ground rules in code: one locked base context with a capped allocator and
// only the PDF handler, a clone per thread, calls guarded so that MuPDF errors become C++
// exceptions after fz_catch (nothing with a destructor lives across fz_try), RAII handles.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <stdexcept>
#include <string>

namespace tessaro::mupdf {

class Error : public std::runtime_error {
public:
  Error(int code, const std::string &message) : std::runtime_error(message), m_code(code) {}
  int code() const { return m_code; }

private:
  int m_code;
};

// This thread's context, cloned from the base context at first use; null when MuPDF is out of
// memory at start. While an OwnContext lives on the thread, that one.
fz_context *threadContext();

// A context of this thread's own for as long as the object lives, sharing no locks and no store
// with any other: threads that read a document each on their own would otherwise queue on the
// shared allocation lock thousands of times a page. What is made under it must be dropped before
// it ends and never reach another thread. Without memory at start, threadContext() stays as it was.
class OwnContext {
public:
  OwnContext();
  OwnContext(const OwnContext &) = delete;
  OwnContext &operator=(const OwnContext &) = delete;
  ~OwnContext();

private:
  fz_context *m_ctx = nullptr;
  fz_context *m_previous = nullptr;
};

[[noreturn]] void raise(int code, const char *message);

// Whether MuPDF, on this thread, gave up on the rest of a content stream since the last
// watchGivingUp: it says so only in a warning.
void watchGivingUp(fz_context *ctx);
bool gaveUp();

// Runs `f` inside fz_try. `f` may only call MuPDF and store plain results through references;
// an error thrown by MuPDF is re-thrown as mupdf::Error once fz_catch has finished.
template <typename F> void call(fz_context *ctx, F &&f) {
  // Written in fz_catch, after the longjmp; volatile keeps them out of registers anyway.
  volatile int failed = 0;
  volatile int code = 0;
  char message[256];
  message[0] = 0;
  fz_try(ctx) { f(); }
  fz_catch(ctx) {
    failed = 1;
    code = fz_caught(ctx);
    fz_strlcpy(message, fz_caught_message(ctx), sizeof message);
  }
  if (failed) {
    raise(code, message);
  }
}

// An owned MuPDF object dropped with the context it was made in.
template <typename T, void (*Drop)(fz_context *, T *)> class Handle {
public:
  Handle() = default;
  Handle(fz_context *ctx, T *p) : m_ctx(ctx), m_p(p) {}
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  Handle(Handle &&o) noexcept : m_ctx(o.m_ctx), m_p(o.m_p) { o.m_p = nullptr; }
  Handle &operator=(Handle &&o) noexcept {
    std::swap(m_ctx, o.m_ctx);
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~Handle() {
    if (m_p) {
      Drop(m_ctx, m_p);
    }
  }
  T *get() const { return m_p; }

private:
  fz_context *m_ctx = nullptr;
  T *m_p = nullptr;
};

using Document = Handle<fz_document, fz_drop_document>;
using Page = Handle<fz_page, fz_drop_page>;
using Stream = Handle<fz_stream, fz_drop_stream>;
using Device = Handle<fz_device, fz_drop_device>;
using DisplayList = Handle<fz_display_list, fz_drop_display_list>;

} // namespace tessaro::mupdf
