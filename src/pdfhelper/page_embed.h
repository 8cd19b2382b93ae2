// Placing source PDF pages into the sheets of a print as form objects grafted from their files,
// so that their text stays text and their pictures and fonts keep their own encoding.
#pragma once

#include <QByteArray>

#include <functional>

namespace tessaro {

// Answers an embed request (pdf/page_embed_request.h) with the finished PDF. Each page is drawn
// over its place in multiply blending, so the marks already on the sheet show through it as they
// do on screen. `progress` hears of the pages placed so far (done, total); it must not throw.
// Throws on a malformed request or a file MuPDF cannot read.
QByteArray embedPages(const QByteArray &payload,
                      const std::function<void(int done, int total)> &progress = {});

} // namespace tessaro
