// The finishing of a printed comparison: its document information, one bookmark per change and
// the list's entries as links to the sheets they name.
#pragma once

#include "pdf/page_embed_request.h"

struct fz_context;
struct pdf_document;

namespace tessaro {

// Writes the request's information, outline and links into `doc`, replacing any information and
// outline it had, and drops its XMP metadata, which would no longer match. Places on sheets the
// document does not have are passed over. Throws on a MuPDF failure.
void addNavigation(fz_context *ctx, pdf_document *doc, const EmbedRequest &request);

} // namespace tessaro
